/*
 * Drives the reports and treasury holders through whole fetches and compares the states they
 * signal, the form they send and the movements they keep. Most tests script a reply on one shared
 * fake backend; the last two talk to a separate backend process instead. A recorder is attached
 * before each fetch whose states matter, because the complete sequence is compared and not just
 * the final state. The clock is pinned where a date range decides the result. The treasury model
 * is global, so init() empties it before every row.
 */
#include "blocs/reports_bloc/reports_cubit.h"
#include "blocs/treasury_bloc/treasury_cubit.h"
#include "models/app_clock.h"
#include "models/users_model.h"
#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets whole replies, including a dropped connection, stand as a column in the data tables.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// std::visit needs a matching overload for each alternative of the state, so a state type added
// without one stops the build instead of passing under a wrong name.
QString reportsState(const ReportsCubit::State &s)
{
    struct Namer
    {
        QString operator()(const ReportsInitial &) const { return u"initial"_s; }
        QString operator()(const ReportsLoading &) const { return u"loading"_s; }
        QString operator()(const ReportsLoaded &) const { return u"loaded"_s; }
        QString operator()(const ReportsFailure &) const { return u"failure"_s; }
    };
    return std::visit(Namer {}, s);
}

// Anything other than TreasuryInitial is named "failure", so a further state type would need its
// own name here to be told apart.
QString treasuryState(const TreasuryCubit::State &s)
{
    return std::holds_alternative<TreasuryInitial>(s) ? u"initial"_s : u"failure"_s;
}

using ReportsStates = StateRecorder<ReportsCubit>;
using TreasuryStates = StateRecorder<TreasuryCubit>;

// Gives 18 keys, each with the string "1"; naming a key in skip leaves that one out, so
// totals("sales_unpaid") has 17. The comma depends on what is already written and not on the
// index, so the JSON stays well formed even when the first key is skipped.
QByteArray totals(const char *skip = nullptr)
{
    static const char *keys[]
        = {"total_sales",      "total_inventory", "total_expenses",    "total_profit",
           "total_budget",     "total_cashout",   "total_salesReturn", "total_inventoryReturn",
           "count_inventory",  "count_sales",     "count_saleReturn",  "count_inventoryReturn",
           "count_expenses",   "new_clients",     "new_suppliers",     "new_products",
           "inventory_unpaid", "sales_unpaid"};
    QByteArray out = "{";
    for (const char *k : keys)
        if (!skip || qstrcmp(k, skip) != 0)
            out += (out.size() > 1 ? "," : "") + QByteArray("\"") + k + "\":\"1\"";
    return out + "}";
}

// "date|amount" per movement, "-" for a movement without a date.
QByteArray treasuryReply(const QStringList &movements)
{
    QByteArray out = R"({"success":true,"message":"","treasury":[)";
    for (qsizetype i = 0; i < movements.size(); ++i) {
        // Each entry must contain the bar, since f[1] is read without a check.
        const QStringList f = movements[i].split(u'|');
        // The fragment brings its own leading comma, so a movement without a date lacks the key
        // altogether and does not carry an empty value.
        const QString date = f[0] == u"-"_s ? QString() : uR"(,"tx_dateCreated":"%1")"_s.arg(f[0]);
        // The first arg() fills both places of %1; the second call fills %2 and %3 together, so
        // text put in for one is not searched for the other. The entry "2025-03-01|1" in first
        // place gives tx_id 1, tx_seq 1, amount and paid "1", and that date.
        out += (i ? "," : "")
            + uR"({"tx_id":%1,"tx_seq":%1,"tx_amount":"%2","tx_paid":"%2","tx_type":"deposit"%3})"_s
                  .arg(i + 1)
                  .arg(f[1], date)
                  .toUtf8();
    }
    return out + R"(],"balance":"0"})";
}

// The amounts serve as names for the movements: the scripted replies give each movement a
// different one, so a comparison shows both which were kept and in what order.
QStringList amounts(const QList<Treasury> &list)
{
    QStringList out;
    for (const Treasury &t : list)
        out << QString::number(t.txAmount);
    return out;
}

} // namespace

