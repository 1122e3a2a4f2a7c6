/*
 * Checks the transaction, report and treasury calls by table: the request each one sends, and the
 * outcome that a scripted reply ends in. The class here only fills the rows; ServiceCasesTest
 * supplies the tests that run them, taking each row from the single column "c". Since
 * createTransaction() writes the id of the signed-in user into its body, setUpRow() signs a
 * cashier in and tearDownRow() signs out again. Rows that need another user, or none, change that
 * global inside their own call.
 */
#include "services/apis/reports_api.h"
#include "services/apis/transaction_api.h"
#include "services/apis/treasury_api.h"
#include "src/app_globals.h"
#include "tests/support/service_cases.h"

#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// A cash sale as the till builds it.
Transactions sale()
{
    // The numbers agree with each other: 2 cups at 7.5 make 15, which is also the price and the
    // cash amount. Rows that need a faulty sale start from this one and spoil a field.
    TransactionItem line;
    line.itemProductId = 11;
    line.productName = u"كوب"_s;
    line.itemPrice = 7.5;
    line.itemCost = 5;
    line.itemQuantity = 2;
    line.itemTotalPrice = 7.5; // stale: the body carries price x quantity
    Transactions t;
    t.items = {line};
    t.transactionPrice = 15;
    t.transactionBankAmount = 0;
    t.transactionCashAmount = 15;
    t.transactionType = u"sale"_s;
    t.transactionComment = u"بيع نقدي"_s;
    t.transactionClientId = u"0"_s;
    // Neither this name nor the product name appears in the expected body; client and product are
    // sent by their ids.
    t.clientName = u"نقدي"_s;
    return t;
}

// With no zone given the time is local, so the expected dates hold wherever the tests run,
// provided the service takes the date without converting it.
QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestCashierApis : public ServiceCasesTest
{
    Q_OBJECT

    void setUpRow() override
    {
        // The id 4 comes back in the expected bodies as transaction_createdBy "4".
        Users cashier;
        cashier.userId = 4;
        cashier.userName = u"سارة"_s;
        AppGlobals::currentUser = cashier;
    }
    void tearDownRow() override { AppGlobals::currentUser.reset(); }

private slots:
    void eachCallSendsItsRequest_data();
    void eachReplyEndsInItsOutcome_data();
};

