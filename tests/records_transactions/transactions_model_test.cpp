/*
 * Checks how transactions are read from a list reply, written into a create request and turned
 * into display labels. The reading tests change one value of sampleReply, pass it through
 * TransactionsModel::fromJson and compare the result as text by way of fields(). The writing tests
 * start from tillSale(), alter it and inspect what toJson() gives or throws. The signed-in user
 * and the known users come from two replaceable static sources, so a test that needs others than
 * those set in init() must install them itself.
 */
#include "enums/operation_type_enum.h"
#include "models/json_rules.h"
#include "models/transactions_model.h"
#include "tests/support/json_patch.h"

#include <QMap>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// Lets a Transactions travel through a QVariant, which QTest::addColumn and QFETCH rely on. It has
// to stand at global scope, outside the unnamed namespace, and before the first use as a column
// type.
Q_DECLARE_METATYPE(Transactions)

namespace {

// A list reply with one complete transaction of one line.
const QString sampleReply = uR"({"success":true,"message":"ok","transactions":[{
    "transaction_id":17,"transaction_seq":"4","items":[{"item_id":1,"item_productId":3,
    "product_name":"قلم","product_category":"أدوات","item_price":"7.5","item_cost":5,
    "item_quantity":2,"item_totalPrice":15}],
    "transaction_price":"15.00","transaction_cashAmount":10,"transaction_bankAmount":"5",
    "transaction_createdBy":"3","transaction_dateCreated":"2025-03-01 18:00:00",
    "transaction_dateModified":null,"transaction_type":"sale","transaction_comment":"",
    "transaction_clientId":"0","client_name":"سعيد"}]})"_s;

// Every field of the first transaction and of its first line, by JSON key.
QMap<QString, QString> fields(const Transactions &t)
{
    // Everything becomes text so that one data column can hold the expected value of any field. By
    // the expected values below, an unset optional reads "none" and a double keeps a decimal, so
    // 15 reads "15.0". That keeps an unset text apart from an empty one.
    QMap<QString, QString> f {
        {u"transaction_id"_s, num(t.transactionId)},
        {u"transaction_seq"_s, num(t.transactionSeq)},
        {u"items"_s, QString::number(t.items.size())},
        {u"transaction_price"_s, num(t.transactionPrice)},
        {u"transaction_cashAmount"_s, num(t.transactionCashAmount)},
        {u"transaction_bankAmount"_s, num(t.transactionBankAmount)},
        {u"transaction_createdBy"_s, opt(t.transactionCreatedBy)},
        {u"transaction_dateCreated"_s, opt(t.transactionDateCreated)},
        {u"transaction_dateModified"_s, opt(t.transactionDateModified)},
        {u"transaction_type"_s, opt(t.transactionType)},
        {u"transaction_comment"_s, opt(t.transactionComment)},
        {u"transaction_moreInfo"_s, opt(t.transactionMoreInfo)},
        {u"transaction_clientId"_s, opt(t.transactionClientId)},
        {u"client_name"_s, opt(t.clientName)},
    };
    // first() must not be called on an empty list, and the rows "items absent", "items null" and
    // "items empty" do arrive here with none. The line keys are then missing from the map. item_id
    // has no entry in either case, so its rows cannot compare a value.
    if (!t.items.isEmpty()) {
        const TransactionItem &i = t.items.first();
        f.insert(u"item_productId"_s, num(i.itemProductId));
        f.insert(u"product_name"_s, opt(i.productName));
        f.insert(u"product_category"_s, opt(i.productCategory));
        f.insert(u"item_price"_s, num(i.itemPrice));
        f.insert(u"item_cost"_s, num(i.itemCost));
        f.insert(u"item_quantity"_s, num(i.itemQuantity));
        f.insert(u"item_totalPrice"_s, num(i.itemTotalPrice));
    }
    return f;
}

// With heldTotal left out the line has no total of its own, so a total found in a request body
// must have been computed from price and quantity.
TransactionItem line(double price, qint64 quantity, std::optional<double> heldTotal = std::nullopt)
{
    TransactionItem item;
    item.itemProductId = 3;
    item.productName = u"قلم"_s;
    item.itemPrice = price;
    item.itemCost = 5;
    item.itemQuantity = quantity;
    item.itemTotalPrice = heldTotal;
    return item;
}

