// The till's checkout against a failing backend: each fault ends in the failure state with its
// message, and the cart and the payment fields stay as the cashier left them.
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/cashier_holder/cashier_fixture.h"
#include "tests/support/backend_faults.h"
#include "tests/support/records.h"
#include "tests/support/wait_task.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class CashierFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"tok"_s; });
        signInAs(u"owner"_s, {}, u"منى"_s, 7);
        setCatalogue({makeProduct(1, u"شاي"_s, u"tea"_s, u"مشروبات"_s, 15, 10, 20, 0)});
    }

    void checkoutFailsUnderEachFaultAndKeepsTheCart_data()
    {
        // A failure text is shown as it is (raw service texts included); "error" under status rule S1.
        BackendFaults::addColumns();
        BackendFaults::addRows({.all = u"error …"_s, .serverError = u"error"_s});
    }

    void checkoutFailsUnderEachFaultAndKeepsTheCart()
    {
        QFETCH(BackendFault, fault);
        QFETCH(QString, message);
        FaultyBackend backend(fault, {u"/cashier/create_transaction.php"_s});
        CashierCubit till;
        till.searchController.setText(u"شاي"_s);
        till.getMatch();
        till.addToCart(0);
        till.incrementCartProduct(0);
        till.cashController.setText(u"20"_s);
        till.bankController.setText(u"10"_s);
        till.commentController.setText(u"على الحساب"_s);
        StateLog log(&till);

        waitTask(till.createReceipt(false, false));

        QCOMPARE(log.states, (QStringList {u"loading"_s, u"failure"_s, u"loaded"_s}));
        QVERIFY2(BackendFaults::matches(log.messages().value(0), message),
                 qPrintable(log.messages().value(0)));
        QVERIFY(backend.faultyRequests() >= 1);
        QCOMPARE(till.cart().size(), 1);
        QCOMPARE(till.cart().first().itemQuantity.value_or(0), qint64(2));
        QCOMPARE(till.cashController.text(), u"20"_s);
        QCOMPARE(till.bankController.text(), u"10"_s);
        QCOMPARE(till.commentController.text(), u"على الحساب"_s);
    }
};

QTEST_GUILESS_MAIN(CashierFaultsTest)
#include "cashier_faults_test.moc"