void TestCashierApis::eachCallSendsItsRequest_data()
{
    // A case lists the call, method, path, content type, form fields and exact body, in that
    // order. Rows that state the exact body put std::nullopt in place of the fields.
    QTest::addColumn<SentCase>("c");
    const QString base = u"/backend/public/"_s;
    const QByteArray formType = "application/x-www-form-urlencoded";

    QTest::newRow("fetchTransactions") << SentCase {[] { return TransactionsApi().fetchTransactions(); },
                                                    "GET",
                                                    base + u"cashier/show_transactions.php"_s,
                                                    std::nullopt,
                                                    std::nullopt,
                                                    QByteArray()};
    // The items travel as a JSON text inside the JSON body, hence the escaped quotes. Outside them
    // amounts are texts with two decimals, so 15 becomes "15.00"; inside they stay numbers. The
    // line total is 7.5 x 2 = 15.0, not the stale 7.5 from sale().
    QTest::newRow("createTransaction") << SentCase {
        [] { return TransactionsApi().createTransaction(sale()); },
        "POST",
        base + u"cashier/create_transaction.php"_s,
        QByteArray("text/plain; charset=utf-8"),
        std::nullopt,
        utf8(u8R"({"transaction_price":"15.00","transaction_bankAmount":"0.00",)"
             u8R"("transaction_cashAmount":"15.00","transaction_comment":"بيع نقدي",)"
             u8R"("transaction_clientId":"0","transaction_type":"sale","transaction_createdBy":"4",)"
             u8R"("transaction_items":"[{\"item_cost\":5.0,\"item_price\":7.5,\"item_quantity\":2,)"
             u8R"(\"item_productId\":11,\"item_totalPrice\":15.0}]"})")};
    QTest::newRow("createTransaction with date and further information") << SentCase {
        [] {
            // An unset comment is sent as null, while an unset date or further information is left
            // out, as the row above shows; an empty further information still goes out as "".
            // Without lines the items are "[]". The price of 12.5 beside 15 in cash goes out as it
            // is, so the sums are not compared before sending.
            Transactions t = sale();
            t.items.clear();
            t.transactionComment.reset();
            t.transactionPrice = 12.5;
            t.transactionDateCreated = u"2025-03-01 18:00:00"_s;
            t.transactionMoreInfo = u""_s;
            return TransactionsApi().createTransaction(t);
        },
        "POST",
        base + u"cashier/create_transaction.php"_s,
        QByteArray("text/plain; charset=utf-8"),
        std::nullopt,
        R"({"transaction_dateCreated":"2025-03-01 18:00:00","transaction_price":"12.50",)"
        R"("transaction_bankAmount":"0.00","transaction_cashAmount":"15.00","transaction_comment":null,)"
        R"("transaction_moreInfo":"","transaction_clientId":"0","transaction_type":"sale",)"
        R"("transaction_createdBy":"4","transaction_items":"[]"})"};
    // Whole amounts keep one decimal here, "0.0" and "150.0", unlike the two decimals in the body
    // of createTransaction().
    QTest::newRow("alterTransaction pay 0 and 150")
        << SentCase {[] { return TransactionsApi().alterTransaction(u"pay"_s, u"5"_s, u"17"_s, 0, 150); },
                     "POST", base + u"cashier/alter_transaction.php"_s, formType,
                     Form {{u"action"_s, u"pay"_s},
                           {u"bank_amount"_s, u"0.0"_s},
                           {u"cash_amount"_s, u"150.0"_s},
                           {u"transaction_id"_s, u"17"_s},
                           {u"client_id"_s, u"5"_s}}};
    // The sum 0.1 + 0.2 is not exactly 0.3 as a double, so the long text shows that amounts are
    // sent in full and not rounded. Giving the exact body also fixes the order of the fields.
    QTest::newRow("alterTransaction delete, fractional amounts") << SentCase {
        [] { return TransactionsApi().alterTransaction(u"delete"_s, u"0"_s, u"18"_s, 12.5, 0.1 + 0.2); },
        "POST",
        base + u"cashier/alter_transaction.php"_s,
        formType,
        std::nullopt,
        "action=delete&bank_amount=12.5&cash_amount=0.30000000000000004&transaction_id=18&client_id=0"};
    QTest::newRow("fetchReports sends the date part of each bound") << SentCase {
        [] { return ReportsApi().fetchReports(local(2025, 3, 1, 18, 0), local(2025, 3, 31, 9, 30)); }, "POST",
        base + u"reports/show_reports.php"_s, formType,
        Form {{u"start_date"_s, u"2025-03-01"_s}, {u"end_date"_s, u"2025-03-31"_s}}};
    QTest::newRow("fetchReports keeps each bound's own zone")
        << SentCase {[] {
                         // Either conversion would shift a day: the end is 21:15 on 31 March in
                         // UTC, and the start is 02:30 on 1 March at three hours ahead. Each bound
                         // must keep the date it shows in its own zone.
                         const QDateTime start(QDate(2025, 2, 28), QTime(23, 30), QTimeZone::utc());
                         const QDateTime end(QDate(2025, 4, 1), QTime(0, 15), QTimeZone(3 * 3600));
                         return ReportsApi().fetchReports(start, end);
                     },
                     "POST", base + u"reports/show_reports.php"_s, formType,
                     Form {{u"start_date"_s, u"2025-02-28"_s}, {u"end_date"_s, u"2025-04-01"_s}}};
    QTest::newRow("fetchTreasury") << SentCase {[] { return TreasuryApi().fetchTreasury(); },
                                                "GET",
                                                base + u"treasury/show_treasury.php"_s,
                                                std::nullopt,
                                                std::nullopt,
                                                QByteArray()};
}

void TestCashierApis::eachReplyEndsInItsOutcome_data()
{
    QTest::addColumn<OutcomeCase>("c");
    using R = ScriptedReply;
    // These calls are only stored here. Each runs within its row, after setUpRow() has signed the
    // cashier in.
    const ServiceCall list = [] {
        return TransactionsApi().fetchTransactions();
    };
    const ServiceCall create = [] {
        return TransactionsApi().createTransaction(sale());
    };
    const ServiceCall alter = [] {
        return TransactionsApi().alterTransaction(u"pay"_s, u"5"_s, u"17"_s, 0, 150);
    };
    const ServiceCall reports = [] {
        return ReportsApi().fetchReports(local(2025, 3, 1, 18, 0), local(2025, 3, 31, 9, 30));
    };
    const ServiceCall treasury = [] {
        return TreasuryApi().fetchTreasury();
    };
    const QByteArray created = R"({"success":true,"message":"تم","transaction_id":41,"transaction_seq":7,)"
                               R"("date_created":"2025-03-01 18:00:00"})";

    // This row and the next mark the border: the same JSON is decoded with status 299 and refused
    // with 300, where the failure text is just "error".
    QTest::newRow("list: 300 gives error") << exactFailure(list, R::json(okJson, 300), u"error"_s);
    QTest::newRow("list: 299 is decoded")
        << decoded(list, R::json(okJson, 299), Json::parse(okJson.toStdString()));
    QTest::newRow("list: a comment holding error is a reply")
        << decoded(list, R::json(R"({"transactions":[{"transaction_comment":"error in count"}]})"),
                   Json {{"transactions", Json::array({{{"transaction_comment", "error in count"}}})}});
    QTest::newRow("list: not JSON") << describedFailure(list, R::typed(200, "text/html", htmlPage),
                                                        u"parse"_s);
    // With the server down no reply can arrive, so the empty R() only fills the place.
    QTest::newRow("list: network down") << describedFailure(list, R()).down();

    QTest::newRow("create: reply decoded")
        << decoded(create, R::json(R"({"success":true,"transaction_id":41,"transaction_seq":7})"),
                   Json {{"success", true}, {"transaction_id", 41}, {"transaction_seq", 7}});
    // The body claims success, yet the status of 500 decides.
    QTest::newRow("create: 500 gives error") << exactFailure(create, R::json(created, 500), u"error"_s);
    QTest::newRow("create: network down") << describedFailure(create, R()).down();
    QTest::newRow("create: no signed-in user, nothing sent")
        << describedFailure(
               [] {
                   // Done inside the call because setUpRow() has already signed the cashier in by
                   // then.
                   AppGlobals::currentUser.reset();
                   return TransactionsApi().createTransaction(sale());
               },
               R(), u"signed-in user"_s)
               .notSent();
    QTest::newRow("create: signed-in user without an id, nothing sent")
        << describedFailure(
               [] {
                   // Reaching through currentUser needs a user to be set, which setUpRow()
                   // ensures.
                   AppGlobals::currentUser->userId.reset();
                   return TransactionsApi().createTransaction(sale());
               },
               R(), u"signed-in user"_s)
               .notSent();
    // The failure has to name the missing field, so that the cause can be told from its text.
    QTest::newRow("create: no cash amount, nothing sent")
        << describedFailure(
               [] {
                   Transactions t = sale();
                   t.transactionCashAmount.reset();
                   return TransactionsApi().createTransaction(t);
               },
               R(), u"transaction_cashAmount"_s)
               .notSent();
    QTest::newRow("create: a line without quantity, nothing sent")
        << describedFailure(
               [] {
                   Transactions t = sale();
                   t.items[0].itemQuantity.reset();
                   return TransactionsApi().createTransaction(t);
               },
               R())
               .notSent();

    QTest::newRow("alter: 300 gives error") << exactFailure(alter, R::json(okJson, 300), u"error"_s);
    // A refusal by the server is still a reply: with a good status it is decoded, and success is
    // left for the caller to read.
    QTest::newRow("alter: success false is a reply") << decoded(
        alter, R::json(R"({"success":false,"message":"no"})"), Json {{"success", false}, {"message", "no"}});
    QTest::newRow("alter: empty reply") << describedFailure(alter, R::json(""), u"parse"_s);
    QTest::newRow("alter: network down") << describedFailure(alter, R()).down();

    QTest::newRow("reports: 300 gives error") << exactFailure(reports, R::json(okJson, 300), u"error"_s);
    QTest::newRow("reports: 200 decoded")
        << decoded(reports, R::json(R"({"success":true,"totals":{"total_sales":"12"}})"),
                   Json {{"success", true}, {"totals", {{"total_sales", "12"}}}});
    QTest::newRow("reports: network down") << describedFailure(reports, R()).down();
    // A default-constructed QDateTime is invalid and has no date to send, so the call must fail
    // before a request is made, even though the other bound is good.
    QTest::newRow("reports: invalid bound, nothing sent")
        << describedFailure([] { return ReportsApi().fetchReports(QDateTime(), local(2025, 3, 31, 9, 30)); },
                            R(), u"date"_s)
               .notSent();

    QTest::newRow("treasury: 300 gives error") << exactFailure(treasury, R::json(okJson, 300), u"error"_s);
    // The balance stays the text "0" as received; decoding does not turn it into a number.
    QTest::newRow("treasury: 299 decoded")
        << decoded(treasury, R::json(R"({"treasury":[],"balance":"0"})", 299),
                   Json {{"treasury", Json::array()}, {"balance", "0"}});
    QTest::newRow("treasury: html") << describedFailure(treasury, R::typed(200, "text/html", htmlPage),
                                                        u"parse"_s);
    QTest::newRow("treasury: network down") << describedFailure(treasury, R()).down();
}

QTEST_GUILESS_MAIN(TestCashierApis)
#include "cashier_apis_test.moc"
