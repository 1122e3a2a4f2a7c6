/*
 * Sends the backend texts, sales and raw bodies at the edge of what it accepts, and checks the
 * answer as well as what was stored. Most tests come in pairs: the function ending in _data fills
 * a table, and Qt Test runs its partner once for each row. A test signs up a shop, sends the row's
 * input with that shop's token, then reads the records back to see that a refusal changed nothing.
 * The rows reuse the same sign-up address and expect fixed ids and counts, so each one needs a
 * database without the previous row's data.
 */
#include "tests/backend/backend_shop_fixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

// What the backend makes of the bodies it is sent: texts kept as written, over-long, invalid,
// malformed and hostile ones refused with a message and nothing stored.
class BackendInputTest : public BackendShopFixture
{
    Q_OBJECT

private slots:
    void lengthLimitsHaveTheirOwnMessage_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The limit counts characters, not bytes: this Arabic letter takes two bytes in UTF-8, so
        // a limit of 200 bytes would already refuse a name of 101 letters.
        QTest::newRow("shop name of 300")
            << u"gym_name"_s << QString(300, u'م') << u"اسم المتجر أطول من المسموح (200 حرف)"_s;
        // One past the limit, to catch a comparison that is off by one; the password, phone and
        // currency rows below do the same.
        QTest::newRow("owner name of 201")
            << u"user_name"_s << QString(201, u'a') << u"الاسم أطول من المسموح (200 حرف)"_s;
        QTest::newRow("password of 129")
            << u"user_password"_s << QString(129, u'p') << u"كلمة المرور أطول من المسموح (128 حرفاً)"_s;
        // The lower bound: seven characters are one short of the eight that the message asks for.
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
        // A complete registration in which only the row's field is replaced, so the message that
        // comes back can only be about that field. The address and phone are empty here, and
        // postMultipart() sends such values as the text "null".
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
        // The name has 201 characters and the other fields hold ordinary values, so the length of
        // the name alone decides the answer.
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
        // If the text were pasted into an SQL statement, the quote would end the string and the
        // rest would run as a command. The product count at the end of the test would then fail.
        QTest::newRow("quote and comment") << u"Robert'); DROP TABLE products;--"_s;
        // Percent and underscore are wildcards in an SQL LIKE pattern, and the backslash is an
        // escape character in JSON; none of them may be changed or lost.
        QTest::newRow("percent and underscore") << u"100% _cotton_ \"quoted\" \\ back"_s;
        // The emoji lies outside the basic plane, so it is a surrogate pair in a QString and four
        // bytes in UTF-8. The Arabic digits must not come back as ASCII ones.
        QTest::newRow("arabic with emoji") << u"شاي العروسة 🍵 «ممتاز» ١٢٣"_s;
        // These characters separate or stand for something in a form body, so they survive only if
        // both sides encode and decode them alike.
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
        // The query has no condition, so it depends on this ticket being the only one in the
        // table.
        const QVariant stored = m_server->database().scalar(u"SELECT body FROM tickets"_s);
        QCOMPARE(stored.toString(), name);
        QCOMPARE(products(token).size(), size_t(1));
    }

    void invalidInputRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        auto row = [](const char *name, const QByteArray &body) {
            QTest::newRow(name) << body;
        };
        row("negative cash", tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, -5, 0));
        // The payments come to 11 against a price of 10.
        row("overpaid", tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 10, 1));
        // Two pieces at 10 make 20, while the sale claims 10.
        row("price does not match the lines", tillBody(u"sale"_s, {{1, 2, 10.0, 5.0}}, 10, 0, 0));
        // The price is 0 as well, so it agrees with the lines and the quantity is what must be
        // refused.
        row("zero quantity", tillBody(u"sale"_s, {{1, 0, 10.0, 5.0}}, 0, 0, 0));
        row("unknown type", tillBody(u"expense"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0));
        row("empty cart", tillBody(u"sale"_s, {}, 0, 0, 0));
        row("not JSON", QByteArray("{\"transaction_price\":"));
        json fractional = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        // The lines travel as a JSON text inside the JSON body, hence the dump() of the array
        // before it is assigned.
        fractional["transaction_items"]
            = json::array(
                  {{{"item_cost", 5.0}, {"item_price", 10.0}, {"item_quantity", 0.5}, {"item_productId", 1}}})
                  .dump();
        row("fractional quantity", QByteArray::fromStdString(fractional.dump()));
        json nan = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        // Some number parsers accept this text as a float. Comparisons such as "less than zero"
        // are false for it, so a range check alone would let it through.
        nan["transaction_price"] = "NaN";
        row("amount not a number", QByteArray::fromStdString(nan.dump()));
        json sign = json::parse(tillBody(u"sale"_s, {{1, 1, 10.0, 5.0}}, 10, 0, 0).toStdString());
        // Its value equals zero, so a check for negative amounts does not catch it; the sign
        // itself has to be refused.
        sign["transaction_cashAmount"] = "-0.00";
        row("signed amount", QByteArray::fromStdString(sign.dump()));
    }

    void invalidInputRefused()
    {
        QFETCH(QByteArray, body);
        const QString token = signUp(u"input@shop.example"_s);
        // The rows name product 1 in their lines, so this product must get that id; otherwise a
        // sale could be refused for a missing product and not for the fault under test.
        QCOMPARE(addProduct(token, u"منتج"_s, u"I1"_s, u"10.0"_s, u"5.0"_s, u"5"_s), 1);
        const auto r = m_http->postJson(BackendHttp::api(u"cashier/create_transaction"_s), body, token);
        // A refused sale is still an HTTP 200; the refusal shows in the success flag and the
        // message.
        QCOMPARE(r.status, 200);
        QVERIFY(!r.success());
        QVERIFY(!r.message().isEmpty());
        // The message is meant for the user, so it must not carry the raw text of an exception or
        // of the database.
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
        // The bytes FF and FE never occur in UTF-8, so the decoded address is no valid text.
        QTest::newRow("form with bad UTF-8")
            << u"auth/login"_s << form << QByteArray("user_email=%FF%FE&user_password=x") << 400;
        QTest::newRow("form body too large") << u"auth/login"_s << form << QByteArray(300 * 1024, 'a') << 413;
        QTest::newRow("multipart without boundary")
            << u"auth/register"_s << QByteArray("multipart/form-data") << QByteArray("--x\r\n\r\n") << 200;
        // The part begins but the closing "--b--" never comes, so the value may be incomplete and
        // must not be used.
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
        // postJson() sends the bytes as they are under the given content type, which lets it carry
        // broken forms and multipart bodies too.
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
        // Two levels give {"a":{"a":1}}, so each level costs six bytes.
        const auto objects = [](int n) {
            return QByteArray("{\"a\":").repeated(n) + "1" + QByteArray(n, '}');
        };
        // The price and the cash are both 5.00, which agrees with the one line put in for LINE:
        // one piece at 5.
        const auto sale = [](const QByteArray &items) {
            return "{\"transaction_price\":\"5.00\",\"transaction_bankAmount\":\"0.00\","
                   "\"transaction_cashAmount\":\"5.00\",\"transaction_comment\":null,"
                   "\"transaction_clientId\":\"0\",\"transaction_type\":\"sale\","
                   "\"transaction_items\":"
                + items + "}";
        };
        // Escaping the quotes is enough because the bodies passed in hold no backslashes.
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
        // The boundary with the row above: 64 levels pass the depth check and are refused only
        // because they are no invoice lines, while 65 get the nesting message.
        QTest::newRow("64 arrays in the lines' text")
            << sales << sale(quoted(arrays(64))) << 200 << u"بيانات الفاتورة غير صالحة"_s;
        // The length is given because a plain C string would end at the NUL and the ten extra
        // bytes would be lost. A parser that stops at the NUL would take the sale for complete.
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
        // The table is built before the product exists, so its rows carry a placeholder that gets
        // the real id here. Rows without the word stay as they are.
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
        // The stock is unchanged, which also shows that the deletion rows left the product in
        // place.
        QCOMPARE(product(token, id)["product_quota"].get<int>(), 4);
    }

    void deepBulkImportRefused()
    {
        const QString token = signUp(u"bulk-deep@shop.example"_s);
        // The brackets are percent-encoded in the form, three bytes for each, so these 262,000
        // characters make a body of about 786,000 bytes.
        const QString deep = QString(131'000, u'[') + QString(131'000, u']');
        const auto r = m_http->postForm(BackendHttp::api(u"products/add_product_bulk"_s),
                                        {{u"products"_s, deep}}, token);
        QVERIFY(r.json["success"] == false);
        QCOMPARE(r.message(), u"بيانات الطلب متداخلة أكثر من المسموح"_s);
        // A further request has to be answered, which shows that the server outlived the import.
        QVERIFY(products(token).is_array());
    }
};

QTEST_GUILESS_MAIN(BackendInputTest)
#include "backend_input_test.moc"
