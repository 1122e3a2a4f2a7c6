/*
 * Runs a real server through the shop fixture and checks its replies, and in places its database,
 * against figures worked out by hand. The test slots sign up shops of their own, so balances and
 * stock start from known values. Time comes from m_now, which the tests move forward to fix the
 * dates the server writes. Within a slot the steps build on each other: a changed quantity or
 * payment shifts the expected figures after it.
 */
#include "tests/backend/backend_shop_fixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

// A shop's day through the stand-in backend: sales, purchases, payments, staff and support
// reports, sales that race for the last stock, and a restart on the same store.
class BackendServerTest : public BackendShopFixture
{
    Q_OBJECT

private:
    // Balance of the cash box as the treasury endpoint reports it. The tests compare it after
    // payments to show that only the cash part of an amount moves it, not the bank part.
    double cashBox(const QString &token)
    {
        const auto r = m_http->get(BackendHttp::api(u"treasury/show_treasury"_s), token);
        return r.json["balance"].get<double>();
    }

private slots:
    void wholeShopDay()
    {
        const QString token = signUp(u"Owner@Shop.Example"_s);
        QVERIFY(!token.isEmpty());
        QCOMPARE(token.size(), 64);

        // Sign-in gives a fresh token; the e-mail is matched without regard to case.
        const json login = call(
            u"auth/login"_s,
            {{u"user_email"_s, u" owner@shop.example "_s}, {u"user_password"_s, u"secret-pass-1"_s}}, {});
        // The address was sent with a space at both ends as well as in other letter case than at
        // sign-up, and must still match.
        QVERIFY(login["success"] == true);
        QVERIFY(text(login["user_token"]) != token);
        const json wrong
            = call(u"auth/login"_s,
                   {{u"user_email"_s, u"owner@shop.example"_s}, {u"user_password"_s, u"nope-nope"_s}}, {});
        QVERIFY(wrong["success"] == false);
        // A refused sign-in must leave the key out altogether, not send it empty.
        QVERIFY(!wrong.contains("user_token"));

        // The token check answers the user and the shop with the kinds the client reads.
        const auto check = m_http->get(BackendHttp::api(u"auth/token_checker"_s), token);
        QCOMPARE(check.status, 200);
        QCOMPARE(check.contentType, QByteArray("application/json"));
        // The JSON kinds are pinned as well as the values: ids are integers, while the salary is
        // text although it holds a figure.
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
        // The name is new but the code T1 already belongs to the tea, so the product is refused.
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
        // A line holds product, quantity, price and cost; after the lines come total, cash and
        // bank. Here 3 x 15.5 + 2 x 20 = 86.5, paid with 40 in cash and 20 by bank.
        auto sale = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                     tillBody(u"sale"_s, {{tea, 3, 15.5, 10.0}, {sugar, 2, 20.0, 16.0}}, 86.5,
                                              40, 20, QString::number(client)),
                                     token);
        QVERIFY2(sale.success(), qPrintable(sale.message()));
        QVERIFY(sale.json["transaction_id"].is_number_integer());
        QVERIFY(sale.json["transaction_seq"].is_number_integer());
        // One minute was added to the clock before the sale, so this time also shows that the
        // server dates the sale by m_now and not by the system clock.
        QCOMPARE(text(sale.json["date_created"]), u"2025-03-10 10:01:00"_s);
        const qint64 saleId = sale.json["transaction_id"].get<qint64>();
        p = product(token, tea);
        QCOMPARE(p["product_quota"].get<int>(), 7);
        QCOMPARE(p["product_sales"].get<int>(), 3);
        // Revenue is 3 x 15.5 = 46.5, and profit is 3 x (15.5 - 10) = 16.5. The sugar of the same
        // sale does not count towards the tea.
        QCOMPARE(p["product_revenue"].get<double>(), 46.5);
        QCOMPARE(p["product_profit"].get<double>(), 16.5);
        QCOMPARE(p["history"].size(), size_t(1));
        QCOMPARE(text(p["history"][0]["transaction_type"]), u"sale"_s);
        QCOMPARE(p["history"][0]["item_quantity"].get<int>(), 3);
        // The unpaid 26.5 is added to the opening balance of 50.
        QCOMPARE(owed(party(token, client)), 76.5);
        // The 20 paid by bank stays out of the cash box.
        QCOMPARE(cashBox(token), 40.0);

