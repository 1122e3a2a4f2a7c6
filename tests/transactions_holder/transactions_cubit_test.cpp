/*
 * Drives TransactionsCubit through its date range, tab, search, fetch and change calls, and checks
 * the ids it keeps, the texts it shows and the exact sequence of states it emits. Most tests place
 * records in the global AppGlobals::transactionsModel or let a fetch fill it, fix the clock
 * through AppClock, and then act on a fresh holder. Requests go to a FakeBackend with scripted
 * replies, or in the last test to a running BackendProcess with demo data. The list, current user,
 * clock and base URL are process-wide, so they have to be set before the holder uses them and
 * cleared between tests. The filtered rows and search matches are pointers into the global list,
 * which ties their validity to that list.
 */
#include "blocs/date_range.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "models/app_clock.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/wait_task.h"

#include <QScopeGuard>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns a state into text by visiting the variant with one overload per state, so a new state that
// no overload accepts stops the build. Success and failure carry their message in the text, which
// lets one list comparison check both the order of states and their wording.
QString stateName(const TransactionsCubit::State &state)
{
    struct Namer
    {
        QString operator()(const TransactionsInitial &) const { return u"initial"_s; }
        QString operator()(const TransactionsLoading &) const { return u"loading"_s; }
        QString operator()(const TransactionsLoaded &) const { return u"loaded"_s; }
        QString operator()(const TransactionsSuccess &s) const { return u"success: "_s + s.message; }
        QString operator()(const TransactionsFailure &f) const { return u"failure: "_s + f.message; }
    };
    return std::visit(Namer {}, state);
}

// Every state a holder emits, by name.
struct Recorder
{
    // Listens from construction on, so tests build it after the setup whose states should not
    // count. The connection ends with the cubit, not with the recorder, and the lambda holds this:
    // the recorder must stay at its address for as long as the cubit may emit.
    explicit Recorder(TransactionsCubit &cubit)
    {
        QObject::connect(&cubit, &StateHolder::changed, &cubit,
                         [this, &cubit] { states << stateName(cubit.state()); });
    }
    // Grows with each emission. Tests with several steps clear it before a step so that the
    // comparison covers that step alone.
    QStringList states;
};

// Builds the signed-in user that the holder's permission check sees. The type matters as well as
// the keys: in the rows below an owner without keys may change transactions, while an admin
// without keys may not.
Users user(const QString &type, const QStringList &keys = {})
{
    Users u;
    u.userId = 1;
    u.userName = u"مستخدم"_s;
    u.userType = type;
    u.userPermissions = keys;
    return u;
}

// By default gives a record paid in full: 100 of 100 in cash, nothing by bank. An empty date
// leaves transactionDateCreated unset instead of storing an empty text, which is how the undated
// records are made.
Transactions tx(qint64 id, const QString &type, const QString &date, double price = 100, double paid = 100)
{
    Transactions t;
    t.transactionId = id;
    t.transactionSeq = id;
    t.transactionType = type;
    if (!date.isEmpty())
        t.transactionDateCreated = date;
    t.transactionPrice = price;
    t.transactionCashAmount = paid;
    t.transactionBankAmount = 0;
    t.transactionClientId = u"0"_s;
    t.clientName = u"نقدي"_s;
    return t;
}

// Replaces the whole global list. Call it before the holder filters or searches, because rows
// taken from the earlier list would point at records that are gone.
void setList(QList<Transactions> list)
{
    AppGlobals::transactionsModel = TransactionsModel {std::move(list)};
}

// Keeps the order of the rows, so the comparisons check order as well as membership. A record
// without an id shows up as -1 and fails the comparison instead of being dropped unnoticed.
QList<qint64> ids(const QList<const Transactions *> &list)
{
    QList<qint64> out;
    for (const Transactions *t : list)
        out << t->transactionId.value_or(-1);
    return out;
}

// Copies the row pointers into a plain list and hands them to the overload above, so both kinds of
// result are compared in the same way.
QList<qint64> ids(const TransactionRows &rows)
{
    return ids(QList<const Transactions *>(rows.begin(), rows.end()));
}

// Reads the text as local time, so the clock-change rows depend on the time zone the process runs
// in. Text in another shape, a date without a time for example, gives an invalid QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
}