class TstReportsTreasury : public QObject
{
    Q_OBJECT

    FakeBackend m_fake;

    // The token source is a coroutine that answers with a fixed token, so the fetches against the
    // fake backend need no sign-in.
    void useFake()
    {
        RequestFrame::setBaseUrlForTesting(m_fake.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(u"t0k3n"_s); });
    }

private slots:
    // The default reply is set anew each time because reportsReplyGivesItsStates() replaces it
    // with the reply of its row.
    void init()
    {
        useFake();
        m_fake.clearRequests();
        m_fake.setDefaultReply(ScriptedReply::json(R"({"success":true,"message":""})"));
        AppGlobals::treasuryModel.reset();
    }
    // The pinned time is global and would otherwise carry over into the next test.
    void cleanup() { AppClock::setNowForTesting({}); }

    void reportsPeriodIsSentAsDates()
    {
        // 30 days before 15 March 2025 and the day after it.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        ReportsCubit cubit;
        m_fake.enqueue(ScriptedReply::json(R"({"success":true,"message":""})"));
        waitTask(cubit.fetchReports());
        QCOMPARE(m_fake.requests().size(), 1);
        QCOMPARE(m_fake.requests()[0].path, u"/backend/public/reports/show_reports.php"_s);
        const auto form = FakeBackend::parseForm(m_fake.requests()[0].body);
        // From 15 March, 15 days back is 28 February and 15 more is 13 February; the end date is
        // 16 March. Comparing the whole list of pairs also fixes the order of the fields and rules
        // out extra ones.
        QCOMPARE(form,
                 (QList<std::pair<QString, QString>> {{u"start_date"_s, u"2025-02-13"_s},
                                                      {u"end_date"_s, u"2025-03-16"_s}}));
    }

    void reportsReplyGivesItsStates_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("states");
        // All three sequences end in loaded. A refused or broken reply signals failure in place of
        // initial, while a reply that is accepted but cannot be read signals initial first and
        // failure after it.
        const QStringList ok {u"loading"_s, u"initial"_s, u"loaded"_s};
        const QStringList failed {u"loading"_s, u"failure"_s, u"loaded"_s};
        const QStringList unreadable {u"loading"_s, u"initial"_s, u"failure"_s, u"loaded"_s};
        QTest::newRow("read") << ScriptedReply::json("{\"success\":true,\"totals\":" + totals()
                                                     + ",\"totals_percent_change\":" + totals() + "}")
                              << ok;
        QTest::newRow("no success key counts as success") << ScriptedReply::json(R"({"monthly":[]})") << ok;
        QTest::newRow("success false, whatever the message")
            << ScriptedReply::json(R"({"success":false,"message":"تم بنجاح"})") << failed;
        QTest::newRow("status 500") << ScriptedReply::json(R"({"success":true})", 500) << failed;
        QTest::newRow("undecodable") << ScriptedReply::json("{oops") << failed;
        QTest::newRow("dropped") << ScriptedReply::drop() << failed;
        QTest::newRow("not an object") << ScriptedReply::json("[1,2]") << failed;
        // This reply has no success key either, which counts as success, so the failure comes from
        // reading the totals and follows initial.
        QTest::newRow("totals without sales_unpaid")
            << ScriptedReply::json("{\"totals\":" + totals("sales_unpaid") + "}") << unreadable;
        // total_sold is 3.0, a whole number written as a real, and that alone makes the reply
        // unreadable.
        QTest::newRow("whole count as a real") << ScriptedReply::json(
            R"({"best_products":[{"product_name":"شاي","total_sold":3.0,"total_value":"9"}]})")
                                               << unreadable;
    }

    void reportsReplyGivesItsStates()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, states);
        ReportsCubit cubit;
        ReportsStates rec(cubit, reportsState);
        // Every request gets it: the client sends a request again on a dropped connection.
        m_fake.setDefaultReply(reply);
        waitTask(cubit.fetchReports());
        QCOMPARE(rec.states, states);
    }

    void treasuryKeepsTheDaysAroundItsCreation()
    {
        // Created at 15:00 on 1 March: 1 and 2 March count (any time of day), 28 February does not.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 1), QTime(15, 0)));
        TreasuryCubit cubit;
        TreasuryStates rec(cubit, treasuryState);
        m_fake.enqueue(ScriptedReply::json(
            treasuryReply({u"2025-02-28 23:59:00|1"_s, u"2025-03-01 00:00:00|2"_s, u"2025-03-02 23:59:00|3"_s,
                           u"2025-03-01 23:59:00|4"_s, u"2025-03-03 00:00:00|5"_s})));
        waitTask(cubit.fetchTreasury());
        // A good fetch signals initial twice and no loading state.
        QCOMPARE(rec.states, (QStringList {u"initial"_s, u"initial"_s}));
        // The reply's order is kept and not sorted by date: amount 3 is from 2 March and still
        // stands before amount 4 from 1 March. The movement at midnight on 3 March is already
        // outside.
        QCOMPARE(amounts(cubit.rangeMovements), (QStringList {u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(amounts(cubit.allMovements), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        QCOMPARE(cubit.dateLabelController.text(), u"اليوم"_s);
        QVERIFY(AppGlobals::treasuryModel.has_value());
        QCOMPARE(AppGlobals::treasuryModel->treasury->size(), 5);
    }

    void treasuryFailureKeepsTheEarlierModel_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("kept");
        // A lone failure means the reply was rejected before its model was stored. Initial
        // followed by failure means the model was stored and the fetch then failed while going
        // through the movements, which is why those rows have stored set to true.
        const QStringList failed {u"failure"_s};
        const QStringList failedWhileFiltering {u"initial"_s, u"failure"_s};
        QTest::newRow("success false") << QByteArray(R"({"success":false,"message":"x","balance":0})") << 200
                                       << failed << false << QStringList();
        QTest::newRow("status 500") << treasuryReply({u"2025-03-01|1"_s}) << 500 << failed << false
                                    << QStringList();
        QTest::newRow("no balance") << QByteArray(R"({"success":true,"treasury":[]})") << 200 << failed
                                    << false << QStringList();
        QTest::newRow("movement without tx_paid")
            << QByteArray(R"({"treasury":[{"tx_id":1,"tx_seq":1,"tx_amount":"1"}],"balance":"0"})") << 200
            << failed << false << QStringList();
        // The model is stored without any list, so no movement is kept even though the reply was
        // accepted.
        QTest::newRow("no list of movements") << QByteArray(R"({"success":true,"balance":"0"})") << 200
                                              << failedWhileFiltering << true << QStringList();
        // Movements before the bad one are kept: amount 1 stays, and amount 3 is not reached
        // although its date is good.
        QTest::newRow("stops at a movement without a date")
            << treasuryReply({u"2025-03-01 10:00:00|1"_s, u"-|2"_s, u"2025-03-01 11:00:00|3"_s}) << 200
            << failedWhileFiltering << true << QStringList {u"1"_s};
        // The month and day of 2025-3-1 lack their leading zeros, which is enough to make the date
        // unreadable.
        QTest::newRow("stops at a date it cannot read")
            << treasuryReply({u"2025-03-01 10:00:00|1"_s, u"2025-3-1|2"_s}) << 200 << failedWhileFiltering
            << true << QStringList {u"1"_s};
    }

    void treasuryFailureKeepsTheEarlierModel()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, states);
        QFETCH(bool, stored);
        QFETCH(QStringList, kept);
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 1), QTime(15, 0)));
        // An earlier model stays when the new reply cannot be read.
        TreasuryModel earlier;
        // The earlier model has a list that is present but empty. The replies stored in these rows
        // have either no list or at least one movement, so the two can be told apart afterwards.
        earlier.treasury = QList<Treasury>();
        AppGlobals::treasuryModel = earlier;
        TreasuryCubit cubit;
        TreasuryStates rec(cubit, treasuryState);
        m_fake.enqueue(ScriptedReply::json(body, status));
        waitTask(cubit.fetchTreasury());
        QCOMPARE(rec.states, states);
        QVERIFY(AppGlobals::treasuryModel.has_value());
        // True only for a new model. The earlier one has a list of size 0, so both halves are
        // false; the row without a list satisfies the first half, and the row with three movements
        // the second.
        QCOMPARE(!AppGlobals::treasuryModel->treasury || AppGlobals::treasuryModel->treasury->size() > 0,
                 stored);
        QCOMPARE(amounts(cubit.rangeMovements), kept);
        // The full list stops at the same movement as the filtered one, so both are compared with
        // the same amounts.
        QCOMPARE(amounts(cubit.allMovements), kept);
        // The label is checked only where the fetch got as far as filtering.
        if (stored)
            QCOMPARE(cubit.dateLabelController.text(), u"اليوم"_s);
    }

    // Against the stand-in backend and its demo shop.
    void againstTheStandIn()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        QVERIFY(backend.signIn(QString::fromLatin1(BackendProcess::demoOwnerEmail),
                               QString::fromLatin1(BackendProcess::demoPassword)));
        ReportsCubit reports;
        ReportsStates reportStates(reports, reportsState);
        waitTask(reports.fetchReports());
        QCOMPARE(reportStates.states, (QStringList {u"loading"_s, u"initial"_s, u"loaded"_s}));

        TreasuryCubit treasury;
        TreasuryStates treasuryStates(treasury, treasuryState);
        waitTask(treasury.fetchTreasury());
        QCOMPARE(treasuryStates.states, (QStringList {u"initial"_s, u"initial"_s}));
        // The dates in the demo shop are not set by this test, so it checks relations and not
        // fixed counts: there are movements, all of the stored ones are listed, and the range
        // holds no more than the full list.
        QVERIFY(!treasury.allMovements.isEmpty());
        QCOMPARE(treasury.allMovements.size(), AppGlobals::treasuryModel->treasury->size());
        QVERIFY(treasury.rangeMovements.size() <= treasury.allMovements.size());
        // The token is static and outlives the local backend object, so it is cleared here.
        BackendProcess::token.reset();
    }

    void reportsPastTheTimeLimit()
    {
        // A shop signed up on a quick server, then every reply 7.8 s late: the holder gives up at
        // 7 s and still handles the reply when it comes.
        BackendProcess backend;
        QVERIFY(backend.start());
        Users owner;
        owner.userName = u"سها"_s;
        owner.userEmail = u"soha@shop.test"_s;
        owner.userPhone = u"0100"_s;
        owner.userPassword = u"a long pass phrase 9"_s;
        owner.userCountry = u"egypt"_s;
        const ServiceResult signUp
            = waitTask(AuthApi().createOwner(u"شارع"_s, u"متجر سها"_s, std::nullopt, owner));
        // The key is checked first because the next line reads it without a test of its own.
        QVERIFY(signUp.hasValue() && signUp.json().contains("user_token"));
        BackendProcess::token = QString::fromStdString(signUp.json()["user_token"].get<std::string>());
        // The sign-up had to come before this restart, or it would have met the 7.8 s delay as
        // well. The token it returned is used for the fetch that follows.
        backend.stop();
        QVERIFY(backend.start(false, {u"--fault-delay"_s, u"7800"_s}));

        ReportsCubit cubit;
        ReportsStates rec(cubit, reportsState);
        QElapsedTimer clock;
        clock.start();
        waitTask(cubit.fetchReports());
        const qint64 waited = clock.elapsed();
        // The upper bound lies just under the 7800 ms delay, so a pass shows that the fetch
        // returned at its limit and not because the reply had come.
        QVERIFY2(waited >= 7000 && waited < 7790, QByteArray::number(waited).constData());
        QCOMPARE(rec.states, (QStringList {u"loading"_s, u"failure"_s, u"loaded"_s}));
        // The fourth state comes from the late reply, about 0.8 s after the fetch returned. The
        // holder and the recorder must still be alive then, so both stay in scope through this
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(rec.states.size(), 4, 5000);
        QCOMPARE(rec.states.last(), u"initial"_s);
        BackendProcess::token.reset();
    }
};

QTEST_GUILESS_MAIN(TstReportsTreasury)
#include "reports_treasury_cubit_test.moc"