        // The list carries the party id as text and the lines as the client reads them.
        const auto list = m_http->get(BackendHttp::api(u"cashier/show_transactions"_s), token);
        // The sale above is the only transaction so far, so the first entry must be that one.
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
        // A refusal by the shop's rules travels as status 200 with success false, so the status
        // alone does not tell whether a sale was made.
        QCOMPARE(tooMany.status, 200);
        QVERIFY(!tooMany.success());
        // The message has to name the product that ran short. Of the 5 sugars 2 are sold, so 3 are
        // left and 4 cannot be had.
        QVERIFY(tooMany.message().contains(u"سكر"_s));
        QCOMPARE(product(token, sugar)["product_quota"].get<int>(), 3);

        // A cash customer returns one tea: stock back, sold quantity down, cash paid out.
        auto back
            = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                               tillBody(u"sale_return"_s, {{tea, 1, 15.5, 10.0}}, 15.5, 15.5, 0), token);
        // No party is given, so the return touches no balance of a client; the 15.5 is paid from
        // the cash box, which falls from 40 to 24.5.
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
        // Stock goes from 8 to 18. The total is 10 x 9 = 90, the cost and not the price; 45 is
        // paid, which leaves the other 45 as debt.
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
        // The sale is still owed 86.5 - 60 = 26.5, so 30 is refused. The client's total debt of
        // 76.5 would cover it, but the limit is that of the sale.
        QVERIFY(over["success"] == false);
        // Pays exactly what is left, 6.5 + 20 = 26.5. The debt returns to the opening 50 and the
        // cash box gains only the 20, from 24.5 to 44.5.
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
        // The 10 bought teas leave again, 18 - 10 = 8, and the unpaid 45 is taken off the
        // supplier's balance.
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
        // The refusal covers the whole sale: the sale's 3 teas exceed the 2 still counted as sold,
        // and so the 2 sugars are not put back either. Had that line gone through alone, the stock
        // would read 5.
        QCOMPARE(product(token, sugar)["product_quota"].get<int>(), 3);

        // A product that was sold cannot be deleted; one that was not, can.
        const auto delSold = m_http->postJson(
            BackendHttp::api(u"products/delete_product"_s),
            QByteArray("{\"product_ids\":[") + QByteArray::number(tea) + "]}", token, "application/json");
        QVERIFY(!delSold.success());
        // Created after the sales and with no stock, so no transaction refers to it and the
        // deletion can go through.
        const qint64 spare = addProduct(token, u"بن"_s, u"B1"_s, u"50.0"_s, u"40.0"_s, u"0"_s);
        QVERIFY(m_http
                    ->postJson(BackendHttp::api(u"products/delete_product"_s),
                               QByteArray("{\"product_ids\":[") + QByteArray::number(spare) + "]}", token,
                               "application/json")
                    .success());
        // The product helper gives a null value for an id that is not in the catalogue, which is
        // how the deletion is seen.
        QVERIFY(product(token, spare).is_null());

        // The reports read back with every key of both totals.
        const auto reports
            = m_http->postForm(BackendHttp::api(u"reports/show_reports"_s),
                               {{u"start_date"_s, u"2025-03-01"_s}, {u"end_date"_s, u"2025-03-31"_s}}, token);
        QVERIFY(reports.success());
        // The number of keys is fixed on purpose: a key added to or dropped from either total has
        // to be matched here.
        QCOMPARE(reports.json["totals"].size(), size_t(18));
        QCOMPARE(reports.json["totals_percent_change"].size(), size_t(18));
        // Gross sales: the one accepted sale of 86.5. The returned 15.5 is not subtracted but
        // counted under the returns, and refused sales add nothing.
        QCOMPARE(reports.json["totals"]["total_sales"].get<double>(), 86.5);
        QCOMPARE(reports.json["totals"]["count_saleReturn"].get<double>(), 1.0);
        // One entry for a day of the requested range, 1 to 31 March, including the days without a
        // transaction.
        QCOMPARE(reports.json["monthly"].size(), size_t(31));
    }

    void staffDay()
    {
        const QString owner = signUp(u"boss@shop.example"_s);
        const QString cashier = addEmployee(owner, u"cashier@shop.example"_s, u"cashier,employees"_s);
        QVERIFY(!cashier.isEmpty());
        json staff = m_http->get(BackendHttp::api(u"employees/show_employees"_s), owner).json["employees"];
        // The owner is listed among the staff and comes first; the indexes 0 and 1 used below rely
        // on that order.
        QCOMPARE(staff.size(), size_t(2));
        QCOMPARE(text(staff[0]["user_type"]), u"owner"_s);
        const qint64 employeeId = staff[1]["user_id"].get<qint64>();
        QCOMPARE(text(staff[1]["user_permissions"]), u"cashier,employees"_s);
        QCOMPARE(text(staff[1]["user_salary"]), u"3000"_s);

        // Attendance toggles today's log: arrival (late after 09:00), then leaving, then no more.
        m_now = QDateTime(QDate(2025, 3, 10), QTime(9, 20));
        const BackendHttp::Fields who {{u"user_id"_s, QString::number(employeeId)}};
        // Arrival at 09:20. The same request serves for arriving and leaving; the server decides
        // by the log it already has for the day.
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);
        m_now = QDateTime(QDate(2025, 3, 10), QTime(17, 5));
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);
        // The log of 10 March has both its times by now, so a third call on that day is refused.
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == false);
        m_now = QDateTime(QDate(2025, 3, 11), QTime(8, 59));
        // A new date opens a new log, and at 08:59 the arrival is not late.
        QVERIFY(call(u"employees/attend_employee"_s, who, owner)["success"] == true);

        // A salary payment is an expense of the employee, with the payslip note kept as sent.
        const QString note = u"comment:||gift:100.0||cut:50.0||exchange:0.0"_s;
        // The amounts fit the note: 3000 salary + 100 gift - 50 cut = 3050, paid as 2050 in cash
        // and 1000 by bank. The client id field carries the employee's id here.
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
        // Refers into staff, so it may be read only until staff is fetched again further down.
        const json &emp = staff[1];
        QCOMPARE(emp["attendance"].size(), size_t(2));
        // Logs come newest first: entry 0 is the open one of 11 March, without an end time, and
        // entry 1 the finished one of 10 March.
        QCOMPARE(text(emp["attendance"][0]["log_dateStarted"]), u"2025-03-11 08:59:00"_s);
        QVERIFY(emp["attendance"][0]["log_dateEnded"].is_null());
        QVERIFY(emp["attendance"][0]["is_late"] == false);
        QVERIFY(emp["attendance"][1]["is_late"] == true);
        QCOMPARE(text(emp["attendance"][1]["log_dateEnded"]), u"2025-03-10 17:05:00"_s);
        QCOMPARE(emp["transactions"].size(), size_t(1));
        QCOMPARE(text(emp["transactions"][0]["transaction_type"]), u"expense"_s);
        QCOMPARE(text(emp["transactions"][0]["transaction_moreInfo"]), note);
        QCOMPARE(text(emp["transactions"][0]["transaction_clientId"]), QString::number(employeeId));
        // This shop has sold nothing, so its box starts at 0 and goes below it; a payment is not
        // refused for lack of cash. The 1000 by bank is left out.
        QCOMPARE(cashBox(owner), -2050.0);

        // The owner record is the owner's alone, saved without a type: "owner" is never taken.
        const qint64 ownerId = staff[0]["user_id"].get<qint64>();
        // Sends the owner's full record and varies only the type, so a difference between the two
        // calls below can come from nothing else.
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
        // The text null stands for no type: the new name is saved and the stored type remains
        // owner.
        const auto saved = editOwner(u"null"_s);
        QVERIFY2(saved.success(), qPrintable(saved.message()));
        staff = m_http->get(BackendHttp::api(u"employees/show_employees"_s), owner).json["employees"];
        QCOMPARE(text(staff[0]["user_type"]), u"owner"_s);
        QCOMPARE(text(staff[0]["user_name"]), u"مالك جديد"_s);

        // A bonus or deduction with a minus sign is refused, in whatever case the note writes it.
        for (const QString &bad : {u"comment:||gift:-100.0||cut:0.0||exchange:0.0"_s,
                                   u"comment:||gift:0.0||CUT: -5||exchange:0.0"_s}) {
            // The second note has its key in capitals and a space before the minus sign, so a
            // plain search for cut:- would miss it.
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
        // Neither refused payment took its 100 from the box.
        QCOMPARE(cashBox(owner), -2050.0);
    }

    void supportReportsStoredWithShopAndUser()
    {
        const QString ownerA = signUp(u"tickets-a@shop.example"_s, u"متجر أ"_s);
        const QString cashierA = addEmployee(ownerA, u"tickets-cashier@shop.example"_s, u"cashier"_s);
        const QString ownerB = signUp(u"tickets-b@shop.example"_s, u"متجر ب"_s);
        QVERIFY(!cashierA.isEmpty() && !ownerB.isEmpty());
        // Looks up a user's id or shop in the database itself. The column is put into the SQL text
        // because a name cannot be bound as a parameter; the address is bound.
        const auto id = [this](const QString &email, const char *column) {
            return m_server->database()
                .scalar(u"SELECT %1 FROM users WHERE email = ?"_s.arg(QLatin1String(column)), {email})
                .toLongLong();
        };
        m_now = QDateTime(QDate(2025, 3, 10), QTime(11, 30));
        // Sends only the text. Shop and user are not among the fields, so the server has to take
        // them from the token.
        const auto send = [this](const QString &body, const QString &token) {
            return m_http->postForm(BackendHttp::api(u"app/send_ticket"_s), {{u"body"_s, body}}, token);
        };
        QVERIFY(send(u"الطابعة لا تطبع"_s, ownerA).success());
        QVERIFY(send(u"  الدرج لا يفتح\n"_s, cashierA).success());
        QVERIFY(send(u"الشاشة سوداء"_s, ownerB).success());
        // A report of white space only is refused with a message the settings page shows.
        const auto blank = send(u"   "_s, ownerA);
        // Unlike the refusals at the till, which come with status 200, an empty report is answered
        // with 422.
        QCOMPARE(blank.status, 422);
        QVERIFY(!blank.success());
        QCOMPARE(blank.message(), u"اكتب وصف المشكلة أولاً"_s);
        // Without a token the request fails at sign-in, whatever its text.
        QCOMPARE(send(u"x"_s, QString()).status, 401);

        // Reads the whole table in the order of sending. Comparing it with exactly three rows also
        // proves that the blank report and the one without a token left nothing behind.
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
        // The cashier's text was sent with spaces in front and a line break behind; the stored
        // text has neither. Its row has the cashier's own user id.
        QCOMPARE(stored,
                 (QList<QStringList> {row(u"tickets-a@shop.example"_s, u"الطابعة لا تطبع"_s),
                                      row(u"tickets-cashier@shop.example"_s, u"الدرج لا يفتح"_s),
                                      row(u"tickets-b@shop.example"_s, u"الشاشة سوداء"_s)}));
        // Needed because the expected rows are built from the same lookups: if both owners shared
        // one shop, the comparison above would still pass.
        QVERIFY(id(u"tickets-a@shop.example"_s, "shop_id") != id(u"tickets-b@shop.example"_s, "shop_id"));
    }

    void concurrentSalesNeverOversell()
    {
        const QString token = signUp(u"rush@shop.example"_s);
        const qint64 id = addProduct(token, u"عرض محدود"_s, u"R1"_s, u"5.0"_s, u"3.0"_s, u"10"_s);
        // The requests are started without reading a reply in between, so 25 sales of one piece
        // compete for a stock of 10. The replies are read afterwards through collect().
        for (int i = 0; i < 25; ++i)
            m_http->startJson(BackendHttp::api(u"cashier/create_transaction"_s),
                              tillBody(u"sale"_s, {{id, 1, 5.0, 3.0}}, 5, 5, 0), token);
        int accepted = 0;
        QSet<qint64> seqs;
        for (const auto &r : m_http->collect()) {
            // Losing the race is an ordinary refusal, success false with status 200, and not a
            // server error.
            QCOMPARE(r.status, 200);
            if (r.success()) {
                ++accepted;
                seqs.insert(r.json["transaction_seq"].get<qint64>());
            }
        }
        QCOMPARE(accepted, 10);
        // A set drops duplicates, so ten entries mean that no two accepted sales were given the
        // same number.
        QCOMPARE(seqs.size(), 10);
        const json p = product(token, id);
        // All three figures must agree with the ten accepted sales: stock 10 - 10 = 0 and not
        // below, 10 sold, and 10 x 5 = 50 in cash.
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
        // Everything checked after this point has to come from the store on disk, since the server
        // that took the sale is gone.
        stopServer();
        startServer();
        // The same token still works, and sign-in with the stored password hash too.
        QCOMPARE(product(token, id)["product_quota"].get<int>(), 1);
        // The password is checked against the hash written before the restart.
        QVERIFY(call(u"auth/login"_s,
                     {{u"user_email"_s, u"keep@shop.example"_s}, {u"user_password"_s, u"secret-pass-1"_s}},
                     {})["success"]
                == true);
        // Opening an existing store must leave it at the newest schema version.
        QVERIFY(m_server->database().schemaVersion() == Database::latestVersion());
        // Only a salted hash of the password and a digest of the token are stored.
        QSqlQuery q = m_server->database().exec(u"SELECT password_hash FROM users"_s);
        QVERIFY(q.next());
        // This prefix marks an encoded Argon2id hash, a form that carries its salt and cost
        // settings within the text.
        QVERIFY(q.value(0).toString().startsWith(u"$argon2id$"_s));
        // Searches the digest column for the token as the client holds it. An invalid value means
        // no row matched, so the token is not stored in plain form there.
        QVERIFY(!m_server->database()
                     .scalar(u"SELECT 1 FROM tokens WHERE digest = ?"_s, {token.toLatin1()})
                     .isValid());
    }
};

QTEST_GUILESS_MAIN(BackendServerTest)
#include "backend_server_test.moc"
