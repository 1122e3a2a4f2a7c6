/*
 * Checks which of the product, client and transaction lists are requested again after a checkout,
 * a further payment or a deletion, once at the success moment and once at the end moment. A table
 * gives the expected request paths for each pair, and the test compares them with what a fake
 * backend recorded. Both sides are sorted, so the order of requests is not tested. Holders hang on
 * plain nested QObjects, and the lookup climbs from the context object through its parents.
 */
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/refetches.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/fake_backend.h"
#include "tests/support/wait_task.h"

#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using Refetches::Change;
using Refetches::Moment;

// QTest::addColumn and QFETCH carry row values through the metatype system, so both types must be
// declared to it.
Q_DECLARE_METATYPE(Refetches::Change)
Q_DECLARE_METATYPE(Refetches::Moment)

namespace {

const QString productsList = u"/backend/public/products/show_products.php"_s;
const QString clientsList = u"/backend/public/clients/show_clients.php"_s;
const QString transactionsList = u"/backend/public/cashier/show_transactions.php"_s;

// Repeats are kept: a list fetched twice gives its path twice, and the comparison with the
// expected paths then fails.
QStringList pathsOf(const FakeBackend &backend)
{
    QStringList paths;
    for (const RecordedRequest &r : backend.requests())
        paths.append(r.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

class RefetchesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row too, so requests recorded for one row do not count in the next.
    void init()
    {
        BackendFaults::signInOwner();
        RequestFrame::setBaseUrlForTesting(m_backend.url());
        m_backend.clearRequests();
    }

    void cleanup() { AppGlobals::forgetAccount(); }

    void listsFetchedAgain_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QStringList>("fetched");
        QTest::newRow("checkout taken") << Change::checkout << Moment::succeeded
                                        << QStringList {productsList, clientsList, transactionsList};
        QTest::newRow("checkout ended") << Change::checkout << Moment::ended << QStringList {};
        QTest::newRow("further payment taken")
            << Change::furtherPayment << Moment::succeeded << QStringList {transactionsList};
        QTest::newRow("further payment ended") << Change::furtherPayment << Moment::ended << QStringList {};
        QTest::newRow("deletion taken")
            << Change::deletion << Moment::succeeded << QStringList {transactionsList};
        // Deletion is the one change with a fetch expected at both moments: transactions on
        // success, products at the end.
        QTest::newRow("deletion ended") << Change::deletion << Moment::ended << QStringList {productsList};
    }

    // Each list the change makes stale is fetched once by the nearest holder above the context,
    // and nothing else is fetched; the wait ends with the fetches.
    void listsFetchedAgain()
    {
        QFETCH(Change, change);
        QFETCH(Moment, moment);
        QFETCH(QStringList, fetched);
        std::sort(fetched.begin(), fetched.end());
        QObject root;
        Providers::provide<ProductsCubit>(&root);
        Providers::provide<ClientsCubit>(&root);
        Providers::provide<TransactionsCubit>(&root);
        QObject page(&root);
        // The page's own transactions holder shadows the root's.
        Providers::provide<TransactionsCubit>(&page);
        QObject context(&page);
        // The paths look the same whichever transactions holder fetched, so these counters tell
        // the two holders apart.
        int rootFetched = 0, pageFetched = 0;
        connect(lookup<TransactionsCubit>(&root), &StateHolder::changed, this, [&] { ++rootFetched; });
        connect(lookup<TransactionsCubit>(&page), &StateHolder::changed, this, [&] { ++pageFetched; });

        waitTask(Refetches::after(change, moment, &context));
        QTRY_COMPARE(pathsOf(m_backend), fetched);
        // The first comparison may pass before a surplus request arrives, at once when nothing is
        // expected. The pause gives such a request time to show before the second comparison.
        QTest::qWait(100);
        QCOMPARE(pathsOf(m_backend), fetched);
        QCOMPARE(rootFetched, 0);
        // The expected count is 1 or 0: "further payment taken" names the transactions list once,
        // so the page's holder must signal exactly once.
        QCOMPARE(pageFetched, int(fetched.count(transactionsList)));
    }

    // A context without the holders: nothing is fetched.
    void noHolders()
    {
        QObject alone;
        waitTask(Refetches::after(Change::checkout, Moment::succeeded, &alone));
        QTest::qWait(100);
        QVERIFY(m_backend.requests().isEmpty());
    }

    // An unreadable list fails the wait, after every fetch has ended.
    void failureAfterAll()
    {
        // The transactions array holds the number 1 where an object belongs, while the other two
        // lists get a plain success.
        m_backend.setHandler([](const RecordedRequest &r) {
            return r.path == transactionsList ? ScriptedReply::json(R"({"success":true,"transactions":[1]})")
                                              : ScriptedReply::json(R"({"success":true,"message":"ok"})");
        });
        const auto restore = qScopeGuard([this] { m_backend.setHandler({}); });
        QObject root;
        Providers::provide<ProductsCubit>(&root);
        Providers::provide<ClientsCubit>(&root);
        Providers::provide<TransactionsCubit>(&root);
        bool threw = false;
        try {
            waitTask(Refetches::after(Change::checkout, Moment::succeeded, &root));
        } catch (const std::exception &) {
            threw = true;
        }
        QVERIFY(threw);
        // Read straight after the wait with no retry, so the products fetch must already have
        // ended when the failure comes through.
        QVERIFY(lookup<ProductsCubit>(&root)->is<ProductsInitial>());
        QVERIFY(lookup<TransactionsCubit>(&root)->is<TransactionsFailure>());
    }

private:
    FakeBackend m_backend;
};

QTEST_GUILESS_MAIN(RefetchesTest)
#include "refetches_test.moc"
