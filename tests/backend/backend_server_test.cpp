#include "backend/backend_server.h"
#include "backend/store/secrets.h"
#include "tests/backend/backend_http.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

namespace {

QString text(const json &v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

// The create body as the till sends it: amounts as texts with two decimals, lines as one JSON text.
QByteArray tillBody(const QString &type, const QList<std::tuple<qint64, int, double, double>> &lines,
                    double price, double cash, double bank, const QString &clientId = u"0"_s)
{
    json items = json::array();
    for (const auto &[id, qty, unitPrice, unitCost] : lines)
        items.push_back({{"item_cost", unitCost},
                         {"item_price", unitPrice},
                         {"item_quantity", qty},
                         {"item_productId", id},
                         {"item_totalPrice", unitPrice * qty}});
    json body = {{"transaction_price", QString::number(price, 'f', 2).toStdString()},
                 {"transaction_bankAmount", QString::number(bank, 'f', 2).toStdString()},
                 {"transaction_cashAmount", QString::number(cash, 'f', 2).toStdString()},
                 {"transaction_comment", nullptr},
                 {"transaction_clientId", clientId.toStdString()},
                 {"transaction_type", type.toStdString()},
                 {"transaction_createdBy", "1"},
                 {"transaction_items", items.dump()}};
    return QByteArray::fromStdString(body.dump());
}

} // namespace

class BackendServerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BackendServer> m_server;
    std::unique_ptr<BackendHttp> m_http;
    QDateTime m_now;

    void startServer()
    {
        BackendOptions options;
        options.dataFile = m_dir->filePath(u"shop.sqlite"_s);
        m_server = std::make_unique<BackendServer>(options);
        m_server->setClock([this] { return m_now; });
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        m_http = std::make_unique<BackendHttp>(m_server->port());
    }
    void stopServer()
    {
        m_http.reset();
        m_server.reset();
    }

    QString signUp(const QString &email, const QString &shopName = u"متجر الاختبار"_s)
    {
        const auto r = m_http->postMultipart(BackendHttp::api(u"auth/register"_s),
                                             {{u"gym_name"_s, shopName},
                                              {u"gym_address"_s, u"القاهرة"_s},
                                              {u"user_name"_s, u"صاحب المتجر"_s},
                                              {u"user_email"_s, email},
                                              {u"user_phone"_s, QString()},
                                              {u"user_password"_s, u"secret-pass-1"_s},
                                              {u"user_country"_s, u"egypt"_s},
                                              {u"user_currency"_s, u"ج.م"_s}});
        if (r.status != 200 || !r.success() || !r.json["user_token"].is_string())
            return {};
        return text(r.json["user_token"]);
    }

    json call(const QString &areaScript, const BackendHttp::Fields &fields, const QString &token)
    {
        return m_http->postForm(BackendHttp::api(areaScript), fields, token).json;
    }

    json products(const QString &token)
    {
        return m_http->get(BackendHttp::api(u"products/show_products"_s), token).json["products"];
    }

    json product(const QString &token, qint64 id)
    {
        for (const json &p : products(token))
            if (p["product_id"] == id)
                return p;
        return nullptr;
    }

    qint64 addProduct(const QString &token, const QString &name, const QString &code, const QString &price,
                      const QString &cost, const QString &quota)
    {
        const json r = call(u"products/add_product"_s,
                            {{u"product_name"_s, name},
                             {u"product_code"_s, code},
                             {u"product_cost"_s, cost},
                             {u"product_price"_s, price},
                             {u"product_category"_s, u"عام"_s},
                             {u"product_quota"_s, quota}},
                            token);
        if (r.value("success", false) != true)
            return 0;
        for (const json &p : products(token))
            if (p["product_code"] == code.toStdString())
                return p["product_id"].get<qint64>();
        return 0;
    }

    qint64 addParty(const QString &token, const QString &name, const QString &type, const QString &balance)
    {
        const auto r = m_http->postMultipart(BackendHttp::api(u"clients/add_client"_s),
                                             {{u"client_id"_s, QString()},
                                              {u"client_name"_s, name},
                                              {u"client_phone"_s, u"0100"_s},
                                              {u"client_phone2"_s, QString()},
                                              {u"client_address"_s, QString()},
                                              {u"client_email"_s, QString()},
                                              {u"client_gender"_s, u"male"_s},
                                              {u"client_type"_s, type},
                                              {u"client_balance"_s, balance}},
                                             token);
        if (!r.success())
            return 0;
        const json clients = m_http->get(BackendHttp::api(u"clients/show_clients"_s), token).json["clients"];
        for (const json &c : clients)
            if (c["client_name"] == name.toStdString())
                return c["client_id"].get<qint64>();
        return 0;
    }

    json party(const QString &token, qint64 id)
    {
        const json clients = m_http->get(BackendHttp::api(u"clients/show_clients"_s), token).json["clients"];
        for (const json &c : clients)
            if (c["client_id"] == id)
                return c;
        return nullptr;
    }

    // What the party still owes, as the client computes it from the embedded transactions.
    static double owed(const json &client)
    {
        double price = 0, paid = 0;
        for (const json &t : client["transactions"]) {
            if (t["transaction_type"] == "sale" || t["transaction_type"] == "inventory") {
                price += t["transaction_price"].get<double>();
                paid += t["transaction_cashAmount"].get<double>() + t["transaction_bankAmount"].get<double>();
            }
        }
        return price - paid;
    }

    double cashBox(const QString &token)
    {
        const auto r = m_http->get(BackendHttp::api(u"treasury/show_treasury"_s), token);
        return r.json["balance"].get<double>();
    }

    QString addEmployee(const QString &ownerToken, const QString &email, const QString &permissions,
                        const QString &type = u"employee"_s)
    {
        const auto r = m_http->postMultipart(BackendHttp::api(u"employees/create_employee"_s),
                                             {{u"user_salary"_s, u"3000"_s},
                                              {u"user_type"_s, type},
                                              {u"user_address"_s, QString()},
                                              {u"user_country"_s, u"egypt"_s},
                                              {u"user_email"_s, email},
                                              {u"user_name"_s, u"موظف"_s},
                                              {u"user_phone"_s, u"0111"_s},
                                              {u"user_dob"_s, QString()},
                                              {u"user_shift"_s, u"09:00-17:00"_s},
                                              {u"user_permissions"_s, permissions}},
                                             ownerToken);
        if (!r.success())
            return {};
        // Employees get their password from the administrator; set it straight in the store here.
        m_server->database().exec(u"UPDATE users SET password_hash = ? WHERE email = ?"_s,
                                  {Secrets::hashPassword(u"employee-pass"_s), email});
        const json login
            = call(u"auth/login"_s, {{u"user_email"_s, email}, {u"user_password"_s, u"employee-pass"_s}}, {});
        return text(login["user_token"]);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_now = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
        startServer();
    }

    void cleanup()
    {
        stopServer();
        m_dir.reset();
    }