// A sale as the till builds it.
Transactions tillSale()
{
    Transactions t;
    // The held total 7.5 disagrees with 7.5 x 2 = 15. The expected body has 15.0, which shows that
    // toJson() computes the total and ignores the held one.
    t.items = {line(7.5, 2, 7.5)};
    // The price is likewise not the sum of the lines: 35 against 15. The body carries 35.00, so
    // the head's amounts are taken from the record as they stand.
    t.transactionPrice = 35;
    t.transactionBankAmount = 0;
    t.transactionCashAmount = 35;
    t.transactionType = u"sale"_s;
    t.transactionClientId = u"0"_s;
    t.clientName = u"نقدي"_s;
    return t;
}

QString dumped(const Json &json)
{
    return JsonRules::toQString(json.dump());
}

} // namespace

class TestTransactionsModel : public QObject
{
    Q_OBJECT
private slots:
    // QTest finds this slot by its name and calls it before each data row as well as before each
    // plain test. Without it, a row such as "nobody signed in" would leave its source in place for
    // whatever runs next.
    void init()
    {
        // User 9 is the source of "transaction_createdBy":"9" in the expected bodies; changing the
        // number here means changing them too.
        Transactions::currentUserIdSource() = [] {
            return std::optional<qint64>(9);
        };
        Transactions::usersSource() = nullptr;
    }