// Needs a list to be present, from setList() or a successful fetch, since both optionals are
// dereferenced unchecked. The reference is into the global model and must not be kept across a
// fetch.
const QList<Transactions> &all()
{
    return *AppGlobals::transactionsModel->transactions;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestTransactionsCubit : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a failed QCOMPARE has left the test early,
    // so no row inherits the list, user, clock or server address of the one before. The token
    // source is not reset here; tests that replace it restore it themselves.
    void cleanup()
    {
        AppClock::setNowForTesting({});
        AppGlobals::transactionsModel.reset();
        AppGlobals::currentUser.reset();
        RequestFrame::setBaseUrlForTesting({});
    }

    // The presets on a fixed clock, in a zone whose clocks move on 30 March and 26 October 2025.
    void presetsGiveTheirRange_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("count");
        // A moment in the middle of the day, so the expected midnights and 23:59:59 ends show that
        // the time of day is dropped from both sides of a range.
        const QString mid = u"2025-03-11 15:20:00"_s;
        QTest::newRow("today") << mid << u"Today"_s << u"2025-03-11 00:00:00"_s << u"2025-03-11 23:59:59"_s
                               << u"1 يوم محدد"_s;
        QTest::newRow("yesterday") << mid << u"Yesterday"_s << u"2025-03-10 00:00:00"_s
                                   << u"2025-03-10 23:59:59"_s << u"1 يوم محدد"_s;
        // Today counts as one of the seven: 11 March less 6 days is 5 March, and 5 to 11 March are
        // seven dates.
        QTest::newRow("last 7") << mid << u"Last 7 Days"_s << u"2025-03-05 00:00:00"_s
                                << u"2025-03-11 23:59:59"_s << u"7 يوم محدد"_s;
        // Crosses a February of 28 days: 10 to 28 February are 19 dates, and 11 more in March make
        // 30.
        QTest::newRow("last 30") << mid << u"Last 30 Days"_s << u"2025-02-10 00:00:00"_s
                                 << u"2025-03-11 23:59:59"_s << u"30 يوم محدد"_s;
        // The range runs to the last day of the month, past the current moment, so the count is 31
        // and not the 11 days gone by.
        QTest::newRow("this month") << mid << u"This Month"_s << u"2025-03-01 00:00:00"_s
                                    << u"2025-03-31 23:59:59"_s << u"31 يوم محدد"_s;
        // The month before January lies in the previous year, so stepping back has to change the
        // year too: January 2025 gives December 2024.
        QTest::newRow("last month in january")
            << u"2025-01-15 10:00:00"_s << u"Last Month"_s << u"2024-12-01 00:00:00"_s
            << u"2024-12-31 23:59:59"_s << u"31 يوم محدد"_s;
        QTest::newRow("february of a leap year")
            << u"2024-02-10 10:00:00"_s << u"This Month"_s << u"2024-02-01 00:00:00"_s
            << u"2024-02-29 23:59:59"_s << u"29 يوم محدد"_s;
        // Like the month, the year is taken whole, up to 31 December, although the clock stands in
        // March.
        QTest::newRow("this year") << mid << u"This Year"_s << u"2025-01-01 00:00:00"_s
                                   << u"2025-12-31 23:59:59"_s << u"365 يوم محدد"_s;
        // Across the spring change: still seven dates, from midnight.
        QTest::newRow("last 7 over a clock change")
            << u"2025-04-02 09:00:00"_s << u"Last 7 Days"_s << u"2025-03-27 00:00:00"_s
            << u"2025-04-02 23:59:59"_s << u"7 يوم محدد"_s;
        // 23:30 on the autumn change's long day: 24 hours earlier is the same date.
        QTest::newRow("yesterday on the long day")
            << u"2025-10-26 23:30:00"_s << u"Yesterday"_s << u"2025-10-25 00:00:00"_s
            << u"2025-10-25 23:59:59"_s << u"1 يوم محدد"_s;
        // With the 25-hour day in it, this month lasts 31 * 24 + 1 = 745 hours less a second.
        // Rounding hours up to days would give 32, so the count has to come from the dates.
        QTest::newRow("october has 31 days")
            << u"2025-10-20 12:00:00"_s << u"This Month"_s << u"2025-10-01 00:00:00"_s
            << u"2025-10-31 23:59:59"_s << u"31 يوم محدد"_s;
    }

    // Takes the expected times as text and parses them with at(), the same way as the clock. The
    // day count is worked out from the range just returned, so the start and end are compared
    // first to show which of the two went wrong.
    void presetsGiveTheirRange()
    {
        QFETCH(QString, now);
        QFETCH(QString, key);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, count);
        const auto range = DatePresets::range(key, at(now));
        // range() returns an empty optional for a key without a preset. QVERIFY leaves the test
        // here, before the dereferences below.
        QVERIFY(range);
        QCOMPARE(range->start, at(start));
        QCOMPARE(range->end, at(end));
        QCOMPARE(DatePresets::dayCountText(range->start, range->end), count);
    }

    void rangeTextsAndDayCounts()
    {
        // "Custom" has no range of its own, so the result is empty and a caller has to check it
        // before use.
        QVERIFY(!DatePresets::range(u"Custom"_s, at(u"2025-03-11 10:00:00"_s)));
        QCOMPARE(DatePresets::formatRange(at(u"2025-03-05 00:00:00"_s), at(u"2025-03-11 23:59:59"_s)),
                 u"05/03/2025 - 11/03/2025"_s);
        // One missing end is enough to get the prompt to choose a range in place of a half-filled
        // text.
        QCOMPARE(DatePresets::formatRange({}, at(u"2025-03-11 23:59:59"_s)), u"اختر نطاق تاريخ"_s);
        QCOMPARE(DatePresets::dayCountText({}, {}), u"اختر نطاق تاريخ للمتابعة"_s);
        // A start one day after the end is treated like a missing range: the same prompt comes
        // back, not a zero or negative count.
        QCOMPARE(DatePresets::dayCountText(at(u"2025-03-12 00:00:00"_s), at(u"2025-03-11 00:00:00"_s)),
                 u"اختر نطاق تاريخ للمتابعة"_s);
    }

    // A new holder's range is one moment: "اليوم"; a single other day shows its date.
    void dateLabelNamesTheRange_data()
    {
        QTest::addColumn<QString>("preset"); // none: the new holder's own range
        QTest::addColumn<QString>("label");
        QTest::newRow("new holder") << QString() << u"اليوم"_s;
        QTest::newRow("today") << u"Today"_s << u"اليوم"_s;
        QTest::newRow("yesterday") << u"Yesterday"_s << u"2025-03-10"_s;
        // The two spaces before the second date belong to the expected label; the comparison is
        // exact.
        QTest::newRow("last 7 days") << u"Last 7 Days"_s << u"من 2025-03-05 إلى  2025-03-11"_s;
    }
    // The clock is fixed before the holder is built, so that its starting range and the later
    // label are judged against the same day, 11 March 2025. A row with a preset then replaces the
    // range, and filterByDate() writes the label that is compared.
    void dateLabelNamesTheRange()
    {
        QFETCH(QString, preset);
        QFETCH(QString, label);
        AppClock::setNowForTesting(at(u"2025-03-11 15:20:00"_s));
        TransactionsCubit cubit;
        QCOMPARE(cubit.dateRange.start, cubit.dateRange.end);
        if (!preset.isEmpty())
            cubit.dateRange = *DatePresets::range(preset, AppClock::now());
        cubit.filterByDate();
        QCOMPARE(cubit.dateLabelController.text(), label);
    }

    // Each row names a range and a tab, and the ids that should remain of the twelve records built
    // in the test. Ids 10, 11 and 12 appear in no row: one has no date, one has its date in
    // another format, and one lies a second before 1 March.
    void filtersPickTheirTransactions_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QList<qint64>>("kept");
        const QString first = u"2025-03-01 00:00:00"_s, last = u"2025-03-31 23:59:59"_s;
        // Record 2 is dated exactly at the end of the range and stays in; record 3, one second
        // later at midnight, falls out.
        QTest::newRow("one day") << u"2025-03-10 00:00:00"_s << u"2025-03-10 23:59:59"_s << u"الكل"_s
                                 << QList<qint64> {1, 2};
        // The end is midnight at the start of 10 March, yet records from 09:00 and 23:59:59 that
        // day are kept, so the end counts as a whole day. Record 5 has a date without a time and
        // still matches the first day.
        QTest::newRow("ten days, both ends in") << u"2025-03-01 00:00:00"_s << u"2025-03-10 00:00:00"_s
                                                << u"الكل"_s << QList<qint64> {1, 2, 5, 9};
        QTest::newRow("start after end")
            << u"2025-03-11 00:00:00"_s << u"2025-03-10 00:00:00"_s << u"الكل"_s << QList<qint64> {};
        // Record 9 has the type "gift", which belongs to none of the named tabs; this tab is where
        // it still shows.
        QTest::newRow("every type, undated never")
            << first << last << u"الكل"_s << QList<qint64> {1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("sales with and without more info")
            << first << last << u"مبيعات"_s << QList<qint64> {1, 7};
        QTest::newRow("both returns") << first << last << u"مرتجعات"_s << QList<qint64> {3, 4};
        QTest::newRow("purchases") << first << last << u"مشتريات"_s << QList<qint64> {2};
        QTest::newRow("expenses") << first << last << u"مصروفات"_s << QList<qint64> {5};
        QTest::newRow("deposits") << first << last << u"إيداع"_s << QList<qint64> {6};
        QTest::newRow("cash-outs") << first << last << u"سحب"_s << QList<qint64> {8};
    }

    void filtersPickTheirTransactions()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, tab);
        QFETCH(QList<qint64>, kept);
        // Has transactionMoreInfo assigned where the other records leave it untouched. It must
        // still be listed among the sales, next to record 1.
        Transactions foreign = tx(7, u"sale"_s, u"2025-03-20 10:00:00"_s);
        foreign.transactionMoreInfo = QString();
        setList({tx(1, u"sale"_s, u"2025-03-10 09:00:00"_s), tx(2, u"inventory"_s, u"2025-03-10 23:59:59"_s),
                 tx(3, u"sale_return"_s, u"2025-03-11 00:00:00"_s),
                 tx(4, u"inventory_return"_s, u"2025-03-12 08:00:00"_s), tx(5, u"expense"_s, u"2025-03-01"_s),
                 tx(6, u"deposit"_s, u"2025-03-15 12:00:00"_s), foreign,
                 tx(8, u"cashout"_s, u"2025-03-31 23:00:00"_s), tx(9, u"gift"_s, u"2025-03-05 10:00:00"_s),
                 tx(10, u"sale"_s, QString()), tx(11, u"sale"_s, u"10/03/2025"_s),
                 tx(12, u"sale"_s, u"2025-02-28 23:59:59"_s)});
        TransactionsCubit cubit;
        Recorder recorder(cubit);
        // Assigning the range does not need a filterByDate() here: switchTab() applies the range
        // and the tab together, and emits one state for both.
        cubit.dateRange = {at(start), at(end)};
        cubit.switchTab(tab);
        QCOMPARE(ids(cubit.filteredTransactions()), kept);
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        // The same records as in the list, not copies.
        for (const Transactions *t : cubit.filteredTransactions())
            QVERIFY(t >= all().constData() && t < all().constData() + all().size());
    }

    // Changes the range and the tab in turn to show that neither call resets the other's choice.
    // The wider range brings in sale 3 but not expense 2, as the sales tab still holds; the
    // expenses tab then finds record 2 within that same wider range.
    void tabAndRangeKeepEachOther()
    {
        setList({tx(1, u"sale"_s, u"2025-03-10 09:00:00"_s), tx(2, u"expense"_s, u"2025-03-10 10:00:00"_s),
                 tx(3, u"sale"_s, u"2025-03-12 09:00:00"_s)});
        TransactionsCubit cubit;
        cubit.dateRange = {at(u"2025-03-10 00:00:00"_s), at(u"2025-03-10 23:59:59"_s)};
        cubit.switchTab(u"مبيعات"_s);
        QCOMPARE(ids(cubit.filteredTransactions()), (QList<qint64> {1}));
        cubit.dateRange = {at(u"2025-03-01 00:00:00"_s), at(u"2025-03-31 00:00:00"_s)};
        cubit.filterByDate();
        QCOMPARE(cubit.selectedTab, u"مبيعات"_s);
        QCOMPARE(ids(cubit.filteredTransactions()), (QList<qint64> {1, 3}));
        cubit.switchTab(u"مصروفات"_s);
        QCOMPARE(cubit.dateRange.start, at(u"2025-03-01 00:00:00"_s));
        QCOMPARE(ids(cubit.filteredTransactions()), (QList<qint64> {2}));
    }

    // The search looks at names, comments, product names and categories, case-folded on both sides,
    // over the whole list whatever the range and tab.
    void searchLooksEverywhereCaseFolded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("found");
        QTest::addColumn<bool>("searching");
        // The blanks around the text are trimmed before matching. Record 3 has no date and is a
        // purchase, so finding it also shows that range and tab play no part.
        QTest::newRow("client name, any case") << u"  SAMIR "_s << QList<qint64> {1, 3} << true;
        QTest::newRow("comment") << u"urgent"_s << QList<qint64> {2} << true;
        QTest::newRow("category only") << u"مشروبات"_s << QList<qint64> {3} << true;
        QTest::newRow("product name") << u"Tea"_s << QList<qint64> {2, 3} << true;
        // A search without matches is still a search: displayed() must be empty and must not fall
        // back to the filtered list.
        QTest::newRow("nothing matches") << u"zzz"_s << QList<qint64> {} << true;
        // Blank text does not start a search, so displayed() goes on showing the filtered rows,
        // though the text change still emits one state.
        QTest::newRow("blanks leave the search") << u"   "_s << QList<qint64> {} << false;
    }

    void searchLooksEverywhereCaseFolded()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, found);
        QFETCH(bool, searching);
        Transactions a = tx(1, u"sale"_s, u"2025-03-10 09:00:00"_s);
        a.clientName = u"Samir Adel"_s;
        Transactions b = tx(2, u"expense"_s, u"2024-01-01 09:00:00"_s);
        b.transactionComment = u"URGENT delivery"_s;
        TransactionItem tea;
        tea.productName = u"green tea"_s;
        b.items = {tea};
        Transactions c = tx(3, u"inventory"_s, QString());
        c.clientName = u"samir"_s;
        TransactionItem drink;
        drink.productName = u"ICED TEA"_s;
        drink.productCategory = u"مشروبات"_s;
        // The first item has none of its fields filled in. The search must get past it and still
        // find the second item's name and category.
        c.items = {TransactionItem(), drink};
        setList({a, b, c, tx(4, u"sale"_s, u"2025-03-10 09:00:00"_s)});
        TransactionsCubit cubit;
        // Chosen before the search so that the matches among expenses and purchases prove the tab
        // is ignored. It also comes before the recorder, which keeps its state out of the count.
        cubit.switchTab(u"مبيعات"_s);
        Recorder recorder(cubit);
        // Setting the text is all it takes: the holder follows its search field and the results
        // are ready when this call returns.
        cubit.searchController.setText(text);
        QCOMPARE(cubit.isSearching(), searching);
        QCOMPARE(ids(cubit.searchResults()), found);
        QCOMPARE(ids(cubit.displayed()), searching ? found : ids(cubit.filteredTransactions()));
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        // Leaving the search has to clear the field as well, otherwise the text shown would no
        // longer agree with the list shown.
        cubit.leaveSearch();
        QVERIFY(!cubit.isSearching());
        QVERIFY(cubit.searchController.text().isEmpty());
    }

    // An active search follows the list: a fetch runs it again on the new list (new figures, a
    // deleted transaction gone, a new one found), a new range too, each with its one state; a failed
    // fetch keeps the matches it had.
    void searchFollowsTheList()
    {
        // Builds one sale as JSON, dated on the day the clock is set to. QString::arg fills the
        // lowest-numbered marker left, so the calls must keep the order id, name, cash; the id
        // fills both %1 markers.
        const auto entry = [](int id, const QString &name, int cash) {
            return uR"({"transaction_id":%1,"transaction_seq":%1,"transaction_type":"sale","transaction_price":100,
                "transaction_cashAmount":%3,"transaction_bankAmount":0,"client_name":"%2",
                "transaction_dateCreated":"2025-03-11 10:00:00","items":[]})"_s.arg(id)
                .arg(name)
                .arg(cash)
                .toUtf8();
        };
        const auto list = [](const QByteArrayList &entries) {
            return R"({"success":true,"message":"ok","transactions":[)" + entries.join(',') + "]}";
        };
        // The handler captures reply and status by reference and reads them at each request, so
        // assigning to them changes what the next fetch gets. Both are declared before the fake
        // server and therefore outlive it.
        QByteArray reply
            = list({entry(1, u"Samir Adel"_s, 100), entry(2, u"samir"_s, 40), entry(3, u"Mona"_s, 0)});
        int status = 200;
        FakeBackend fake;
        fake.setHandler([&](const RecordedRequest &) { return ScriptedReply::json(reply, status); });
        RequestFrame::setBaseUrlForTesting(fake.url());
        // Supplies a fixed token, so the requests need no sign-in.
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        // A scope guard, because a failed QCOMPARE returns from the middle of the test and the
        // replaced token source would otherwise stay for the tests after it.
        auto restore = qScopeGuard([] { RequestFrame::setTokenSourceForTesting({}); });
        AppClock::setNowForTesting(at(u"2025-03-11 12:00:00"_s));
        TransactionsCubit cubit;
        waitTask(cubit.fetchTransactions());
        cubit.searchController.setText(u"SAMIR"_s);
        QCOMPARE(ids(cubit.searchResults()), (QList<qint64> {1, 2}));

        // Paid in full, the first deleted, a new match added.
        reply = list({entry(2, u"samir"_s, 100), entry(3, u"Mona"_s, 0), entry(4, u"Samira"_s, 10)});
        Recorder recorder(cubit);
        waitTask(cubit.fetchTransactions());
        // The fetch refreshes both the filtered rows and the matches, yet listeners must be told
        // once, not once for each.
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QVERIFY(cubit.isSearching());
        QCOMPARE(ids(cubit.displayed()), (QList<qint64> {2, 4}));
        // Record 2 had 40 paid in the first reply and 100 in the second, so reading 100 shows that
        // the match points at the new record.
        QCOMPARE(cubit.searchResults().first()->transactionCashAmount, std::optional<double>(100));
        for (const Transactions *t : cubit.searchResults())
            QVERIFY(t >= all().constData() && t < all().constData() + all().size());

        // A new range: the same matches, one state.
        recorder.states.clear();
        cubit.dateRange = *DatePresets::range(u"Last 7 Days"_s, AppClock::now());
        cubit.filterByDate();
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QCOMPARE(ids(cubit.searchResults()), (QList<qint64> {2, 4}));

        // A failed fetch keeps them.
        status = 500;
        // The server now answers 500. The matches must outlast the failure, which works because
        // the list they point into is left in place.
        recorder.states.clear();
        waitTask(cubit.fetchTransactions());
        QCOMPARE(recorder.states, QStringList {u"failure: error"_s});
        QVERIFY(cubit.isSearching());
        QCOMPARE(ids(cubit.searchResults()), (QList<qint64> {2, 4}));
    }

    // Replies of a fake server: every outcome of a fetch and of a change.
    void eachReplyEndsInItsOutcome_data()
    {
        // The first column picks the call: true runs fetchTransactions(), false runs
        // alterTransaction(). A status of 0 means that the connection is dropped, and the body is
        // then unused.
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("throws");
        // Mixes numbers with numbers written as text, such as the sequence "9" and the cash amount
        // "4"; the fetch has to accept both forms.
        const QByteArray list = R"({"success":true,"message":"ok","transactions":[{"transaction_id":5,
            "transaction_seq":"9","transaction_price":10,"transaction_cashAmount":"4","transaction_bankAmount":0,
            "transaction_dateCreated":"2025-03-11 10:00:00","transaction_type":"sale","items":[{"item_id":1,
            "item_productId":3,"item_price":2.5,"item_cost":1,"item_quantity":4,"item_totalPrice":10}]}]})";
        QTest::newRow("fetch: list") << true << list << 200 << QStringList {u"initial"_s} << false;
        // A reply without the success field is taken as a success; a refusal needs success to be
        // false.
        QTest::newRow("fetch: no success is a list")
            << true << QByteArray(R"({"transactions":[]})") << 200 << QStringList {u"initial"_s} << false;
        QTest::newRow("fetch: refused") << true << QByteArray(R"({"success":false,"message":"ممنوع"})") << 200
                                        << QStringList {u"failure: ممنوع"_s} << false;
        QTest::newRow("fetch: status")
            << true << QByteArray("{}") << 500 << QStringList {u"failure: error"_s} << false;
        // A dropped connection is a failure of the request, with its description.
        QTest::newRow("fetch: dropped")
            << true << QByteArray() << 0 << QStringList {u"failure: error Connection closed"_s} << false;
        // An id written as 1.0 makes the list unreadable. This is the one row where the call
        // throws as well as emitting a failure, so a caller has to expect both.
        QTest::newRow("fetch: unreadable list")
            << true << QByteArray(R"({"success":true,"transactions":[{"transaction_id":1.0}]})") << 200
            << QStringList {u"failure: تعذّرت قراءة قائمة المعاملات، حاول مجدداً"_s} << true;
        // A change ends in the loaded state whatever its outcome, so a listener sees loading, then
        // the result, then loaded, in the failing rows too.
        QTest::newRow("change: done") << false << QByteArray(R"({"success":true,"message":"تم"})") << 200
                                      << QStringList {u"loading"_s, u"success: تم"_s, u"loaded"_s} << false;
        QTest::newRow("change: no success is success")
            << false << QByteArray(R"({"message":"حسناً"})") << 200
            << QStringList {u"loading"_s, u"success: حسناً"_s, u"loaded"_s} << false;
        QTest::newRow("change: refused")
            << false << QByteArray(R"({"success":false,"message":"لا"})") << 200
            << QStringList {u"loading"_s, u"failure: لا"_s, u"loaded"_s} << false;
        QTest::newRow("change: status")
            << false << QByteArray("{}") << 502
            << QStringList {u"loading"_s, u"failure: error"_s, u"loaded"_s} << false;
        QTest::newRow("change: dropped")
            << false << QByteArray() << 0
            << QStringList {u"loading"_s, u"failure: error Connection closed"_s, u"loaded"_s} << false;
    }

    void eachReplyEndsInItsOutcome()
    {
        QFETCH(bool, fetch);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, states);
        QFETCH(bool, throws);
        FakeBackend fake;
        fake.setDefaultReply(status == 0 ? ScriptedReply::drop() : ScriptedReply::json(body, status));
        RequestFrame::setBaseUrlForTesting(fake.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        auto restore = qScopeGuard([] { RequestFrame::setTokenSourceForTesting({}); });
        AppGlobals::currentUser = user(u"owner"_s);
        setList({tx(1, u"sale"_s, u"2025-03-11 09:00:00"_s)});
        AppClock::setNowForTesting(at(u"2025-03-11 12:00:00"_s));
        TransactionsCubit cubit;
        // Puts the held record, dated the same day as the clock, into the filtered list first.
        // Without it the later check that a failed fetch empties that list would pass for nothing.
        cubit.filterByDate();
        Recorder recorder(cubit);
        bool threw = false;
        // An exception from the call comes out of waitTask(). It is caught here so that the states
        // emitted before it can still be compared.
        try {
            if (fetch)
                waitTask(cubit.fetchTransactions());
            else
                waitTask(cubit.alterTransaction(u"pay"_s, u"0"_s, u"1"_s));
        } catch (const std::exception &) {
            threw = true;
        }
        QCOMPARE(recorder.states, states);
        QCOMPARE(threw, throws);
        // A fetch that worked leaves all its records in the filtered list, as they are dated on
        // the clock's day; the reply without records gives 0 on both sides.
        if (fetch && states == QStringList {u"initial"_s}) {
            QCOMPARE(cubit.filteredTransactions().size(), all().size());
        } else if (fetch) {
            // A failed fetch empties the filtered list and keeps the list held before.
            QVERIFY(cubit.filteredTransactions().isEmpty());
            QCOMPARE(ids({&all().first()}), QList<qint64> {1});
        }
    }

    // What a change sends: the fields' amounts for a payment, none for a deletion; one press,
    // one request; without "transactions_edit" nothing at all.
    void changeSendsItsFieldsOnce_data()
    {
        // An empty form means that no request may reach the server; the test derives its
        // expectations about flight, request count and fields from that.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("states");
        const QStringList done {u"loading"_s, u"success: تم"_s, u"loaded"_s};
        // The fields hold " 50 " and "1.2.3": the first is trimmed and sent as 50.0, while the
        // second is not a number and is sent as 0.0.
        QTest::newRow("pay") << u"pay"_s << u"employee"_s
                             << QStringList {u"transactions"_s, u"transactions_edit"_s}
                             << u"action=pay&bank_amount=0.0&cash_amount=50.0&transaction_id=7&client_id=12"_s
                             << done;
        // The same amounts are typed here, but a deletion sends 0.0 for both.
        QTest::newRow("delete sends no amounts")
            << u"delete"_s << u"owner"_s << QStringList {}
            << u"action=delete&bank_amount=0.0&cash_amount=0.0&transaction_id=7&client_id=12"_s << done;
        // A refusal by the holder itself passes through the same three states as one from the
        // server.
        QTest::newRow("no edit key") << u"pay"_s << u"employee"_s << QStringList {u"transactions"_s}
                                     << QString()
                                     << QStringList {u"loading"_s,
                                                     u"failure: ليس لديك صلاحية تعديل المعاملات"_s,
                                                     u"loaded"_s};
        QTest::newRow("admin without the key")
            << u"delete"_s << u"admin"_s << QStringList {} << QString()
            << QStringList {u"loading"_s, u"failure: ليس لديك صلاحية تعديل المعاملات"_s, u"loaded"_s};
    }

    void changeSendsItsFieldsOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, userType);
        QFETCH(QStringList, keys);
        QFETCH(QString, form);
        QFETCH(QStringList, states);
        FakeBackend fake;
        fake.setDefaultReply(ScriptedReply::json(R"({"success":true,"message":"تم"})"));
        RequestFrame::setBaseUrlForTesting(fake.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        auto restore = qScopeGuard([] { RequestFrame::setTokenSourceForTesting({}); });
        AppGlobals::currentUser = user(userType, keys);
        TransactionsCubit cubit;
        cubit.cashController.setText(u" 50 "_s);
        cubit.bankController.setText(u"1.2.3"_s);
        Recorder recorder(cubit);
        // The task is kept and not awaited at once, so that the change is still under way for the
        // second press. A refused change has already ended when the call returns, which is why
        // changeInFlight() is false for it.
        auto first = cubit.alterTransaction(action, u"12"_s, u"7"_s);
        QCOMPARE(cubit.changeInFlight(), !form.isEmpty());
        // A second press while the first is in flight makes no second change.
        if (!form.isEmpty())
            waitTask(cubit.alterTransaction(action, u"12"_s, u"7"_s));
        // The second press returned without adding a state, so the list compared next must be that
        // of the first change alone.
        waitTask(std::move(first));
        QCOMPARE(recorder.states, states);
        QVERIFY(!cubit.changeInFlight());
        QCOMPARE(fake.requests().size(), form.isEmpty() ? 0 : 1);
        if (!form.isEmpty())
            QCOMPARE(QString::fromUtf8(fake.requests().first().body), form);
        // A payment made is not offered again; a deletion and a refusal leave the fields alone.
        const bool paid = action == u"pay"_s && !form.isEmpty();
        // Amounts that were paid are cleared so they cannot be sent again by mistake. In the other
        // rows the text stays exactly as typed, blanks included.
        QCOMPARE(cubit.cashController.text(), paid ? QString() : u" 50 "_s);
        QCOMPARE(cubit.bankController.text(), paid ? QString() : u"1.2.3"_s);
    }

    // Against the demo shop: the list, a further payment on a debt, a deletion, and the server's own
    // refusal for a user without the edit key.
    void demoShopPaymentDeletionAndRefusal()
    {
        // Runs one story in order against a live server: find a debt, pay it off, be refused as
        // staff, then delete it as owner. Each step relies on what the one before stored. The
        // clock is not fixed here, as the demo records are compared with the current date.
        BackendProcess backend;
        QVERIFY(backend.start(true));
        QVERIFY(backend.signIn(u"owner@demo.shop"_s, u"demo-shop-2025"_s));
        // The holder checks this user's permissions locally, while the server judges the signed-in
        // account, so both have to be switched together at each change of user.
        AppGlobals::currentUser = user(u"owner"_s);
        TransactionsCubit cubit;
        Recorder recorder(cubit);
        waitTask(cubit.fetchTransactions());
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QVERIFY(all().size() > 100);

        // The first filtering keeps what is dated today.
        const QString today = AppClock::now().date().toString(u"yyyy-MM-dd"_s);
        // The expected ids are worked out from the raw date text, without the holder's filter, so
        // the two ways of finding today's records check each other.
        QList<qint64> dated;
        for (const Transactions &t : all())
            if (t.transactionDateCreated.value_or(QString()).startsWith(today))
                dated << *t.transactionId;
        QCOMPARE(ids(cubit.filteredTransactions()), dated);
        QCOMPARE(cubit.dateLabelController.text(), u"اليوم"_s);

        // A month back, sales only: every one of them.
        cubit.dateRange = *DatePresets::range(u"Last 30 Days"_s, AppClock::now());
        cubit.switchTab(u"مبيعات"_s);
        // Points into the global list and is good only until the next fetch. The id and the amount
        // owed are therefore copied out before the payment.
        const Transactions *debt = nullptr;
        for (const Transactions *t : cubit.filteredTransactions()) {
            QCOMPARE(t->transactionType, u"sale"_s);
            if (!debt
                && !Transactions::isPaidInFull(*t->transactionCashAmount, *t->transactionBankAmount,
                                               *t->transactionPrice))
                debt = t;
        }
        QVERIFY(debt);
        const qint64 debtId = *debt->transactionId;
        const double owed
            = *debt->transactionPrice - *debt->transactionCashAmount - *debt->transactionBankAmount;

        // Pay the rest of it, in cash and by bank.
        const double byBank = std::floor(owed / 2);
        // Splits the debt into a whole part by bank and the remainder in cash: 75.50 owed gives
        // floor(37.75) = 37 by bank and 38.50 in cash.
        cubit.bankController.setText(QString::number(byBank));
        cubit.cashController.setText(QString::number(owed - byBank, 'f', 2));
        recorder.states.clear();
        waitTask(cubit.alterTransaction(u"pay"_s, debt->transactionClientId.value_or(u"0"_s),
                                        QString::number(debtId)));
        QCOMPARE(recorder.states,
                 (QStringList {u"loading"_s, u"success: تم تسجيل الدفعة بنجاح"_s, u"loaded"_s}));
        QVERIFY(cubit.cashController.text().isEmpty() && cubit.bankController.text().isEmpty());
        // The payment alone does not bring the new figures; the list has to be fetched before the
        // record shows as completed. The record is then looked up by id, since the old pointer no
        // longer counts.
        waitTask(cubit.fetchTransactions());
        const TransactionRecord paid = TransactionsCubit::current(debtId);
        QVERIFY(paid);
        QCOMPARE(paid->statusAr(), u"مكتملة"_s);

        // A staff member with the list key only: the holder sends nothing, the server refuses too.
        const QString staffToken = *backend.signIn(u"cashier@demo.shop"_s, u"demo-shop-2025"_s);
        QVERIFY(!staffToken.isEmpty());
        AppGlobals::currentUser = user(u"employee"_s, {u"cashier"_s, u"transactions"_s});
        recorder.states.clear();
        waitTask(cubit.alterTransaction(u"delete"_s, u"0"_s, QString::number(debtId)));
        // Index 1 is the outcome between loading and loaded. value() gives an empty text if it is
        // absent, so the comparison fails without reading past the end.
        QCOMPARE(recorder.states.value(1), u"failure: ليس لديك صلاحية تعديل المعاملات"_s);
        // Calls the API directly, going round the holder's own check, so that the refusal seen
        // here is the server's.
        for (const QString &action : {u"pay"_s, u"delete"_s}) {
            const ServiceResult r
                = waitTask(TransactionsApi().alterTransaction(action, u"0"_s, QString::number(debtId), 0, 1));
            QVERIFY(r.successIsFalse());
        }

        // The owner deletes it: it is gone from the list.
        QVERIFY(backend.signIn(u"owner@demo.shop"_s, u"demo-shop-2025"_s));
        AppGlobals::currentUser = user(u"owner"_s);
        recorder.states.clear();
        waitTask(cubit.alterTransaction(u"delete"_s, paid->transactionClientId.value_or(u"0"_s),
                                        QString::number(debtId)));
        // Compares the nine characters of "success: " and leaves the wording of the server's
        // message open.
        QCOMPARE(recorder.states.value(1).left(9), u"success: "_s);
        waitTask(cubit.fetchTransactions());
        QVERIFY(!TransactionsCubit::current(debtId));
    }
};

// Runs the tests on a QCoreApplication, which gives the requests an event loop without needing a
// display. The .moc include below is required because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestTransactionsCubit)
#include "transactions_cubit_test.moc"