    void wholeShopDay()
    {
        const QString token = signUp(u"Owner@Shop.Example"_s);
        QVERIFY(!token.isEmpty());
        QCOMPARE(token.size(), 64);

        // Sign-in gives a fresh token; the e-mail is matched without regard to case.
        const json login = call(
            u"auth/login"_s,
            {{u"user_email"_s, u" owner@shop.example "_s}, {u"user_password"_s, u"secret-pass-1"_s}}, {});
        QVERIFY(login["success"] == true);
        QVERIFY(text(login["user_token"]) != token);
        const json wrong
            = call(u"auth/login"_s,
                   {{u"user_email"_s, u"owner@shop.example"_s}, {u"user_password"_s, u"nope-nope"_s}}, {});
        QVERIFY(wrong["success"] == false);
        QVERIFY(!wrong.contains("user_token"));

        // The token check answers the user and the shop with the kinds the client reads.
        const auto check = m_http->get(BackendHttp::api(u"auth/token_checker"_s), token);
        QCOMPARE(check.status, 200);
        QCOMPARE(check.contentType, QByteArray("application/json"));
        QVERIFY(check.json["user"]["user_id"].is_number_integer());
        QVERIFY(check.json["user"]["user_salary"].is_string());
        QVERIFY(check.json["user"]["user_permissions"].is_string());
        QCOMPARE(text(check.json["user"]["user_type"]), u"owner"_s);
        QVERIFY(check.json["gym"]["gym_id"].is_number_integer());
        QCOMPARE(text(check.json["gym"]["gym_currency"]), u"ج.م"_s);

        // Products: stock, sales and revenue start at their values.
        const qint64 tea = addProduct(token, u"شاي"_s, u"T1"_s, u"15.5"_s, u"10.0"_s, u"10"_s);
        const qint64 sugar = addProduct(token, u"سكر"_s, u"S1"_s, u"20.0"_s, u"16.0"_s, u"5"_s);
        QVERIFY(tea > 0 && sugar > 0);
        json p = product(token, tea);
        QVERIFY(p["product_quota"].is_number_integer());
        QCOMPARE(p["product_quota"].get<int>(), 10);
        QCOMPARE(p["product_sales"].get<int>(), 0);
        QCOMPARE(p["history"].size(), size_t(0));
        QVERIFY(call(u"products/add_product"_s,
                     {{u"product_name"_s, u"مكرر"_s},
                      {u"product_code"_s, u"T1"_s},
                      {u"product_cost"_s, u"1.0"_s},
                      {u"product_price"_s, u"2.0"_s},
                      {u"product_category"_s, u"عام"_s},
                      {u"product_quota"_s, u"1"_s}},
                     token)["success"]
                == false);

        const qint64 client = addParty(token, u"عميل أول"_s, u"client"_s, u"50"_s);
        const qint64 supplier = addParty(token, u"مورد أول"_s, u"supplier"_s, u"0"_s);
        QVERIFY(client > 0 && supplier > 0);
        QVERIFY(client != supplier);
        QCOMPARE(owed(party(token, client)), 50.0); // the opening balance

        // A sale of 3 teas and 2 sugars to the client, 60 of 86.5 paid: 26.5 more owed.
        m_now = m_now.addSecs(60);
        auto sale = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                     tillBody(u"sale"_s, {{tea, 3, 15.5, 10.0}, {sugar, 2, 20.0, 16.0}}, 86.5,
                                              40, 20, QString::number(client)),
                                     token);
        QVERIFY2(sale.success(), qPrintable(sale.message()));
        QVERIFY(sale.json["transaction_id"].is_number_integer());
        QVERIFY(sale.json["transaction_seq"].is_number_integer());
        QCOMPARE(text(sale.json["date_created"]), u"2025-03-10 10:01:00"_s);
        const qint64 saleId = sale.json["transaction_id"].get<qint64>();
        p = product(token, tea);
        QCOMPARE(p["product_quota"].get<int>(), 7);
        QCOMPARE(p["product_sales"].get<int>(), 3);
        QCOMPARE(p["product_revenue"].get<double>(), 46.5);
        QCOMPARE(p["product_profit"].get<double>(), 16.5);
        QCOMPARE(p["history"].size(), size_t(1));
        QCOMPARE(text(p["history"][0]["transaction_type"]), u"sale"_s);
        QCOMPARE(p["history"][0]["item_quantity"].get<int>(), 3);
        QCOMPARE(owed(party(token, client)), 76.5);
        QCOMPARE(cashBox(token), 40.0);

