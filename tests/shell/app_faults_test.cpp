// The application's own start-up work against a failing backend: the preload leaves every root
// holder in its failure state and ends, the catalogue already held stays, and the configuration
// fetch gives nothing.
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/reports_bloc/reports_cubit.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "blocs/treasury_bloc/treasury_cubit.h"
#include "services/apis/config_api.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "tests/support/backend_faults.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Both tests are data driven: Qt Test runs a body once for each row its _data slot adds, so the
// backend, the harness and the starting globals are set up afresh for each fault.
class AppFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BackendFaults::signInOwner();
        Vendors shop;
        shop.gymCurrency = u"ج.م"_s;
        AppGlobals::currentVendor = shop;
    }

    void preloadFailsEveryHolderAndKeepsTheCatalogue_data()
    {
        BackendFaults::addColumns();
        BackendFaults::addRows({.all = u"تحقق من الإنترنت"_s});
    }

    void preloadFailsEveryHolderAndKeepsTheCatalogue()
    {
        QFETCH(BackendFault, fault);
        QFETCH(QString, message);
        FaultyBackend backend(fault);
        // This one product is what the size check at the end counts, so a failed fetch that
        // emptied the held catalogue would show as 0 instead of 1.
        setCatalogue({makeProduct(1, u"قلم"_s, u"P1"_s, u"عام"_s, 5, 3, 9, 0)});
        AppGlobals::configs = ConfigsModel();
        PageHarness h;
        // Recording starts before the preload, and only a failure gets a name. Comparing with a
        // one-entry list also catches a second failure, which a look at the final state would
        // miss.
        StateRecorder<ReportsCubit> reports(lookup<ReportsCubit>(h.host()), [](const ReportsCubit::State &s) {
            return std::holds_alternative<ReportsFailure>(s) ? u"failure"_s : QString();
        });
        bool ended = false;
        try {
            // Returning true and throwing both count as an end; a false result leaves the check
            // below to fail.
            ended = waitTask(AppPresets::initData(h.host()));
        } catch (const std::exception &) {
            ended = true; // failed with the first error, once every fetch had ended
        }
        QVERIFY(ended);
        // std::get_if gives null when the cubit holds another state, so the pointer is checked
        // before its message is read.
        const auto *products = std::get_if<ProductsFailure>(&lookup<ProductsCubit>(h.host())->state());
        QVERIFY(products);
        QCOMPARE(products->message, message);
        QVERIFY(lookup<EmployeesCubit>(h.host())->is<EmployeesFailure>());
        QVERIFY(lookup<TransactionsCubit>(h.host())->is<TransactionsFailure>());
        QVERIFY(lookup<TreasuryCubit>(h.host())->is<TreasuryFailure>());
        QCOMPARE(reports.states, QStringList {u"failure"_s});
        // Polled, unlike the cubits above, because the preload does not wait for the clients
        // fetch.
        QTRY_VERIFY(lookup<ClientsCubit>(h.host())->is<ClientsFailure>());
        QCOMPARE(AppGlobals::productsModel->products->size(), 1);
    }

    void configurationFetchUnderFaultsGivesNone_data()
    {
        BackendFaults::addColumns();
        BackendFaults::addRows({});
    }

    void configurationFetchUnderFaultsGivesNone()
    {
        QFETCH(BackendFault, fault);
        FaultyBackend backend(fault, {u"/app/configs.php"_s});
        // Starts with a value, so the empty optional at the end can only come from the fetch
        // itself.
        AppGlobals::configs = ConfigsModel();
        waitTask(AppPresets::fetchConfigs());
        QVERIFY(!AppGlobals::configs.has_value());
    }
};

QTEST_MAIN(AppFaultsTest)
#include "app_faults_test.moc"