    // One value of the list reply changed; the whole reply reads or fails.
    void patchedReplyReadsOrFails_data()
    {
        // The order of the columns must match the order in which the two lambdas below stream
        // their values. A value is JSON text, so a JSON string needs its own quotes, and <absent>
        // stands for taking the key out.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<QString>("field"); // key in fields(); empty when the reading fails
        QTest::addColumn<QString>("expected");

        // The key serves twice: "client_name" gives the pointer /transactions/0/client_name and is
        // also the key looked up in fields(). Value and expected text are read as UTF-8 because
        // they may hold Arabic, while keys are plain Latin.
        const auto tx = [](const char *name, const char *key, const char *value, ReadOutcome o,
                           const char *expected = "") {
            QTest::newRow(name) << u"/transactions/0/"_s + QString::fromLatin1(key)
                                << QString::fromUtf8(value) << o << QString::fromLatin1(key)
                                << QString::fromUtf8(expected);
        };
        // The same for the first line of the transaction. The pointer goes through items/0, but
        // the lookup key stays plain, since fields() puts the line's values beside those of the
        // transaction.
        const auto item = [](const char *name, const char *key, const char *value, ReadOutcome o,
                             const char *expected = "") {
            QTest::newRow(name) << u"/transactions/0/items/0/"_s + QString::fromLatin1(key)
                                << QString::fromUtf8(value) << o << QString::fromLatin1(key)
                                << QString::fromUtf8(expected);
        };
        using enum ReadOutcome;
        tx("as given", "transaction_id", "17", Value, "17");
        tx("id text", "transaction_id", R"("17")", Value, "17");
        // Integers are accepted as a number or as text, but a real is refused even when it is
        // whole, so 17.0 fails where 17 and "17" pass.
        tx("id real", "transaction_id", "17.0", Format);
        tx("id absent", "transaction_id", "<absent>", Format);
        tx("seq absent", "transaction_seq", "<absent>", Format);
        tx("seq null", "transaction_seq", "null", Format);
        // Amounts are compared by value, not by spelling: "12.50" is read as 12.5, and the whole
        // number 12 in the next row as 12.0.
        tx("price text with zeros", "transaction_price", R"("12.50")", Value, "12.5");
        tx("price whole number", "transaction_price", "12", Value, "12.0");
        tx("price null", "transaction_price", "null", Format);
        tx("price word", "transaction_price", R"("abc")", Format);
        tx("cash absent", "transaction_cashAmount", "<absent>", Format);
        tx("bank boolean", "transaction_bankAmount", "true", Format);
        // A missing or null client name falls back to the cash customer's name, while an empty one
        // is kept as received. The client id further down has no such fallback and stays unset.
        tx("client name absent", "client_name", "<absent>", Value, "نقدي");
        tx("client name null", "client_name", "null", Value, "نقدي");
        tx("client name empty", "client_name", R"("")", Value, "");
        // Text fields do not convert: a number where text is expected is a Type failure, whereas
        // an unreadable or missing required number is a Format failure. The client id and the
        // creator are text fields too, although they hold digits.
        tx("client name number", "client_name", "5", Type);
        tx("client id text", "transaction_clientId", R"("5")", Value, "5");
        tx("client id number", "transaction_clientId", "5", Type);
        tx("client id absent", "transaction_clientId", "<absent>", Value, "none");
        tx("comment number", "transaction_comment", "3", Type);
        tx("comment null", "transaction_comment", "null", Value, "none");
        // Empty and unset further info must stay distinct, because typeAR() gives a sale a
        // different label for each.
        tx("more info empty", "transaction_moreInfo", R"("")", Value, "");
        tx("type list", "transaction_type", "[]", Type);
        tx("creator number", "transaction_createdBy", "3", Type);
        tx("date kept as received", "transaction_dateCreated", R"("2025-03-01 18:00:00")", Value,
           "2025-03-01 18:00:00");
        tx("items absent", "items", "<absent>", Value, "0");
        tx("items null", "items", "null", Value, "0");
        tx("items empty", "items", "[]", Value, "0");
        // A list written as text is refused when reading, although toJson() sends the lines in
        // just that form. The two directions do not share a format.
        tx("items text", "items", R"("[]")", Type);
        tx("items element not an object", "items", "[1]", Type);
        item("line as given", "item_totalPrice", "15", Value, "15.0");
        // The line's id is stricter than the transaction's: the text "4" fails here, while
        // transaction_id takes "17". It may also be null or absent.
        item("line id text", "item_id", R"("4")", Type);
        // The expected text is left empty for the id rows, so they check that the reply reads and
        // holds one transaction, not what the id became.
        item("line id integer", "item_id", "4", Value);
        item("line id null", "item_id", "null", Value);
        item("line id absent", "item_id", "<absent>", Value);
        item("line price text", "item_price", R"("7.5")", Value, "7.5");
        // Cost, like quantity and product id, is required when reading a line. When writing, cost
        // and product id may be unset; see the row "line totals computed anew".
        item("line cost absent", "item_cost", "<absent>", Format);
        item("line quantity real", "item_quantity", "2.0", Format);
        item("line quantity text", "item_quantity", R"("2")", Value, "2");
        item("line product id absent", "item_productId", "<absent>", Format);
        item("line name number", "product_name", "3", Type);
        item("line category null", "product_category", "null", Value, "none");
    }
    void patchedReplyReadsOrFails()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // sampleReply is parsed afresh for each row, so a patch cannot reach the next one.
        const Json reply = patched(parsed(sampleReply), pointer, value);
        switch (outcome) {
        case ReadOutcome::Value: {
            const TransactionsModel model = TransactionsModel::fromJson(reply);
            // The list is an optional and must be checked before the next line dereferences it.
            QVERIFY(model.transactions);
            QCOMPARE(model.transactions->size(), 1);
            // An empty expected text has two meanings. If the patched value was itself the empty
            // JSON string, as in "client name empty", the field must be empty; otherwise, as in
            // "line id integer", there is nothing to compare.
            if (!expected.isEmpty() || value == uR"("")"_s)
                QCOMPARE(fields(model.transactions->first()).value(field), expected);
            break;
        }
        case ReadOutcome::Format:
            // The two failure kinds are checked by separate exception types, so a change that
            // turns a Format failure into a Type failure is noticed, unless one type derives from
            // the other.
            QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, TransactionsModel::fromJson(reply));
            break;
        case ReadOutcome::Type:
            QVERIFY_THROWS_EXCEPTION(JsonRules::TypeError, TransactionsModel::fromJson(reply));
            break;
        }
    }

    void readsEveryField()
    {
        // The transaction is copied out, since the model it belongs to is a temporary that is gone
        // at the end of this statement.
        const Transactions t = TransactionsModel::fromJson(parsed(sampleReply)).transactions->first();
        // Both ways of being unset are covered: transaction_dateModified is null in the reply and
        // transaction_moreInfo is not there at all, and each gives "none". The comment is empty
        // text and stays so.
        const QMap<QString, QString> expected {
            {u"transaction_id"_s, u"17"_s},
            {u"transaction_seq"_s, u"4"_s},
            {u"items"_s, u"1"_s},
            {u"transaction_price"_s, u"15.0"_s},
            {u"transaction_cashAmount"_s, u"10.0"_s},
            {u"transaction_bankAmount"_s, u"5.0"_s},
            {u"transaction_createdBy"_s, u"3"_s},
            {u"transaction_dateCreated"_s, u"2025-03-01 18:00:00"_s},
            {u"transaction_dateModified"_s, u"none"_s},
            {u"transaction_type"_s, u"sale"_s},
            {u"transaction_comment"_s, QString()},
            {u"transaction_moreInfo"_s, u"none"_s},
            {u"transaction_clientId"_s, u"0"_s},
            {u"client_name"_s, u"سعيد"_s},
            {u"item_productId"_s, u"3"_s},
            {u"product_name"_s, u"قلم"_s},
            {u"product_category"_s, u"أدوات"_s},
            {u"item_price"_s, u"7.5"_s},
            {u"item_cost"_s, u"5.0"_s},
            {u"item_quantity"_s, u"2"_s},
            {u"item_totalPrice"_s, u"15.0"_s},
        };
        // Comparing whole maps means that a key added to fields() also needs an entry in expected,
        // or this test fails.
        QCOMPARE(fields(t), expected);
    }

    void listReplyReadsOrFails_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<int>("count"); // -1: no list
        // An absent key and a null both mean no list, which is not the same as the empty list two
        // rows down.
        QTest::newRow("no transactions key") << uR"({"success":true})"_s << ReadOutcome::Value << -1;
        QTest::newRow("null transactions") << uR"({"transactions":null})"_s << ReadOutcome::Value << -1;
        QTest::newRow("empty list") << uR"({"transactions":[]})"_s << ReadOutcome::Value << 0;
        // The success flag does not decide whether the rest is read; looking at it is left to the
        // caller. It must still be a boolean, as the row "success text" shows.
        QTest::newRow("success false still reads")
            << uR"({"success":false,"message":"x","transactions":[]})"_s << ReadOutcome::Value << 0;
        // For failing rows the count is a filler, as the test returns before fetching a list to
        // compare.
        QTest::newRow("success text") << uR"({"success":"yes"})"_s << ReadOutcome::Type << 0;
        QTest::newRow("message number") << uR"({"message":5})"_s << ReadOutcome::Type << 0;
        QTest::newRow("transactions object") << uR"({"transactions":{}})"_s << ReadOutcome::Type << 0;
        QTest::newRow("reply not an object") << u"[]"_s << ReadOutcome::Type << 0;
    }
    void listReplyReadsOrFails()
    {
        QFETCH(QString, json);
        QFETCH(ReadOutcome, outcome);
        QFETCH(int, count);
        if (outcome == ReadOutcome::Type) {
            QVERIFY_THROWS_EXCEPTION(JsonRules::TypeError, TransactionsModel::fromJson(parsed(json)));
            return;
        }
        const TransactionsModel model = TransactionsModel::fromJson(parsed(json));
        // The cast gives both branches the type int, the same as count, and -1 cannot be mistaken
        // for a list size.
        QCOMPARE(model.transactions ? int(model.transactions->size()) : -1, count);
    }

    // The body's text: head holds every key before "transaction_items", items the text under it.
    void createBodyCarriesHeadAndItems_data()
    {
        QTest::addColumn<Transactions>("transaction");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("items");

        // Amounts in the head are sent as text with two decimals, so 35 becomes "35.00", while the
        // numbers of a line stay JSON numbers. Keys without a value differ too: the comment is
        // sent as null, but the creation date and further info are left out.
        QTest::newRow("till sale")
            << tillSale()
            << uR"({"transaction_price":"35.00","transaction_bankAmount":"0.00","transaction_cashAmount":"35.00",)"
               uR"("transaction_comment":null,"transaction_clientId":"0","transaction_type":"sale",)"
               uR"("transaction_createdBy":"9",)"_s
            << uR"([{"item_cost":5.0,"item_price":7.5,"item_quantity":2,"item_productId":3,"item_totalPrice":15.0}])"_s;

        Transactions dated = tillSale();
        dated.items.clear();
        dated.transactionPrice = 12.5;
        // 0.125 is exact in binary and lies halfway between two cents. The body must say "0.13":
        // halves round away from zero, where rounding to the even digit would give "0.12".
        dated.transactionCashAmount = 0.125;
        dated.transactionDateCreated = u"2025-03-01 18:00:00"_s;
        dated.transactionMoreInfo = u"USD"_s;
        dated.transactionComment = u"بدون"_s;
        // An unset type is sent as JSON null, but the unset client id in the next line as the text
        // "null". The expected head keeps that difference.
        dated.transactionType.reset();
        dated.transactionClientId.reset();
        dated.transactionCreatedBy = u"77"_s; // the signed-in user is sent instead
        QTest::newRow("optional keys in place")
            << dated
            << uR"({"transaction_dateCreated":"2025-03-01 18:00:00","transaction_price":"12.50",)"
               uR"("transaction_bankAmount":"0.00","transaction_cashAmount":"0.13",)"
               uR"("transaction_comment":"بدون","transaction_moreInfo":"USD",)"
               uR"("transaction_clientId":"null","transaction_type":null,"transaction_createdBy":"9",)"_s
            << u"[]"_s;

        Transactions lines = tillSale();
        // 0.1 x 3 gives 0.30000000000000004 in double arithmetic. The expected body holds that
        // very number, so line totals are sent without rounding, unlike the amounts in the head.
        TransactionItem noCost = line(0.1, 3);
        // Cost and product id are the two line fields that may be missing when writing; both go
        // out as null.
        noCost.itemCost.reset();
        noCost.itemProductId.reset();
        lines.items = {line(250, 1), noCost};
        QTest::newRow("line totals computed anew")
            << lines
            << uR"({"transaction_price":"35.00","transaction_bankAmount":"0.00","transaction_cashAmount":"35.00",)"
               uR"("transaction_comment":null,"transaction_clientId":"0","transaction_type":"sale",)"
               uR"("transaction_createdBy":"9",)"_s
            << uR"([{"item_cost":5.0,"item_price":250.0,"item_quantity":1,"item_productId":3,)"
               uR"("item_totalPrice":250.0},{"item_cost":null,"item_price":0.1,"item_quantity":3,)"
               uR"("item_productId":null,"item_totalPrice":0.30000000000000004}])"_s;
    }
    void createBodyCarriesHeadAndItems()
    {
        QFETCH(Transactions, transaction);
        QFETCH(QString, head);
        QFETCH(QString, items);
        const Json body = transaction.toJson();
        // The lines are compared first in their plain form, which makes a difference easier to
        // read than in the escaped text below.
        QCOMPARE(JsonRules::toQString(body["transaction_items"].get<std::string>()), items);
        // Dumping the text as a JSON string adds the quotes and escapes, so the rows can state the
        // lines unescaped.
        const QString itemsAsText = JsonRules::toQString(Json(items.toStdString()).dump());
        // The comparison is made on text, not on parsed objects, so the order of the keys counts
        // as well. head ends with a comma and the closing brace follows the lines, hence
        // transaction_items must be the last key.
        QCOMPARE(dumped(body), head + u"\"transaction_items\":"_s + itemsAsText + u"}"_s);
    }

    // The lines travel as one escaped text, not as a nested list.
    void createBodyNestsLinesAsText()
    {
        const QString body = dumped(tillSale().toJson());
        // The escapes are written out by hand here, which checks the form without the help of
        // dump() that the test above uses.
        QVERIFY(body.contains(u"\"transaction_items\":\"[{\\\"item_cost\\\":5.0,"_s));
    }

    void createBodyRefusesIncompleteRecords_data()
    {
        QTest::addColumn<Transactions>("transaction");
        QTest::addColumn<int>("user"); // 1 signed in, 0 nobody, -1 no source wired
        // t is set back to a full sale before each change, so every row lacks exactly one thing.
        // The row keeps its own copy, which makes reusing the variable possible.
        Transactions t = tillSale();
        t.transactionPrice.reset();
        QTest::newRow("no price") << t << 1;
        t = tillSale();
        t.transactionBankAmount.reset();
        QTest::newRow("no bank amount") << t << 1;
        t = tillSale();
        t.transactionCashAmount.reset();
        QTest::newRow("no cash amount") << t << 1;
        // The sale is complete in these two rows; what is missing is the user id that toJson() has
        // to add.
        QTest::newRow("nobody signed in") << tillSale() << 0;
        QTest::newRow("no user source") << tillSale() << -1;
        t = tillSale();
        t.items.first().itemPrice.reset();
        QTest::newRow("line without price") << t << 1;
        t = tillSale();
        t.items.first().itemQuantity.reset();
        QTest::newRow("line without quantity") << t << 1;
    }
    void createBodyRefusesIncompleteRecords()
    {
        QFETCH(Transactions, transaction);
        QFETCH(int, user);
        // For user 1 the source from init() stays as it is. The changes made here last until
        // init() runs for the next row.
        if (user == 0)
            Transactions::currentUserIdSource() = [] {
                return std::optional<qint64>();
            };
        // A missing source must be reported with the same MissingFieldError as a source that finds
        // nobody.
        if (user < 0)
            Transactions::currentUserIdSource() = nullptr;
        QVERIFY_THROWS_EXCEPTION(MissingFieldError, transaction.toJson());
    }

    void createBodyRefusesNumbersJsonCannotCarry()
    {
        Transactions t = tillSale();
        // NaN is a value, so the check for missing fields lets it through. JSON has no number for
        // it, and the refusal is therefore a FormatError instead of a MissingFieldError.
        t.items.first().itemPrice = std::nan("");
        QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, t.toJson());
    }

    void typeAR_data()
    {
        QTest::addColumn<QString>("type"); // "none": unset
        QTest::addColumn<QString>("moreInfo");
        QTest::addColumn<QString>("label");
        // What makes a sale foreign is that further info is set, not what it says: the empty text
        // in the next row gives the same label. Other types ignore it, as "expense" and "sale
        // return" show.
        QTest::newRow("foreign sale") << u"sale"_s << u"USD"_s << u"مبيعات أجنبية"_s;
        QTest::newRow("sale with empty further info") << u"sale"_s << u""_s << u"مبيعات أجنبية"_s;
        QTest::newRow("sale") << u"sale"_s << u"none"_s << u"مبيعات"_s;
        QTest::newRow("expense") << u"expense"_s << u"x"_s << u"مصروفات"_s;
        QTest::newRow("deposit") << u"deposit"_s << u"none"_s << u"إيداع"_s;
        QTest::newRow("cashout") << u"cashout"_s << u"none"_s << u"سحب"_s;
        QTest::newRow("sale return") << u"sale_return"_s << u"x"_s << u"مرتجع مبيعات"_s;
        QTest::newRow("inventory return") << u"inventory_return"_s << u"none"_s << u"مرتجع مشتريات"_s;
        QTest::newRow("inventory") << u"inventory"_s << u"none"_s << u"مشتريات"_s;
        // Types are matched with regard to case, so "Sale" is not a sale. Unknown and unset types
        // both end in the same label as "inventory".
        QTest::newRow("other text") << u"Sale"_s << u"x"_s << u"مشتريات"_s;
        QTest::newRow("unset") << u"none"_s << u"x"_s << u"مشتريات"_s;
    }
    void typeAR()
    {
        QFETCH(QString, type);
        QFETCH(QString, moreInfo);
        QFETCH(QString, label);
        Transactions t;
        // "none" marks an unset field because an empty text is a real value here, with a label of
        // its own.
        if (type != u"none"_s)
            t.transactionType = type;
        if (moreInfo != u"none"_s)
            t.transactionMoreInfo = moreInfo;
        QCOMPARE(t.typeAR(), label);
    }

    void statusAr_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<QString>("label");
        QTest::newRow("paid exactly") << 100.0 << 60.0 << 40.0 << u"مكتملة"_s;
        QTest::newRow("a cent short") << 100.0 << 60.0 << 39.99 << u"غير مكتملة"_s;
        QTest::newRow("overpaid") << 10.0 << 20.0 << 0.0 << u"مكتملة"_s;
        // 0.1 + 0.2 gives slightly more than 0.3 in binary, so testing for equality would call
        // this sale unpaid.
        QTest::newRow("sum not exact in binary") << 0.3 << 0.1 << 0.2 << u"مكتملة"_s;
        // Here 0.7 + 0.1 gives 0.7999999999999999, slightly less than 0.8. A plain "paid >= price"
        // would fail, so the comparison needs some leeway, yet less than the cent missing in "a
        // cent short".
        QTest::newRow("sum just below in binary") << 0.8 << 0.7 << 0.1 << u"مكتملة"_s;
        QTest::newRow("cents of a large sum") << 1234567.89 << 1234567.0 << 0.89 << u"مكتملة"_s;
        QTest::newRow("nothing paid") << 5.0 << 0.0 << 0.0 << u"غير مكتملة"_s;
        // A NaN on either side must end as incomplete. Any ordering comparison with NaN is false,
        // so a condition turned around, such as "not less than the price", would give the wrong
        // label.
        QTest::newRow("cash not a number") << 5.0 << std::nan("") << 10.0 << u"غير مكتملة"_s;
        QTest::newRow("price not a number") << std::nan("") << 5.0 << 0.0 << u"غير مكتملة"_s;
    }
    void statusAr()
    {
        QFETCH(double, price);
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(QString, label);
        Transactions t;
        t.transactionPrice = price;
        t.transactionCashAmount = cash;
        t.transactionBankAmount = bank;
        QCOMPARE(t.statusAr(), label);
        // An amount that is not set is an error and does not count as zero. This is checked after
        // the label in each row.
        t.transactionBankAmount.reset();
        QVERIFY_THROWS_EXCEPTION(MissingFieldError, t.statusAr());
    }

    void createdByName_data()
    {
        QTest::addColumn<QString>("creator"); // "none": unset
        QTest::addColumn<bool>("listLoaded");
        QTest::addColumn<QString>("name"); // empty: no such element
        // Id 3 stands twice in the list set up in the test, and the earlier entry supplies the
        // name.
        QTest::newRow("first match by id text") << u"3"_s << true << u"سامي"_s;
        // A user who is found but has no name is shown by the id, while a user who is not found is
        // an error.
        QTest::newRow("user without a name") << u"5"_s << true << u"5"_s;
        // Ids are compared as text: the entry 3 becomes "3", which differs from "03".
        QTest::newRow("leading zero matches nobody") << u"03"_s << true << QString();
        QTest::newRow("unknown id") << u"4"_s << true << QString();
        QTest::newRow("no creator") << u"none"_s << true << QString();
        QTest::newRow("no list loaded") << u"3"_s << false << QString();
    }
    void createdByName()
    {
        QFETCH(QString, creator);
        QFETCH(bool, listLoaded);
        QFETCH(QString, name);
        // The flag is captured by value because the static source keeps the lambda after this
        // function has returned.
        Transactions::usersSource() = [listLoaded]() -> std::optional<QList<Transactions::UserEntry>> {
            if (!listLoaded)
                return std::nullopt;
            return QList<Transactions::UserEntry> {{3, u"سامي"_s}, {5, std::nullopt}, {3, u"ثانٍ"_s}};
        };
        Transactions t;
        if (creator != u"none"_s)
            t.transactionCreatedBy = creator;
        if (name.isEmpty())
            QVERIFY_THROWS_EXCEPTION(NoSuchElementError, t.createdByName());
        else
            QCOMPARE(t.createdByName(), name);
    }

    void operationTypeTexts()
    {
        // These texts are what transaction_type holds and what typeAR() compares with. Note the
        // underscore in sale_return, where the enumerator is saleReturn.
        QCOMPARE(operationTypeText(OperationType::sale), u"sale"_s);
        QCOMPARE(operationTypeText(OperationType::inventory), u"inventory"_s);
        QCOMPARE(operationTypeText(OperationType::saleReturn), u"sale_return"_s);
        QCOMPARE(operationTypeText(OperationType::inventoryReturn), u"inventory_return"_s);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTransactionsModel)
#include "transactions_model_test.moc"
