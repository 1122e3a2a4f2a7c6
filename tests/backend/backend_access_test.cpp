/*
 * Starts from accounts and records made through the fixture, sends HTTP requests with one caller's
 * token after another, and checks who is let through and what a refused request left behind. The
 * outcome is read from the reply and, for staff records, from the database row as well. The
 * methods ending in _data hold tables that Qt Test feeds row by row to the method of the same
 * name, so a new case is mostly a new row. Sessions are aged by moving the fixture's m_now forward
 * instead of waiting, so the steps of that test depend on their order.
 */
#include "backend/store/secrets.h"
#include "tests/backend/backend_shop_fixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

// Who may read and change what: one shop's records against another's, the permission keys of
// each endpoint and of staff records, and how long a token lasts.
class BackendAccessTest : public BackendShopFixture
{
    Q_OBJECT

private slots:
    // Both callers are shop owners with valid tokens, so the refusals below cannot come from a
    // missing session or a missing permission key. What is left is the ownership of the ids: shop
    // A sends real ids of shop B, not invented ones.
    void otherShopsRecordsAreRefused()
    {
        const QString a = signUp(u"a@shop.example"_s, u"متجر أ"_s);
        const QString b = signUp(u"b@shop.example"_s, u"متجر ب"_s);
        // The stock starts at 4. The single sale below takes 1, which gives the 3 expected at the
        // end of the test.
        const qint64 bProduct = addProduct(b, u"منتج ب"_s, u"B1"_s, u"10.0"_s, u"5.0"_s, u"4"_s);
        const qint64 bClient = addParty(b, u"عميل ب"_s, u"client"_s, u"0"_s);
        // Of a total of 10 nothing is paid, so an amount stays open on this sale. The later
        // attempt by shop A to pay 5.0 on it is then not refused merely because nothing is due.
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
        // This sale is fully paid at the product's normal price, so the foreign product id is what
        // remains to be refused. The request after it books the same sale on shop B's client too.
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
        // The form is complete, so it is not turned away for a missing field. Comparing with false
        // is stricter than it looks: a reply without "success" gives a null JSON value, which does
        // not equal false, and the check fails.
        QVERIFY(call(u"products/update_product"_s,
                     {{u"product_id"_s, QString::number(bProduct)},
                      {u"product_name"_s, u"مسروق"_s},
                      {u"product_cost"_s, u"1.0"_s},
                      {u"product_price"_s, u"1.0"_s},
                      {u"product_category"_s, u"عام"_s},
                      {u"product_code"_s, u"X"_s}},
                     a)["success"]
                == false);
        // Deleting and paying go through one endpoint and differ in the action field. Both are
        // tried with shop B's sale id, because each changes a sale in its own way and a check on
        // one says nothing about the other.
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
        // The ids travel as a JSON array even for one client: for id 7 the body is
        // {"client_ids":[7]}.
        QVERIFY(!m_http
                     ->postJson(BackendHttp::api(u"clients/delete_client"_s),
                                QByteArray("{\"client_ids\":[") + QByteArray::number(bClient) + "]}", a)
                     .success());
        // User 2 stands for shop B's owner, the second account signed up in this test. The id is
        // written out rather than looked up, so the order of the two signUp calls at the top
        // matters.
        QVERIFY(call(u"employees/attend_employee"_s, {{u"user_id"_s, u"2"_s}}, a)["success"] == false);

        // B's records are as they were.
        const json p = product(b, bProduct);
        QCOMPARE(text(p["product_name"]), u"منتج ب"_s);
        // 4 in stock less the 1 that shop B sold itself. A sale by shop A that was refused but
        // still took its unit would show here as 2 or 1.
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

    // Each row makes an employee with the comma-separated keys and sends one request. An endpoint
    // may carry a suffix after a colon, as in cashier/create_transaction:inventory; it picks the
    // kind of request and is cut off before the path is built. The status is compared just for
    // refusals, so the 200 in the allowed rows is a filler.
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
        // Here the refusal itself is a 403, as it is for creating an employee further down. The
        // other refusals in this table arrive as 200 with success false, so the status has to be
        // given row by row.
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
        // The request for this endpoint hands the new employee the key "cashier". The first row's
        // caller may add employees but does not hold that key and is refused; the second row adds
        // it to the caller's keys and passes.
        QTest::newRow("no grant beyond own keys")
            << u"employees,employees_add"_s << u"employees/create_employee"_s << false << 403;
        QTest::newRow("grant within own keys")
            << u"employees,employees_add,cashier"_s << u"employees/create_employee"_s << true << 200;
        // The rows from here on cross the two keys: "returns" does not open a purchase, and
        // "inventory" opens neither kind of return. Each refused row holds the other key, so a
        // check for the wrong one would be noticed.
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

    // Every row gets the same owner, product, client and paid sale, then an employee with the
    // row's keys who sends the request. After a refusal the owner sends the identical request and
    // must succeed. Without that step a mistyped field would look just like a missing permission,
    // and the row would pass for the wrong reason.
    void endpointsNeedTheirPermissionKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, endpoint);
        QFETCH(bool, allowed);
        QFETCH(int, status);
        const QString owner = signUp(u"owner@perm.example"_s);
        const qint64 productId = addProduct(owner, u"منتج"_s, u"P1"_s, u"10.0"_s, u"5.0"_s, u"5"_s);
        const qint64 clientId = addParty(owner, u"عميل"_s, u"client"_s, u"0"_s);
        // A sale paid in full, 10 of 10, made by the owner. It gives the rows that delete a
        // transaction a real id to aim at.
        auto sale = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s),
                                     tillBody(u"sale"_s, {{productId, 1, 10.0, 5.0}}, 10, 10, 0), owner);
        const QString saleId = QString::number(sale.json["transaction_id"].get<qint64>());
        // A sale on credit for the further payment (a client with transactions cannot be deleted).
        QString debtId;
        if (endpoint.endsWith(u":pay"_s)) {
            // 4 of the 10 are paid, so 6 stay owed on the client's account and the payment of 1.0
            // sent later fits within the debt.
            auto debt = m_http->postJson(
                BackendHttp::api(u"cashier/create_transaction"_s),
                tillBody(u"sale"_s, {{productId, 1, 10.0, 5.0}}, 10, 4, 0, QString::number(clientId)), owner);
            QVERIFY2(debt.success(), qPrintable(debt.message()));
            debtId = QString::number(debt.json["transaction_id"].get<qint64>());
        }
        // The employee is made after the owner's records, and the token returned is the one under
        // test. An empty token means the account could not be made, which must stop the row here
        // rather than count as a refusal.
        const QString token = addEmployee(owner, u"staff@perm.example"_s, keys);
        QVERIFY(!token.isEmpty());

        // section splits at the colon: "cashier/alter_transaction:pay" gives the variant "pay" and
        // the path part "cashier/alter_transaction". An endpoint without a colon gives an empty
        // variant and its whole name as the path part.
        const QString variant = endpoint.section(u':', 1);
        // Only create_transaction rows fill tillType. The "pay" variant belongs to another
        // endpoint and must not reach the till branch in send, where it would be posted as a type
        // of sale.
        const QString tillType = endpoint.startsWith(u"cashier/create_transaction"_s) ? variant : QString();
        const QString path = BackendHttp::api(endpoint.section(u':', 0, 0));
        // Builds and sends the request that fits the row's endpoint, for whichever token it is
        // given, so employee and owner send the same thing. An endpoint that matches no branch
        // sends nothing and returns an untouched Response, so a new endpoint in the table needs a
        // branch here too.
        auto send = [&](const QString &who) {
            BackendHttp::Response r;
            if (!tillType.isEmpty()) {
                // The purchase side is priced at cost.
                const double unit = tillType.startsWith(u"inventory"_s) ? 5.0 : 10.0;
                // The prefix test takes in inventory_return as well. Purchases and their returns
                // therefore go out at 5, sales and sale returns at 10, each for one unit and paid
                // in full.
                return m_http->postJson(path, tillBody(tillType, {{productId, 1, unit, 5.0}}, unit, unit, 0),
                                        who);
            }
            // These endpoints are read with GET. reports/show_reports is a listing too but is left
            // out of the prefixes, as it takes its start and end dates from a posted form.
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
            // A refusal has to carry the row's status and some text for the user; the wording
            // itself is not pinned here.
            QCOMPARE(r.status, status);
            QVERIFY(!r.message().isEmpty());
            // The owner passes every permission test.
            const BackendHttp::Response asOwner = send(owner);
            // The owner repeats the very values that were just refused, such as the same product
            // code or sale id. A failure at this point therefore speaks of the request or of
            // traces left by the first try, not of the keys.
            QVERIFY2(asOwner.success(), qPrintable(asOwner.message()));
        }
    }

    // An edit is allowed when the target's keys are all among the editor's. With {employees,
    // employees_edit, cashier} against {cashier, treasury}, treasury is left over and the edit is
    // refused. A target without keys leaves nothing over, so it may be edited by an editor with
    // few keys.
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

    // The editor holds employees_edit in every row, so the outcome turns on comparing his keys
    // with the target's. The target is an ordinary employee of the same shop, which keeps the rule
    // about other shops' records out of play.
    void recordEditNeedsEveryKey()
    {
        QFETCH(QString, editorKeys);
        QFETCH(QString, targetKeys);
        QFETCH(bool, allowed);
        const QString owner = signUp(u"owner@edit.example"_s);
        const QString editor = addEmployee(owner, u"editor@edit.example"_s, editorKeys);
        QVERIFY(!addEmployee(owner, u"target@edit.example"_s, targetKeys).isEmpty());
        // addEmployee returns a token, not an id, so the id the update form needs is looked up by
        // e-mail. This must happen before the update, which changes that e-mail.
        const qint64 target = m_server->database()
                                  .scalar(u"SELECT id FROM users WHERE email = 'target@edit.example'"_s)
                                  .toLongLong();
        // Sends the target's keys back unchanged and alters the e-mail, so the request edits a
        // record without meaning to grant anything. The token is a parameter because the owner
        // repeats the edit after a refusal.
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
        // Read from the table by id rather than from the reply: the e-mail may have changed by
        // now, and a refusal must be shown to have written nothing.
        const QString stored
            = m_server->database().scalar(u"SELECT email FROM users WHERE id = ?"_s, {target}).toString();
        if (allowed) {
            QCOMPARE(stored, u"taken-over@edit.example"_s);
            return;
        }
        // A 403 also answers someone who grants keys beyond his own, as the create_employee row
        // shows. The message tells which of the two rules refused this edit.
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(), u"لا يمكنك تعديل بيانات موظف لديه صلاحيات لا تملكها"_s);
        QCOMPARE(stored, u"target@edit.example"_s);
        // The owner passes.
        QVERIFY(update(owner, u"by-owner@edit.example"_s).success());
    }

    // mine repeats the keys that the test gives the account, and the two must stay the same. The
    // first row changes the type alone, the next two drop or add one key, and the last holds the
    // same keys in another order, so a plain comparison of strings would wrongly refuse it.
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

    // An employee edits his own record with his own token, holding the key for editing staff. The
    // form also carries a new name: in the allowed row it proves that the update was written,
    // while the refused rows check that type and keys stayed.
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
        // A query just run stands before its first row, so next() has to succeed before value()
        // can be read.
        QVERIFY(q.next());
        // Checked before the branch, since the type must still be "employee" in every row: the
        // allowed row sends it unchanged, and the row that asks for "admin" is refused.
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
        // The reply to a token that was never issued is the yardstick. Idle and ended sessions are
        // compared with it below, so a caller cannot tell a token that once worked from one that
        // never existed.
        const auto unknown = check(nowhere);
        QCOMPARE(unknown.status, 401);
        m_now = m_now.addDays(29);
        QVERIFY(check(token).success()); // and its use counts from now
        // This reaches day 58 after sign-up but day 29 after the last use. The token passes only
        // if the check before it moved the start of the 30 days.
        m_now = m_now.addDays(29);
        QVERIFY(check(token).success());
        // Counted from the last use, this is 30 days and one minute, just past the limit.
        m_now = m_now.addDays(30).addSecs(60);
        const auto idle = check(token);
        QCOMPARE(idle.status, unknown.status);
        QCOMPARE(idle.message(), unknown.message());

        // A reset request keeps the sessions; a new password ends every one opened before it.
        const auto signIn = [&] {
            // Each call opens another session with the password from sign-up; the empty last
            // argument means that no token goes along. New sessions are needed because the first
            // token has just run out.
            return text(
                call(u"auth/login"_s,
                     {{u"user_email"_s, u"idle@shop.example"_s}, {u"user_password"_s, u"secret-pass-1"_s}},
                     {})["user_token"]);
        };
        // Two sessions are open at once, so the test can show that a new password ends both and
        // not just the latest one.
        const QString first = signIn();
        const QString second = signIn();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        call(u"auth/reset_password"_s, {{u"user_email"_s, u"idle@shop.example"_s}}, {});
        QVERIFY(check(first).success());
        // The new hash is written straight to the table, past the endpoints. The end of the old
        // sessions therefore has to follow from the stored data and cannot depend on a request
        // handler closing them.
        m_server->database().exec(u"UPDATE users SET password_hash = ? WHERE email = ?"_s,
                                  {Secrets::hashPassword(u"secret-pass-2"_s), u"idle@shop.example"_s});
        QCOMPARE(check(first).message(), unknown.message());
        QCOMPARE(check(second).message(), unknown.message());
        const QString after
            = text(call(u"auth/login"_s,
                        {{u"user_email"_s, u"idle@shop.example"_s}, {u"user_password"_s, u"secret-pass-2"_s}},
                        {})["user_token"]);
        // A session opened after the change must work, or the check would be turning away the
        // account rather than its older tokens.
        QVERIFY(check(after).success());
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include has to stay
// below the class, because a Q_OBJECT class defined in a .cpp file needs its generated code
// compiled in the same place.
QTEST_GUILESS_MAIN(BackendAccessTest)
#include "backend_access_test.moc"
