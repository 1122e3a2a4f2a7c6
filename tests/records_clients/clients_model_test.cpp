/*
 * Checks how a client and the clients list are read from JSON, written back and totalled.
 * Functions ending in _data fill a table, and the test of the same name runs once per row: it
 * parses or builds a reply, passes it to fromJson() and compares the result. The totals are
 * checked on the client's own list of transactions, while txs() of a client without one looks into
 * AppGlobals::transactionsModel. That global is the state shared between the tests, so it is
 * cleared after each of them.
 */
#include "models/clients_model.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Makes Json usable as a data column, as totalsOfTheTransactions_data() does. The macro has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// The id fills both transaction_id and transaction_seq. The default client "42" is the text form
// of the client_id 42 used by the tests that need a match.
Json tx(const char *type, double price, double cash, double bank, const char *clientId = "42", int id = 1)
{
    return Json {{"transaction_id", id},
                 {"transaction_seq", id},
                 {"transaction_type", type},
                 {"transaction_price", price},
                 {"transaction_cashAmount", cash},
                 {"transaction_bankAmount", bank},
                 {"transaction_clientId", clientId}};
}

// The text shows the keys in the order they were inserted, so comparing it also fixes the key
// order that toJson() produces.
QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

class TestClientsModel : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and data row. Without it a list set by one test
    // would still be found by txs() of a client that has no list of its own.
    void cleanup() { AppGlobals::transactionsModel.reset(); }

    // Absent texts such as id and phone2 are expected as the word "null", and numbers as their
    // text form. The last column tells a missing or null list (-1) from an empty one (0). In
    // failing rows the columns after fails are fillers that are not compared.
    void clientReadsOrFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("phone2");
        QTest::addColumn<int>("transactions"); // -1: no list

        QTest::newRow("id number") << QByteArray(R"({"client_id":42,"client_phone2":"0111"})") << false
                                   << u"42"_s << u"0111"_s << -1;
        QTest::newRow("id text, phone2 missing")
            << QByteArray(R"({"client_id":"42"})") << false << u"42"_s << u"null"_s << -1;
        QTest::newRow("nothing") << QByteArray(R"({})") << false << u"null"_s << u"null"_s << -1;
        QTest::newRow("phone2 number")
            << QByteArray(R"({"client_id":1,"client_phone2":1234})") << false << u"1"_s << u"1234"_s << -1;
        QTest::newRow("empty transactions")
            << QByteArray(R"({"client_id":1,"transactions":[]})") << false << u"1"_s << u"null"_s << 0;
        QTest::newRow("transactions null")
            << QByteArray(R"({"client_id":1,"transactions":null})") << false << u"1"_s << u"null"_s << -1;
        QTest::newRow("image number")
            << QByteArray(R"({"client_id":1,"client_image":1})") << true << QString() << QString() << -1;
        QTest::newRow("type number") << QByteArray(R"({"client_id":1,"client_type":1})") << true << QString()
                                     << QString() << -1;
        // One unreadable element fails the whole client; the list is not shortened to the good
        // ones.
        QTest::newRow("bad transaction")
            << QByteArray(R"({"client_id":1,"transactions":[{"transaction_id":1}]})") << true << QString()
            << QString() << -1;
    }
    void clientReadsOrFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QString, id);
        QFETCH(QString, phone2);
        QFETCH(int, transactions);
        // QByteArray keeps a zero byte after its data, so constData() can be parsed as a C string.
        const Json reply = Json::parse(json.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Client::fromJson(reply));
            return;
        }
        const Client c = Client::fromJson(reply);
        QCOMPARE(c.clientId, id);
        QCOMPARE(c.clientPhone2, phone2);
        QCOMPARE(c.transactions ? int(c.transactions->size()) : -1, transactions);
    }

    void clientsListReadAndWritten()
    {
        const ClientsModel empty = ClientsModel::fromJson(Json::parse(R"({})"));
        QVERIFY(!empty.success && !empty.message && !empty.clients);
        // Unset members are written as null rather than left out, so the three keys are there even
        // after reading an empty object.
        QCOMPARE(dump(empty.toJson()), uR"({"success":null,"message":null,"clients":null})"_s);

        const ClientsModel m = ClientsModel::fromJson(Json::parse(
            R"({"success":true,"message":"ok","clients":[{"client_id":1,"client_name":"A","client_type":"client"}]})"));
        QCOMPARE(m.success, true);
        QCOMPARE(m.clients->size(), 1);
        // The number 1 comes back as the text "1", and fields absent from the reply come back as
        // the text "null", since that is what reading stored. No transactions key is written.
        QCOMPARE(
            dump(m.toJson()),
            uR"({"success":true,"message":"ok","clients":[{"client_id":"1","client_name":"A","client_phone":"null",)"
            uR"("client_phone2":"null","client_address":"null","client_email":"null","client_gender":"null",)"
            uR"("client_type":"client"}]})"_s);

        // success has to be a JSON boolean; the number 1 is not taken for true.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ClientsModel::fromJson(Json::parse(R"({"success":1})")));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ClientsModel::fromJson(Json::parse(R"({"clients":[{"client_type":false}]})")));
    }

    void toJson()
    {
        Client c;
        c.clientName = u"Hany"_s;
        c.clientPhone = u"0100"_s;
        c.clientGender = u"male"_s;
        c.clientType = u"supplier"_s;
        // Set only to show that it stays out of the written JSON: the expected text has no key for
        // it.
        c.clientDateCreated = u"2024-01-01"_s;
        QCOMPARE(
            dump(c.toJson()),
            uR"({"client_id":null,"client_name":"Hany","client_phone":"0100","client_phone2":null,)"
            uR"("client_address":null,"client_email":null,"client_gender":"male","client_type":"supplier"})"_s);
        const Json withBalance = c.toJson(u"150.0"_s);
        // The balance is appended after the client's own keys, so the last key has to be
        // client_balance.
        QCOMPARE(QString::fromStdString(std::prev(withBalance.end()).key()), u"client_balance"_s);
        QCOMPARE(JsonRules::textForm(withBalance, "client_balance"), u"150.0"_s);
        // A new client sends its id as the text "null".
        QCOMPARE(JsonRules::textForm(withBalance, "client_id"), u"null"_s);
    }

    // Price and paid add up sale and inventory entries, and returned adds up the two return types.
    // statusAr() says "no transactions" for an empty or missing list, "payments due" for a debit
    // and "payments completed" otherwise.
    void totalsOfTheTransactions_data()
    {
        QTest::addColumn<Json>("transactions"); // null: the key is absent
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("returned");
        QTest::addColumn<bool>("debit");
        QTest::addColumn<QString>("status");

        const QString none = u"لا توجد معاملات"_s;
        const QString due = u"مستحق المدفوعات"_s;
        const QString paid = u"مكتمل المدفوعات"_s;
        // Price 100, paid 30 + 20 = 50, left 100 - 50 = 50. The return adds its price 10 to
        // returned, and its cash 10 does not count as paid.
        QTest::newRow("sale part paid, a return")
            << Json::array({tx("sale", 100, 30, 20), tx("sale_return", 10, 10, 0)}) << 100.0 << 50.0 << 50.0
            << 10.0 << true << due;
        // An expense enters none of the sums, but the list is not empty, so the status is the
        // completed one and not "no transactions".
        QTest::newRow("expense only")
            << Json::array({tx("expense", 40, 40, 0)}) << 0.0 << 0.0 << 0.0 << 0.0 << false << paid;
        QTest::newRow("empty list") << Json::array() << 0.0 << 0.0 << 0.0 << 0.0 << false << none;
        QTest::newRow("no list") << Json() << 0.0 << 0.0 << 0.0 << 0.0 << false << none;
        // In doubles 0.1 + 0.2 is slightly more than 0.3. The fuzzy comparison of QCOMPARE gives
        // no leeway against 0.0, so totalLeft() has to return exactly zero here, and the tiny
        // difference must not make a debit.
        QTest::newRow("paid to the cent")
            << Json::array({tx("sale", 0.3, 0.1, 0.2)}) << 0.3 << 0.1 + 0.2 << 0.0 << 0.0 << false << paid;
        QTest::newRow("one cent short")
            << Json::array({tx("sale", 10, 9.99, 0)}) << 10.0 << 9.99 << 10 - 9.99 << 0.0 << true << due;
        // Price 80 + 20 = 100 and paid 50 + 30 + 20 = 100; the return of 5 shows only in returned
        // and leaves nothing due.
        QTest::newRow("purchases and returns") << Json::array(
            {tx("inventory", 80, 50, 30), tx("inventory_return", 5, 0, 5), tx("sale", 20, 20, 0)})
                                               << 100.0 << 100.0 << 0.0 << 5.0 << false << paid;
        // A deposit is in none of the sums, so left is 0 and yet the client is a debit. isDebit()
        // therefore cannot be replaced by a test of totalLeft().
        QTest::newRow("overpaid deposit counts as debit")
            << Json::array({tx("deposit", 10, 15, 0)}) << 0.0 << 0.0 << 0.0 << 0.0 << true << due;
    }
    void totalsOfTheTransactions()
    {
        QFETCH(Json, transactions);
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(double, left);
        QFETCH(double, returned);
        QFETCH(bool, debit);
        QFETCH(QString, status);
        Json json = {{"client_id", 42}};
        if (!transactions.is_null())
            json["transactions"] = transactions;
        const Client c = Client::fromJson(json);
        QCOMPARE(c.totalPrice(), price);
        QCOMPARE(c.totalPaid(), paid);
        QCOMPARE(c.totalLeft(), left);
        QCOMPARE(c.totalReturned(), returned);
        QCOMPARE(c.isDebit(), debit);
        QCOMPARE(c.statusAr(), status);
    }

    void type()
    {
        Client c;
        QVERIFY(!c.isSupplier());
        QCOMPARE(c.typeAR(), u"عميل"_s);
        // An unset type and "client" give the same Arabic word; only the exact lower-case
        // "supplier" changes it, as the last check with a capital letter shows.
        c.clientType = u"client"_s;
        QCOMPARE(c.typeAR(), u"عميل"_s);
        c.clientType = u"supplier"_s;
        QVERIFY(c.isSupplier());
        QCOMPARE(c.typeAR(), u"مورد"_s);
        c.clientType = u"Supplier"_s;
        QVERIFY(!c.isSupplier());
    }

    void transactionsFromTheSharedList()
    {
        const Client c = Client::fromJson(Json {{"client_id", 42}});
        QVERIFY(c.txs().isEmpty()); // before the transactions list is fetched

        // The model now exists but holds no list, which is a different state from the unset global
        // above; txs() has to cope with both.
        AppGlobals::transactionsModel = TransactionsModel();
        QVERIFY(c.txs().isEmpty()); // a reply without a list

        // Ids are compared as whole texts: "42" matches entries 1 and 3, while "7" and "042" do
        // not, although 042 is the same number.
        AppGlobals::transactionsModel = TransactionsModel::fromJson(
            Json {{"transactions",
                   {tx("sale", 1, 1, 0, "42", 1), tx("sale", 1, 1, 0, "7", 2), tx("sale", 1, 1, 0, "42", 3),
                    tx("sale", 1, 1, 0, "042", 4)}}});
        // An entry that names no client must not match either. It is appended straight to the
        // shared list after the key is erased, because tx() always writes one.
        Json noClient = tx("sale", 1, 1, 0, "", 5);
        noClient.erase("transaction_clientId");
        AppGlobals::transactionsModel->transactions->append(Transactions::fromJson(noClient));

        const QList<Transactions> mine = c.txs();
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine.at(0).transactionId, 1);
        QCOMPARE(mine.at(1).transactionId, 3);
    }
};

QTEST_GUILESS_MAIN(TestClientsModel)
#include "clients_model_test.moc"