        // The list carries the party id as text and the lines as the client reads them.
        const auto list = m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), token);
        const json &t = list.json["transactions"][0];
        QVERIFY(t["transaction_clientId"].is_string());
        QCOMPARE(text(t["transaction_clientId"]), QString::number(client));
        QVERIFY(t["transaction_createdBy"].is_string());
        QCOMPARE(text(t["client_name"]), u"عميل أول"_s);
        QVERIFY(t["transaction_moreInfo"].is_null());
        QCOMPARE(t["items"].size(), size_t(2));
        QVERIFY(t["items"][0]["item_quantity"].is_number_integer());

        // Selling more than the stock is refused and changes nothing.
        m_now = m_now.addSecs(60);
        auto tooMany = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                        tillBody(u"sale"_s, {{sugar, 4, 20.0, 16.0}}, 80, 80, 0), token);
        QCOMPARE(tooMany.status, 200);
        QVERIFY(!tooMany.success());
        QVERIFY(tooMany.message().contains(u"سكر"_s));
        QCOMPARE(product(token, sugar)["product_quota"].get<int>(), 3);

        // A cash customer returns one tea: stock back, sold quantity down, cash paid out.
        auto back
            = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                               tillBody(u"sale_return"_s, {{tea, 1, 15.5, 10.0}}, 15.5, 15.5, 0), token);
        QVERIFY2(back.success(), qPrintable(back.message()));
        p = product(token, tea);
        QCOMPARE(p["product_quota"].get<int>(), 8);
        QCOMPARE(p["product_sales"].get<int>(), 2);
        QCOMPARE(cashBox(token), 24.5);
        // More returned than was sold is refused.
        QVERIFY(!m_http
                     ->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                tillBody(u"sale_return"_s, {{tea, 3, 15.5, 10.0}}, 46.5, 0, 0), token)
                     .success());

        // A purchase of 10 teas at a new cost of 9, half paid by bank, the rest owed to the supplier.
        auto buy = m_http->postJson(
            BackendHttp::api(u"cashier/create_transaction"_s),
            tillBody(u"inventory"_s, {{tea, 10, 10.0, 9.0}}, 90, 0, 45, QString::number(supplier)), token);
        QVERIFY2(buy.success(), qPrintable(buy.message()));
        const qint64 buyId = buy.json["transaction_id"].get<qint64>();
        QCOMPARE(product(token, tea)["product_quota"].get<int>(), 18);
        QCOMPARE(owed(party(token, supplier)), 45.0);
        QCOMPARE(cashBox(token), 24.5); // paid by bank, not from the cash box

        // A further payment on the sale; more than what is still owed is refused.
        const auto over = call(u"cashier/alter_transaction"_s,
                               {{u"action"_s, u"pay"_s},
                                {u"bank_amount"_s, u"0.0"_s},
                                {u"cash_amount"_s, u"30.0"_s},
                                {u"transaction_id"_s, QString::number(saleId)},
                                {u"client_id"_s, QString::number(client)}},
                               token);
        QVERIFY(over["success"] == false);
        const auto pay = call(u"cashier/alter_transaction"_s,
                              {{u"action"_s, u"pay"_s},
                               {u"bank_amount"_s, u"6.5"_s},
                               {u"cash_amount"_s, u"20.0"_s},
                               {u"transaction_id"_s, QString::number(saleId)},
                               {u"client_id"_s, QString::number(client)}},
                              token);
        QVERIFY(pay["success"] == true);
        QCOMPARE(owed(party(token, client)), 50.0);
        QCOMPARE(cashBox(token), 44.5);

        // Deleting the purchase takes its stock back out and its debt with it.
        const auto del = call(u"cashier/alter_transaction"_s,
                              {{u"action"_s, u"delete"_s},
                               {u"bank_amount"_s, u"0.0"_s},
                               {u"cash_amount"_s, u"0.0"_s},
                               {u"transaction_id"_s, QString::number(buyId)},
                               {u"client_id"_s, QString::number(supplier)}},
                              token);
        QVERIFY(del["success"] == true);
        QCOMPARE(product(token, tea)["product_quota"].get<int>(), 8);
        QCOMPARE(owed(party(token, supplier)), 0.0);
        // Deleting the sale restores its stock and sold quantities.
        QVERIFY(call(u"cashier/alter_transaction"_s,
                     {{u"action"_s, u"delete"_s},
                      {u"bank_amount"_s, u"0"_s},
                      {u"cash_amount"_s, u"0"_s},
                      {u"transaction_id"_s, QString::number(saleId)},
                      {u"client_id"_s, u"0"_s}},
                     token)["success"]
                == false); // one tea of it was returned since, so the sold count cannot go back
        QCOMPARE(product(token, sugar)["product_quota"].get<int>(), 3);

        // A product that was sold cannot be deleted; one that was not, can.
        const auto delSold = m_http->postJson(
            BackendHttp::api(u"products/delete_product"_s),
            QByteArray("{\"product_ids\":[") + QByteArray::number(tea) + "]}", token, "application/json");
        QVERIFY(!delSold.success());
        const qint64 spare = addProduct(token, u"بن"_s, u"B1"_s, u"50.0"_s, u"40.0"_s, u"0"_s);
        QVERIFY(m_http
                    ->postJson(BackendHttp::api(u"products/delete_product"_s),
                               QByteArray("{\"product_ids\":[") + QByteArray::number(spare) + "]}", token,
                               "application/json")
                    .success());
        QVERIFY(product(token, spare).is_null());

        // The reports read back with every key of both totals.
        const auto reports
            = m_http->postForm(BackendHttp::api(u"reports/show_reports"_s),
                               {{u"start_date"_s, u"2025-03-01"_s}, {u"end_date"_s, u"2025-03-31"_s}}, token);
        QVERIFY(reports.success());
        QCOMPARE(reports.json["totals"].size(), size_t(18));
        QCOMPARE(reports.json["totals_percent_change"].size(), size_t(18));
        QCOMPARE(reports.json["totals"]["total_sales"].get<double>(), 86.5);
        QCOMPARE(reports.json["totals"]["count_saleReturn"].get<double>(), 1.0);
        QCOMPARE(reports.json["monthly"].size(), size_t(31));
    }

    void staffDay()
    {
        const QString owner = signUp(u"boss@shop.example"_s);
        const QString cashier = addEmployee(owner, u"cashier@shop.example"_s, u"cashier,employees"_s);
        QVERIFY(!cashier.isEmpty());
        json staff = m_http->get(BackendHttp::api(u"employees/show_employees"_s), owner).json["employees"];
        QCOMPARE(staff.size(), size_t(2));
        QCOMPARE(text(staff[0]["user_type"]), u"owner"_s);
        const qint64 employeeId = staff[1]["user_id"].get<qint64>();
        QCOMPARE(text(staff[1]["user_permissions"]), u"cashier,employees"_s);
        QCOMPARE(text(staff[1]["user_salary"]), u"3000"_s);

        // Attendance toggles today's log: arrival (late after 09:00), then leaving, then no more.
        m_now = QDateTime(QDate(2025, 3, 10), QTime(9, 20));
        const BackendHttp::Fields who {{u"user_id"_s, QString::number(employeeId)}};
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);
        m_now = QDateTime(QDate(2025, 3, 10), QTime(17, 5));
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == false);
        m_now = QDateTime(QDate(2025, 3, 11), QTime(8, 59));
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);

        // A salary payment is an expense of the employee, with the payslip note kept as sent.
        const QString note = u"comment:||gift:100.0||cut:50.0||exchange:0.0"_s;
        QVERIFY(call(u"employees/pay_employee"_s,
                     {{u"transaction_price"_s, u"3000.0"_s},
                      {u"transaction_createdBy"_s, u"1"_s},
                      {u"transaction_cashAmount"_s, u"2050.0"_s},
                      {u"transaction_moreInfo"_s, note},
                      {u"transaction_bankAmount"_s, u"1000.0"_s},
                      {u"transaction_clientId"_s, QString::number(employeeId)}},
                     owner)["success"]
                == true);
        staff = m_http->get(BackendHttp::api(u"employees/show_employees"_s), owner).json["employees"];
        const json &emp = staff[1];
        QCOMPARE(emp["attendance"].size(), size_t(2));
        QCOMPARE(text(emp["attendance"][0]["log_dateStarted"]), u"2025-03-11 08:59:00"_s);
        QVERIFY(emp["attendance"][0]["log_dateEnded"].is_null());
        QVERIFY(emp["attendance"][0]["is_late"] == false);
        QVERIFY(emp["attendance"][1]["is_late"] == true);
        QCOMPARE(text(emp["attendance"][1]["log_dateEnded"]), u"2025-03-10 17:05:00"_s);
        QCOMPARE(emp["transactions"].size(), size_t(1));
        QCOMPARE(text(emp["transactions"][0]["transaction_type"]), u"expense"_s);
        QCOMPARE(text(emp["transactions"][0]["transaction_moreInfo"]), note);
        QCOMPARE(text(emp["transactions"][0]["transaction_clientId"]), QString::number(employeeId));
        QCOMPARE(cashBox(owner), -2050.0);

        // The owner record is the owner's alone, saved without a type: "owner" is never taken.
        const qint64 ownerId = staff[0]["user_id"].get<qint64>();
        const auto editOwner = [&](const QString &type) {
            return m_http->postMultipart(BackendHttp::api(u"employees/update_employee"_s),
                                         {{u"user_id"_s, QString::number(ownerId)},
                                          {u"user_salary"_s, u"0"_s},
                                          {u"user_type"_s, type},
                                          {u"user_address"_s, QString()},
                                          {u"user_country"_s, u"egypt"_s},
                                          {u"user_email"_s, u"boss@shop.example"_s},
                                          {u"user_name"_s, u"مالك جديد"_s},
                                          {u"user_phone"_s, QString()},
                                          {u"user_dob"_s, QString()},
                                          {u"user_shift"_s, u"-"_s},
                                          {u"user_permissions"_s, QString()}},
                                         owner);
        };
        QVERIFY(!editOwner(u"owner"_s).success());
        const auto saved = editOwner(u"null"_s);
        QVERIFY2(saved.success(), qPrintable(saved.message()));
        staff = m_http->get(BackendHttp::api(u"employees/show_employees"_s), owner).json["employees"];
        QCOMPARE(text(staff[0]["user_type"]), u"owner"_s);
        QCOMPARE(text(staff[0]["user_name"]), u"مالك جديد"_s);

        // A bonus or deduction with a minus sign is refused, in whatever case the note writes it.
        for (const QString &bad : {u"comment:||gift:-100.0||cut:0.0||exchange:0.0"_s,
                                   u"comment:||gift:0.0||CUT: -5||exchange:0.0"_s}) {
            const json refused = call(u"employees/pay_employee"_s,
                                      {{u"transaction_price"_s, u"3000.0"_s},
                                       {u"transaction_createdBy"_s, u"1"_s},
                                       {u"transaction_cashAmount"_s, u"100.0"_s},
                                       {u"transaction_moreInfo"_s, bad},
                                       {u"transaction_bankAmount"_s, u"0.0"_s},
                                       {u"transaction_clientId"_s, QString::number(employeeId)}},
                                      owner);
            QVERIFY2(refused["success"] == false, qPrintable(bad));
            QCOMPARE(text(refused["message"]), u"المكافأة والخصم لا يكونان بالسالب"_s);
        }
        QCOMPARE(cashBox(owner), -2050.0);
    }

    void otherShopsRecordsAreRefused()
    {
        const QString a = signUp(u"a@shop.example"_s, u"متجر أ"_s);
        const QString b = signUp(u"b@shop.example"_s, u"متجر ب"_s);
        const qint64 bProduct = addProduct(b, u"منتج ب"_s, u"B1"_s, u"10.0"_s, u"5.0"_s, u"4"_s);
        const qint64 bClient = addParty(b, u"عميل ب"_s, u"client"_s, u"0"_s);
        auto bSale = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                      tillBody(u"sale"_s, {{bProduct, 1, 10.0, 5.0}}, 10, 0, 0), b);
        QVERIFY(bSale.success());
        const QString bSaleId = QString::number(bSale.json["transaction_id"].get<qint64>());

        // Shop A sees none of B's records and can touch none of them.
        QCOMPARE(products(a).size(), size_t(0));
        QCOMPARE(m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), a).json["transactions"].size(),
                 size_t(0));
        QCOMPARE(m_http->get(BackendHttp::api(u"clients/show_clients"_s), a).json["clients"].size(),
                 size_t(0));
        QVERIFY(!m_http
                     ->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                tillBody(u"sale"_s, {{bProduct, 1, 10.0, 5.0}}, 10, 10, 0), a)
                     .success());
        QVERIFY(!m_http
                     ->postJson(
                         BackendHttp::api(u"cashier/create_transaction"_s),
                         tillBody(u"sale"_s, {{bProduct, 1, 10.0, 5.0}}, 10, 10, 0, QString::number(bClient)),
                         a)
                     .success());
        QVERIFY(call(u"products/update_product"_s,
                     {{u"product_id"_s, QString::number(bProduct)},
                      {u"product_name"_s, u"مسروق"_s},
                      {u"product_cost"_s, u"1.0"_s},
                      {u"product_price"_s, u"1.0"_s},
                      {u"product_category"_s, u"عام"_s},
                      {u"product_code"_s, u"X"_s}},
                     a)["success"]
                == false);
        QVERIFY(call(u"cashier/alter_transaction"_s,
                     {{u"action"_s, u"delete"_s},
                      {u"bank_amount"_s, u"0.0"_s},
                      {u"cash_amount"_s, u"0.0"_s},
                      {u"transaction_id"_s, bSaleId},
                      {u"client_id"_s, u"0"_s}},
                     a)["success"]
                == false);
        QVERIFY(call(u"cashier/alter_transaction"_s,
                     {{u"action"_s, u"pay"_s},
                      {u"bank_amount"_s, u"0.0"_s},
                      {u"cash_amount"_s, u"5.0"_s},
                      {u"transaction_id"_s, bSaleId},
                      {u"client_id"_s, u"0"_s}},
                     a)["success"]
                == false);
        QVERIFY(!m_http
                     ->postJson(BackendHttp::api(u"clients/delete_client"_s),
                                QByteArray("{\"client_ids\":[") + QByteArray::number(bClient) + "]}", a)
                     .success());
        QVERIFY(call(u"employees/attend_employee"_s, {{u"user_id"_s, u"2"_s}}, a)["success"] == false);

        // B's records are as they were.
        const json p = product(b, bProduct);
        QCOMPARE(text(p["product_name"]), u"منتج ب"_s);
        QCOMPARE(p["product_quota"].get<int>(), 3);
        QCOMPARE(owed(party(b, bClient)), 0.0);
        QCOMPARE(m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), b).json["transactions"].size(),
                 size_t(1));

        // No token, a made-up token: the token check (read whatever its status) says 401, the
        // lists (which read a status above 299 as "error") refuse with 200.
        const auto none = m_http->get(BackendHttp::api(u"auth/token_checker"_s), u""_s);
        QCOMPARE(none.status, 401);
        QVERIFY(none.json["success"] == false);
        const auto fake = m_http->get(BackendHttp::api(u"products/show_products"_s), QString(64, u'a'));
        QCOMPARE(fake.status, 200);
        QVERIFY(!fake.success());
        QVERIFY(!fake.message().isEmpty());
    }

    void endpointsNeedTheirPermissionKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("status"); // status of a refusal

        QTest::newRow("cashier reads the catalogue")
            << u"cashier"_s << u"products/show_products"_s << true << 200;
        QTest::newRow("cashier reads the clients")
            << u"cashier"_s << u"clients/show_clients"_s << true << 200;
        QTest::newRow("no key, no catalogue") << u"clients"_s << u"products/show_products"_s << false << 200;
        QTest::newRow("cashier adds no product") << u"cashier"_s << u"products/add_product"_s << false << 200;
        QTest::newRow("products_add adds")
            << u"products,products_add"_s << u"products/add_product"_s << true << 200;
        QTest::newRow("no reports key")
            << u"cashier,transactions"_s << u"reports/show_reports"_s << false << 200;
        QTest::newRow("no treasury key") << u"cashier"_s << u"treasury/show_treasury"_s << false << 200;
        QTest::newRow("no employees key") << u"cashier"_s << u"employees/show_employees"_s << false << 200;
        QTest::newRow("category needs products_add")
            << u"products"_s << u"products/add_category"_s << false << 403;
        QTest::newRow("delete needs transactions_edit")
            << u"transactions"_s << u"cashier/alter_transaction"_s << false << 200;
        QTest::newRow("pay needs transactions_edit")
            << u"transactions"_s << u"cashier/alter_transaction:pay"_s << false << 200;
        QTest::newRow("pay with transactions_edit")
            << u"transactions,transactions_edit"_s << u"cashier/alter_transaction:pay"_s << true << 200;
        QTest::newRow("delete client needs clients_edit")
            << u"clients,clients_add"_s << u"clients/delete_client"_s << false << 200;
        QTest::newRow("clients_edit deletes a client")
            << u"clients,clients_edit"_s << u"clients/delete_client"_s << true << 200;
        QTest::newRow("cashier adds no client") << u"cashier"_s << u"clients/add_client"_s << false << 200;
        QTest::newRow("clients_add adds a client")
            << u"clients,clients_add"_s << u"clients/add_client"_s << true << 200;
        QTest::newRow("no grant beyond own keys")
            << u"employees,employees_add"_s << u"employees/create_employee"_s << false << 403;
        QTest::newRow("grant within own keys")
            << u"employees,employees_add,cashier"_s << u"employees/create_employee"_s << true << 200;
        QTest::newRow("purchase needs inventory")
            << u"cashier,returns"_s << u"cashier/create_transaction:inventory"_s << false << 200;
        QTest::newRow("purchase with inventory")
            << u"cashier,inventory"_s << u"cashier/create_transaction:inventory"_s << true << 200;
        QTest::newRow("sale return needs returns")
            << u"cashier,inventory"_s << u"cashier/create_transaction:sale_return"_s << false << 200;
        QTest::newRow("purchase return needs returns")
            << u"cashier,inventory"_s << u"cashier/create_transaction:inventory_return"_s << false << 200;
        QTest::newRow("returns with returns")
            << u"cashier,returns"_s << u"cashier/create_transaction:sale_return"_s << true << 200;
        QTest::newRow("sale needs no more than cashier")
            << u"cashier"_s << u"cashier/create_transaction:sale"_s << true << 200;
    }

    void endpointsNeedTheirPermissionKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, endpoint);
        QFETCH(bool, allowed);
        QFETCH(int, status);
        const QString owner = signUp(u"owner@perm.example"_s);
        const qint64 productId = addProduct(owner, u"منتج"_s, u"P1"_s, u"10.0"_s, u"5.0"_s, u"5"_s);
        const qint64 clientId = addParty(owner, u"عميل"_s, u"client"_s, u"0"_s);
        auto sale = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                     tillBody(u"sale"_s, {{productId, 1, 10.0, 5.0}}, 10, 10, 0), owner);
        const QString saleId = QString::number(sale.json["transaction_id"].get<qint64>());
        // A sale on credit for the further payment (a client with transactions cannot be deleted).
        QString debtId;
        if (endpoint.endsWith(u":pay"_s)) {
            auto debt = m_http->postJson(
                BackendHttp::api(u"cashier/create_transaction"_s),
                tillBody(u"sale"_s, {{productId, 1, 10.0, 5.0}}, 10, 4, 0, QString::number(clientId)), owner);
            QVERIFY2(debt.success(), qPrintable(debt.message()));
            debtId = QString::number(debt.json["transaction_id"].get<qint64>());
        }
        const QString token = addEmployee(owner, u"staff@perm.example"_s, keys);
        QVERIFY(!token.isEmpty());

        const QString variant = endpoint.section(u':', 1);
        const QString tillType = endpoint.startsWith(u"cashier/create_transaction"_s) ? variant : QString();
        const QString path = BackendHttp::api(endpoint.section(u':', 0, 0));
        auto send = [&](const QString &who) {
            BackendHttp::Response r;
            if (!tillType.isEmpty()) {
                // The purchase side is priced at cost.
                const double unit = tillType.startsWith(u"inventory"_s) ? 5.0 : 10.0;
                return m_http->postJson(path, tillBody(tillType, {{productId, 1, unit, 5.0}}, unit, unit, 0),
                                        who);
            }
            if (endpoint.startsWith(u"products/show"_s) || endpoint.startsWith(u"clients/show"_s)
                || endpoint.startsWith(u"treasury"_s) || endpoint.startsWith(u"employees/show"_s))
                r = m_http->get(path, who);
            else if (endpoint == u"products/add_product"_s)
                r = m_http->postForm(path,
                                     {{u"product_name"_s, u"جديد"_s},
                                      {u"product_code"_s, u"N1"_s},
                                      {u"product_cost"_s, u"1.0"_s},
                                      {u"product_price"_s, u"2.0"_s},
                                      {u"product_category"_s, u"عام"_s},
                                      {u"product_quota"_s, u"1"_s}},
                                     who);
            else if (endpoint == u"products/add_category"_s)
                r = m_http->postForm(
                    path, {{u"category_title"_s, u"قسم"_s}, {u"category_type"_s, u"products"_s}}, who);
            else if (endpoint == u"reports/show_reports"_s)
                r = m_http->postForm(
                    path, {{u"start_date"_s, u"2025-03-01"_s}, {u"end_date"_s, u"2025-03-31"_s}}, who);
            else if (endpoint == u"cashier/alter_transaction:pay"_s)
                r = m_http->postForm(path,
                                     {{u"action"_s, u"pay"_s},
                                      {u"bank_amount"_s, u"0.0"_s},
                                      {u"cash_amount"_s, u"1.0"_s},
                                      {u"transaction_id"_s, debtId},
                                      {u"client_id"_s, QString::number(clientId)}},
                                     who);
            else if (endpoint == u"cashier/alter_transaction"_s)
                r = m_http->postForm(path,
                                     {{u"action"_s, u"delete"_s},
                                      {u"bank_amount"_s, u"0.0"_s},
                                      {u"cash_amount"_s, u"0.0"_s},
                                      {u"transaction_id"_s, saleId},
                                      {u"client_id"_s, u"0"_s}},
                                     who);
            else if (endpoint == u"clients/add_client"_s)
                r = m_http->postMultipart(path,
                                          {{u"client_name"_s, u"عميل جديد"_s},
                                           {u"client_type"_s, u"client"_s},
                                           {u"client_balance"_s, u"0"_s}},
                                          who);
            else if (endpoint == u"clients/delete_client"_s)
                r = m_http->postJson(
                    path, QByteArray("{\"client_ids\":[") + QByteArray::number(clientId) + "]}", who);
            else if (endpoint == u"employees/create_employee"_s)
                r = m_http->postMultipart(path,
                                          {{u"user_salary"_s, u"100"_s},
                                           {u"user_type"_s, u"employee"_s},
                                           {u"user_address"_s, QString()},
                                           {u"user_country"_s, QString()},
                                           {u"user_email"_s, u"new@perm.example"_s},
                                           {u"user_name"_s, u"جديد"_s},
                                           {u"user_phone"_s, QString()},
                                           {u"user_dob"_s, QString()},
                                           {u"user_shift"_s, u"-"_s},
                                           {u"user_permissions"_s, u"cashier"_s}},
                                          who);
            return r;
        };
        const BackendHttp::Response r = send(token);
        QCOMPARE(r.success(), allowed);
        if (!allowed) {
            QCOMPARE(r.status, status);
            QVERIFY(!r.message().isEmpty());
            // The owner passes every permission test.
            const BackendHttp::Response asOwner = send(owner);
            QVERIFY2(asOwner.success(), qPrintable(asOwner.message()));
        }
    }

    void recordEditNeedsEveryKey_data()
    {
        QTest::addColumn<QString>("editorKeys");
        QTest::addColumn<QString>("targetKeys");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("lacks the cashier's key") << u"employees,employees_edit"_s << u"cashier"_s << false;
        QTest::newRow("lacks one of two keys")
            << u"employees,employees_edit,cashier"_s << u"cashier,treasury"_s << false;
        QTest::newRow("holds every key") << u"employees,employees_edit,cashier"_s << u"cashier"_s << true;
        QTest::newRow("target without keys") << u"employees,employees_edit"_s << QString() << true;
    }

    void recordEditNeedsEveryKey()
    {
        QFETCH(QString, editorKeys);
        QFETCH(QString, targetKeys);
        QFETCH(bool, allowed);
        const QString owner = signUp(u"owner@edit.example"_s);
        const QString editor = addEmployee(owner, u"editor@edit.example"_s, editorKeys);
        QVERIFY(!addEmployee(owner, u"target@edit.example"_s, targetKeys).isEmpty());
        const qint64 target = m_server->database()
                                  .scalar(u"SELECT id FROM users WHERE email = 'target@edit.example'"_s)
                                  .toLongLong();
        auto update = [&](const QString &token, const QString &email) {
            return m_http->postMultipart(BackendHttp::api(u"employees/update_employee"_s),
                                         {{u"user_id"_s, QString::number(target)},
                                          {u"user_salary"_s, u"3000"_s},
                                          {u"user_type"_s, u"employee"_s},
                                          {u"user_address"_s, QString()},
                                          {u"user_country"_s, u"egypt"_s},
                                          {u"user_email"_s, email},
                                          {u"user_name"_s, u"موظف"_s},
                                          {u"user_phone"_s, u"0111"_s},
                                          {u"user_dob"_s, QString()},
                                          {u"user_shift"_s, u"09:00-17:00"_s},
                                          {u"user_permissions"_s, targetKeys}},
                                         token);
        };
        const auto r = update(editor, u"taken-over@edit.example"_s);
        QCOMPARE(r.success(), allowed);
        const QString stored
            = m_server->database().scalar(u"SELECT email FROM users WHERE id = ?"_s, {target}).toString();
        if (allowed) {
            QCOMPARE(stored, u"taken-over@edit.example"_s);
            return;
        }
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(), u"لا يمكنك تعديل بيانات موظف لديه صلاحيات لا تملكها"_s);
        QCOMPARE(stored, u"target@edit.example"_s);
        // The owner passes.
        QVERIFY(update(owner, u"by-owner@edit.example"_s).success());
    }

    void ownTypeAndKeysStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("allowed");
        const QString mine = u"employees,employees_edit,cashier"_s;
        QTest::newRow("own type to admin") << u"admin"_s << mine << false;
        QTest::newRow("a key dropped") << u"employee"_s << u"employees,employees_edit"_s << false;
        QTest::newRow("a key he lacks") << u"employee"_s << mine + u",treasury"_s << false;
        QTest::newRow("same type and keys, in another order")
            << u"employee"_s << u"cashier,employees_edit,employees"_s << true;
    }

    void ownTypeAndKeysStayAsTheyAre()
    {
        QFETCH(QString, type);
        QFETCH(QString, keys);
        QFETCH(bool, allowed);
        const QString owner = signUp(u"owner@self.example"_s);
        const QString self
            = addEmployee(owner, u"self@self.example"_s, u"employees,employees_edit,cashier"_s);
        QVERIFY(!self.isEmpty());
        const qint64 id = m_server->database()
                              .scalar(u"SELECT id FROM users WHERE email = 'self@self.example'"_s)
                              .toLongLong();
        const auto r = m_http->postMultipart(BackendHttp::api(u"employees/update_employee"_s),
                                             {{u"user_id"_s, QString::number(id)},
                                              {u"user_salary"_s, u"3000"_s},
                                              {u"user_type"_s, type},
                                              {u"user_address"_s, QString()},
                                              {u"user_country"_s, u"egypt"_s},
                                              {u"user_email"_s, u"self@self.example"_s},
                                              {u"user_name"_s, u"اسم جديد"_s},
                                              {u"user_phone"_s, u"0111"_s},
                                              {u"user_dob"_s, QString()},
                                              {u"user_shift"_s, u"09:00-17:00"_s},
                                              {u"user_permissions"_s, keys}},
                                             self);
        QCOMPARE(r.success(), allowed);
        QSqlQuery q
            = m_server->database().exec(u"SELECT type, permissions, name FROM users WHERE id = ?"_s, {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"employee"_s);
        if (allowed) {
            QCOMPARE(q.value(2).toString(), u"اسم جديد"_s);
            return;
        }
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(), u"لا يمكنك تغيير دورك الوظيفي أو صلاحياتك بنفسك"_s);
        QCOMPARE(q.value(1).toString(), u"employees,employees_edit,cashier"_s);
    }

    // A token lives while it is used: refused once unused for 30 days, and after a new password.
    void tokenEndsUnusedOrAfterNewPassword()
    {
        const QString token = signUp(u"idle@shop.example"_s);
        auto check = [&](const QString &t) {
            return m_http->get(BackendHttp::api(u"auth/token_checker"_s), t);
        };
        const QString nowhere(64, u'a');
        const auto unknown = check(nowhere);
        QCOMPARE(unknown.status, 401);
        m_now = m_now.addDays(29);
        QVERIFY(check(token).success()); // and its use counts from now
        m_now = m_now.addDays(29);
        QVERIFY(check(token).success());
        m_now = m_now.addDays(30).addSecs(60);
        const auto idle = check(token);
        QCOMPARE(idle.status, unknown.status);
        QCOMPARE(idle.message(), unknown.message());

        // A reset request keeps the sessions; a new password ends every one opened before it.
        const auto signIn = [&] {
            return text(
                call(u"auth/login"_s,
                     {{u"user_email"_s, u"idle@shop.example"_s}, {u"user_password"_s, u"secret-pass-1"_s}},
                     {})["user_token"]);
        };
        const QString first = signIn();
        const QString second = signIn();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        call(u"auth/reset_password"_s, {{u"user_email"_s, u"idle@shop.example"_s}}, {});
        QVERIFY(check(first).success());
        m_server->database().exec(u"UPDATE users SET password_hash = ? WHERE email = ?"_s,
                                  {Secrets::hashPassword(u"secret-pass-2"_s), u"idle@shop.example"_s});
        QCOMPARE(check(first).message(), unknown.message());
        QCOMPARE(check(second).message(), unknown.message());
        const QString after
            = text(call(u"auth/login"_s,
                        {{u"user_email"_s, u"idle@shop.example"_s}, {u"user_password"_s, u"secret-pass-2"_s}},
                        {})["user_token"]);
        QVERIFY(check(after).success());
    }

    void lengthLimitsHaveTheirOwnMessage_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("shop name of 300")
            << u"gym_name"_s << QString(300, u'م') << u"اسم المتجر أطول من المسموح (200 حرف)"_s;
        QTest::newRow("owner name of 201")
            << u"user_name"_s << QString(201, u'a') << u"الاسم أطول من المسموح (200 حرف)"_s;
        QTest::newRow("password of 129")
            << u"user_password"_s << QString(129, u'p') << u"كلمة المرور أطول من المسموح (128 حرفاً)"_s;
        QTest::newRow("password of 7")
            << u"user_password"_s << QString(7, u'p') << u"كلمة المرور يجب ألا تقل عن 8 أحرف"_s;
        QTest::newRow("phone of 51") << u"user_phone"_s << QString(51, u'1')
                                     << u"رقم الهاتف أطول من المسموح (50 حرفاً)"_s;
        QTest::newRow("currency of 17")
            << u"user_currency"_s << QString(17, u'x') << u"العملة أطول من المسموح (16 حرفاً)"_s;
    }

    void lengthLimitsHaveTheirOwnMessage()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        BackendHttp::Fields fields
            = {{u"gym_name"_s, u"متجر"_s},      {u"gym_address"_s, QString()},
               {u"user_name"_s, u"المالك"_s},   {u"user_email"_s, u"long@shop.example"_s},
               {u"user_phone"_s, QString()},    {u"user_password"_s, u"secret-pass-1"_s},
               {u"user_country"_s, u"egypt"_s}, {u"user_currency"_s, u"EGP"_s}};
        for (auto &f : fields)
            if (f.first == field)
                f.second = value;
        const auto r = m_http->postMultipart(BackendHttp::api(u"auth/register"_s), fields);
        QVERIFY(!r.success());
        QCOMPARE(r.message(), message);
        // The same limits hold where the shop's records are written.
        const QString token = signUp(u"limits@shop.example"_s);
        const json product = call(u"products/add_product"_s,
                                  {{u"product_name"_s, QString(201, u'n')},
                                   {u"product_code"_s, u"L1"_s},
                                   {u"product_cost"_s, u"1"_s},
                                   {u"product_price"_s, u"2"_s},
                                   {u"product_category"_s, u"عام"_s},
                                   {u"product_quota"_s, u"1"_s}},
                                  token);
        QCOMPARE(text(product["message"]), u"اسم المنتج أطول من المسموح (200 حرف)"_s);
    }

    void textsStoredVerbatim_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote and comment") << u"Robert'); DROP TABLE products;--"_s;
        QTest::newRow("percent and underscore") << u"100% _cotton_ \"quoted\" \\ back"_s;
        QTest::newRow("arabic with emoji") << u"شاي العروسة 🍵 «ممتاز» ١٢٣"_s;
        QTest::newRow("plus and ampersand") << u"a+b=c&d;e"_s;
    }

    void textsStoredVerbatim()
    {
        QFETCH(QString, name);
        const QString token = signUp(u"verbatim@shop.example"_s);
        const qint64 id = addProduct(token, name, u"V-1"_s, u"1.0"_s, u"1.0"_s, u"1"_s);
        QVERIFY(id > 0);
        QCOMPARE(text(product(token, id)["product_name"]), name);
        const qint64 client = addParty(token, name, u"client"_s, u"0"_s);
        QVERIFY(client > 0);
        QCOMPARE(text(party(token, client)["client_name"]), name);
        QVERIFY(call(u"app/send_ticket"_s, {{u"body"_s, name}}, token)["success"] == true);
        const QVariant stored = m_server->database().scalar(u"SELECT body FROM tickets"_s);
        QCOMPARE(stored.toString(), name);
        QCOMPARE(products(token).size(), size_t(1));
    }

    void supportReportsStoredWithShopAndUser()
    {
        const QString ownerA = signUp(u"tickets-a@shop.example"_s, u"متجر أ"_s);
        const QString cashierA = addEmployee(ownerA, u"tickets-cashier@shop.example"_s, u"cashier"_s);
        const QString ownerB = signUp(u"tickets-b@shop.example"_s, u"متجر ب"_s);
        QVERIFY(!cashierA.isEmpty() && !ownerB.isEmpty());
        const auto id = [this](const QString &email, const char *column) {
            return m_server->database()
                .scalar(u"SELECT %1 FROM users WHERE email = ?"_s.arg(QLatin1String(column)), {email})
                .toLongLong();
        };
        m_now = QDateTime(QDate(2025, 3, 10), QTime(11, 30));
        const auto send = [this](const QString &body, const QString &token) {
            return m_http->postForm(BackendHttp::api(u"app/send_ticket"_s), {{u"body"_s, body}}, token);
        };
        QVERIFY(send(u"الطابعة لا تطبع"_s, ownerA).success());
        QVERIFY(send(u"  الدرج لا يفتح\n"_s, cashierA).success());
        QVERIFY(send(u"الشاشة سوداء"_s, ownerB).success());
        // A report of white space only is refused with a message the settings page shows.
        const auto blank = send(u"   "_s, ownerA);
        QCOMPARE(blank.status, 422);
        QVERIFY(!blank.success());
        QCOMPARE(blank.message(), u"اكتب وصف المشكلة أولاً"_s);
        QCOMPARE(send(u"x"_s, QString()).status, 401);

        QSqlQuery rows = m_server->database().exec(
            u"SELECT shop_id, user_id, body, created_at FROM tickets ORDER BY id"_s);
        QList<QStringList> stored;
        while (rows.next())
            stored << QStringList {rows.value(0).toString(), rows.value(1).toString(),
                                   rows.value(2).toString(), rows.value(3).toString()};
        const auto row = [&](const QString &email, const QString &body) {
            return QStringList {QString::number(id(email, "shop_id")), QString::number(id(email, "id")), body,
                                u"2025-03-10 11:30:00"_s};
        };
        QCOMPARE(stored,
                 (QList<QStringList> {row(u"tickets-a@shop.example"_s, u"الطابعة لا تطبع"_s),
                                      row(u"tickets-cashier@shop.example"_s, u"الدرج لا يفتح"_s),
                                      row(u"tickets-b@shop.example"_s, u"الشاشة سوداء"_s)}));
        QVERIFY(id(u"tickets-a@shop.example"_s, "shop_id") != id(u"tickets-b@shop.example"_s, "shop_id"));
    }

    void invalidInputRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        auto row = [](const char *name, const QByteArray &body) {
            QTest::newRow(name) << body;
        };
        row("negative cash", tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, -5, 0));
        row("overpaid", tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 10, 1));
        row("price does not match the lines", tillBody(u"sale"_s, {{1, 2, 10.0, 5.0}}, 10, 0, 0));
        row("zero quantity", tillBody(u"sale"_s, {{1, 0, 10.0, 5.0}}, 0, 0, 0));
        row("unknown type", tillBody(u"expense"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0));
        row("empty cart", tillBody(u"sale"_s, {}, 0, 0, 0));
        row("not JSON", QByteArray("{\"transaction_price\":"));
        json fractional = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        fractional["transaction_items"]
            = json::array(
                  {{{"item_cost", 5.0}, {"item_price", 10.0}, {"item_quantity", 0.5}, {"item_productId", 1}}})
                  .dump();
        row("fractional quantity", QByteArray::fromStdString(fractional.dump()));
        json nan = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        nan["transaction_price"] = "NaN";
        row("amount not a number", QByteArray::fromStdString(nan.dump()));
        json sign = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        sign["transaction_cashAmount"] = "-0.00";
        row("signed amount", QByteArray::fromStdString(sign.dump()));
    }

    void invalidInputRefused()
    {
        QFETCH(QByteArray, body);
        const QString token = signUp(u"input@shop.example"_s);
        QCOMPARE(addProduct(token, u"منتج"_s, u"I1"_s, u"10.0"_s, u"5.0"_s, u"5"_s), 1);
        const auto r = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s), body, token);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.success());
        QVERIFY(!r.message().isEmpty());
        QVERIFY(!r.message().contains(u"error"_s, Qt::CaseInsensitive));
        QCOMPARE(product(token, 1)["product_quota"].get<int>(), 5);
        QCOMPARE(
            m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), token).json["transactions"].size(),
            size_t(0));
    }

    void malformedBodiesRefused_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray form = "application/x-www-form-urlencoded";
        QTest::newRow("form with bad UTF-8")
            << u"auth/login"_s << form << QByteArray("user_email=%FF%FE&user_password=x") << 400;
        QTest::newRow("form body too large") << u"auth/login"_s << form << QByteArray(300 * 1024, 'a') << 413;
        QTest::newRow("multipart without boundary")
            << u"auth/register"_s << QByteArray("multipart/form-data") << QByteArray("--x\r\n\r\n") << 200;
        QTest::newRow("multipart cut short")
            << u"auth/register"_s << QByteArray("multipart/form-data; boundary=b")
            << QByteArray("--b\r\ncontent-disposition: form-data; name=\"a\"\r\n\r\nx") << 200;
        QTest::newRow("form sent to a multipart endpoint")
            << u"auth/register"_s << form << QByteArray("gym_name=x") << 200;
        QTest::newRow("JSON body sent as a form") << u"app/send_ticket"_s << QByteArray("application/json")
                                                  << QByteArray("{\"body\":\"x\"}") << 415;
    }

    void malformedBodiesRefused()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString token = signUp(u"malformed@shop.example"_s);
        const auto r = m_http->postJson(BackendHttp::api(endpoint), body, token, contentType);
        QCOMPARE(r.status, status);
        QVERIFY(r.json.is_object());
        QVERIFY(r.json["success"] == false);
        QVERIFY(!r.message().isEmpty());
        // Only the one shop exists, and its owner can still sign in.
        QCOMPARE(m_server->database().scalar(u"SELECT COUNT(*) FROM shops"_s).toInt(), 1);
    }

    // Bodies that once ended the process: nesting past what the stack holds, in the sale's lines
    // (as a JSON text or as JSON) and in the other JSON bodies, and bytes after the JSON value.
    void hostileJsonRefused_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString deep = u"بيانات الطلب متداخلة أكثر من المسموح"_s;
        const auto arrays = [](int n) {
            return QByteArray(n, '[') + QByteArray(n, ']');
        };
        const auto objects = [](int n) {
            return QByteArray("{\"a\":").repeated(n) + "1" + QByteArray(n, '}');
        };
        const auto sale = [](const QByteArray &items) {
            return "{\"transaction_price\":\"5.00\",\"transaction_bankAmount\":\"0.00\","
                   "\"transaction_cashAmount\":\"5.00\",\"transaction_comment\":null,"
                   "\"transaction_clientId\":\"0\",\"transaction_type\":\"sale\","
                   "\"transaction_items\":"
                + items + "}";
        };
        const auto quoted = [](const QByteArray &json) {
            return "\"" + QByteArray(json).replace("\"", "\\\"") + "\"";
        };
        const QString sales = u"cashier/create_transaction"_s;
        QTest::newRow("131,000 arrays in the lines' text")
            << sales << sale(quoted(arrays(131'000))) << 200 << deep;
        QTest::newRow("131,000 arrays as the lines") << sales << sale(arrays(131'000)) << 200 << deep;
        QTest::newRow("58,000 objects in the lines' text")
            << sales << sale(quoted(objects(58'000))) << 200 << deep;
        QTest::newRow("58,000 objects as the lines") << sales << sale(objects(58'000)) << 200 << deep;
        QTest::newRow("65 arrays in the lines' text") << sales << sale(quoted(arrays(65))) << 200 << deep;
        QTest::newRow("64 arrays in the lines' text")
            << sales << sale(quoted(arrays(64))) << 200 << u"بيانات الفاتورة غير صالحة"_s;
        QTest::newRow("bytes after the sale, behind a NUL")
            << sales << sale("\"[LINE]\"") + QByteArray("\0}}garbage", 10) << 200
            << u"بيانات الفاتورة غير صالحة"_s;
        QTest::newRow("bytes after the sale")
            << sales << sale("\"[LINE]\"") + "}" << 200 << u"بيانات الفاتورة غير صالحة"_s;
        QTest::newRow("deep client deletion")
            << u"clients/delete_client"_s << "{\"client_ids\":" + arrays(30'000) + "}" << 200 << deep;
        QTest::newRow("deep product deletion")
            << u"products/delete_product"_s << "{\"product_ids\":" + objects(10'000) + "}" << 400 << deep;
    }

    void hostileJsonRefused()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString token = signUp(u"hostile@shop.example"_s);
        const qint64 id = addProduct(token, u"صنف"_s, u"H1"_s, u"5.0"_s, u"3.0"_s, u"4"_s);
        QVERIFY(id > 0);
        body.replace("LINE",
                     "{\\\"item_productId\\\":" + QByteArray::number(id)
                         + ",\\\"item_quantity\\\":1,\\\"item_price\\\":5}");
        const auto r = m_http->postJson(BackendHttp::api(endpoint), body, token);
        QCOMPARE(r.status, status);
        QVERIFY(r.json.is_object());
        QVERIFY(r.json["success"] == false);
        QCOMPARE(r.message(), message);
        // The server is still up, and nothing was stored.
        QCOMPARE(
            m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), token).json["transactions"].size(),
            size_t(0));
        QCOMPARE(product(token, id)["product_quota"].get<int>(), 4);
    }

    void deepBulkImportRefused()
    {
        const QString token = signUp(u"bulk-deep@shop.example"_s);
        const QString deep = QString(131'000, u'[') + QString(131'000, u']');
        const auto r = m_http->postForm(BackendHttp::api(u"products/add_product_bulk"_s),
                                        {{u"products"_s, deep}}, token);
        QVERIFY(r.json["success"] == false);
        QCOMPARE(r.message(), u"بيانات الطلب متداخلة أكثر من المسموح"_s);
        QVERIFY(products(token).is_array());
    }

    void concurrentSalesNeverOversell()
    {
        const QString token = signUp(u"rush@shop.example"_s);
        const qint64 id = addProduct(token, u"عرض محدود"_s, u"R1"_s, u"5.0"_s, u"3.0"_s, u"10"_s);
        for (int i = 0; i < 25; ++i)
            m_http->startJson(BackendHttp::api(u"cashier/create_transaction"_s),
                              tillBody(u"sale"_s, {{id, 1, 5.0, 3.0}}, 5, 5, 0), token);
        int accepted = 0;
        QSet<qint64> seqs;
        for (const auto &r : m_http->collect()) {
            QCOMPARE(r.status, 200);
            if (r.success()) {
                ++accepted;
                seqs.insert(r.json["transaction_seq"].get<qint64>());
            }
        }
        QCOMPARE(accepted, 10);
        QCOMPARE(seqs.size(), 10);
        const json p = product(token, id);
        QCOMPARE(p["product_quota"].get<int>(), 0);
        QCOMPARE(p["product_sales"].get<int>(), 10);
        QCOMPARE(cashBox(token), 50.0);
    }

    void restartKeepsData()
    {
        const QString token = signUp(u"keep@shop.example"_s);
        const qint64 id = addProduct(token, u"باقٍ"_s, u"K1"_s, u"7.0"_s, u"4.0"_s, u"3"_s);
        QVERIFY(m_http
                    ->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                               tillBody(u"sale"_s, {{id, 2, 7.0, 4.0}}, 14, 14, 0), token)
                    .success());
        stopServer();
        startServer();
        // The same token still works, and sign-in with the stored password hash too.
        QCOMPARE(product(token, id)["product_quota"].get<int>(), 1);
        QVERIFY(call(u"auth/login"_s,
                     {{u"user_email"_s, u"keep@shop.example"_s}, {u"user_password"_s, u"secret-pass-1"_s}},
                     {})["success"]
                == true);
        QVERIFY(m_server->database().schemaVersion() == Database::latestVersion());
        // Only a salted hash of the password and a digest of the token are stored.
        QSqlQuery q = m_server->database().exec(u"SELECT password_hash FROM users"_s);
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().startsWith(u"$argon2id$"_s));
        QVERIFY(!m_server->database()
                     .scalar(u"SELECT 1 FROM tokens WHERE digest = ?"_s, {token.toLatin1()})
                     .isValid());
    }
};

QTEST_GUILESS_MAIN(BackendServerTest)
#include "backend_server_test.moc"
