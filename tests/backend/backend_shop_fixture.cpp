/*
 * Runs a backend server inside the test process, on a data file in a temporary directory, and
 * talks to it over HTTP. init() makes the directory, sets the clock and starts the server and its
 * client; cleanup() takes them down again. signUp() opens a shop and returns the token that the
 * other requests carry. The helpers that add something report a refusal with an empty token or 0
 * instead of failing the test, so the caller has to check what it gets.
 */
#include "tests/backend/backend_shop_fixture.h"

#include "backend/store/secrets.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

// A value of another type, null included, gives an empty text, where get<std::string>() alone
// would throw.
QString BackendShopFixture::text(const json &v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

// The price is not worked out from the lines: price, cash and bank go in as given, so a test can
// also send amounts that do not agree with the lines.
QByteArray BackendShopFixture::tillBody(const QString &type,
                                        const QList<std::tuple<qint64, int, double, double>> &lines,
                                        double price, double cash, double bank, const QString &clientId)
{
    // Made an array from the start, so that an empty list of lines is sent as "[]" and not as
    // "null".
    json items = json::array();
    // The tuple holds product id, quantity, unit price and unit cost: {7, 3, 12.5, 9.0} becomes a
    // line of product 7 with a total price of 37.5.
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

// The data file has the same path each time, so stopServer() followed by startServer() in one test
// opens the same store again.
void BackendShopFixture::startServer()
{
    BackendOptions options;
    options.dataFile = m_dir->filePath(u"shop.sqlite"_s);
    m_server = std::make_unique<BackendServer>(options);
    // The clock reads m_now at each call, so a test moves the backend's time by assigning m_now,
    // without a restart.
    m_server->setClock([this] { return m_now; });
    QString error;
    // A failed check returns from this function only, and the client below is then not made.
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // The client needs the port of the running server, so it is made after the start.
    m_http = std::make_unique<BackendHttp>(m_server->port());
}

// Takes down in the reverse order of the start. The directory stays, and with it the data.
void BackendShopFixture::stopServer()
{
    m_http.reset();
    m_server.reset();
}

QString BackendShopFixture::signUp(const QString &email, const QString &shopName)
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
    // The token is looked at only once the status and the success flag have passed.
    if (r.status != 200 || !r.success() || !r.json["user_token"].is_string())
        return {};
    return text(r.json["user_token"]);
}

// Only the body is returned, so a caller judges a refusal by the JSON and not by the HTTP status.
json BackendShopFixture::call(const QString &areaScript, const BackendHttp::Fields &fields,
                              const QString &token)
{
    return m_http->postForm(BackendHttp::api(areaScript), fields, token).json;
}

json BackendShopFixture::products(const QString &token)
{
    return m_http->get(BackendHttp::api(u"products/show_products"_s), token).json["products"];
}

// Fetches the whole list again on each call, so the result shows the stock and prices as they are
// now. An unknown id gives a null JSON value.
json BackendShopFixture::product(const QString &token, qint64 id)
{
    for (const json &p : products(token))
        if (p["product_id"] == id)
            return p;
    return nullptr;
}

// The id is found by listing the products again and taking the first with this code, so the code
// must be unique in the shop. 0 means refused or not found.
qint64 BackendShopFixture::addProduct(const QString &token, const QString &name, const QString &code,
                                      const QString &price, const QString &cost, const QString &quota)
{
    const json r = call(u"products/add_product"_s,
                        {{u"product_name"_s, name},
                         {u"product_code"_s, code},
                         {u"product_cost"_s, cost},
                         {u"product_price"_s, price},
                         {u"product_category"_s, u"عام"_s},
                         {u"product_quota"_s, quota}},
                        token);
    // A reply without the flag counts as a refusal.
    if (r.value("success", false) != true)
        return 0;
    for (const json &p : products(token))
        if (p["product_code"] == code.toStdString())
            return p["product_id"].get<qint64>();
    return 0;
}

qint64 BackendShopFixture::addParty(const QString &token, const QString &name, const QString &type,
                                    const QString &balance)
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
    // The new party is looked up by name, so a name used twice would give the id of whichever is
    // listed first.
    const json clients = m_http->get(BackendHttp::api(u"clients/show_clients"_s), token).json["clients"];
    for (const json &c : clients)
        if (c["client_name"] == name.toStdString())
            return c["client_id"].get<qint64>();
    return 0;
}

json BackendShopFixture::party(const QString &token, qint64 id)
{
    const json clients = m_http->get(BackendHttp::api(u"clients/show_clients"_s), token).json["clients"];
    for (const json &c : clients)
        if (c["client_id"] == id)
            return c;
    return nullptr;
}

// A sale of 100 with 30 in cash and 20 by bank leaves 50. Several transactions are summed before
// the subtraction, so an overpaid one lowers what the others leave open.
double BackendShopFixture::owed(const json &client)
{
    double price = 0, paid = 0;
    for (const json &t : client["transactions"]) {
        // Returns are left out on both sides, neither lowering the price nor the amount paid.
        if (t["transaction_type"] == "sale" || t["transaction_type"] == "inventory") {
            price += t["transaction_price"].get<double>();
            paid += t["transaction_cashAmount"].get<double>() + t["transaction_bankAmount"].get<double>();
        }
    }
    return price - paid;
}

// Creates the employee with the owner's token, then logs in as the employee and returns that
// second token.
QString BackendShopFixture::addEmployee(const QString &ownerToken, const QString &email,
                                        const QString &permissions, const QString &type)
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
    // Comes after the hash is stored, as the login needs the password to match. No token is sent,
    // since there is no session yet.
    const json login
        = call(u"auth/login"_s, {{u"user_email"_s, email}, {u"user_password"_s, u"employee-pass"_s}}, {});
    return text(login["user_token"]);
}

void BackendShopFixture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before the server starts, because its clock reads this value. A fixed time keeps dates
    // the same from run to run.
    m_now = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    startServer();
}

void BackendShopFixture::cleanup()
{
    // The server goes first, so that the data file is no longer in use when the directory is
    // deleted.
    stopServer();
    m_dir.reset();
}
