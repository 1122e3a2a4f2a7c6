/*
 * Drives the employees page and its salary dialog as a user would, with clicks and typing, against
 * a running backend process. Each test opens the shop, shows a page in a harness, waits until the
 * page's own fetch lists an employee, opens the dialog from the card or the profile and confirms.
 * The outcome is then checked on three sides: the dialog and message bar, the payslips recorded in
 * m_slips, and the transactions read back from the backend by their note. Most tests share one
 * backend, so their payments are told apart by distinct notes.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/message_bar.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "screens/employees/employees.h"
#include "services/apis/auth_api.h"
#include "services/apis/employees_api.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "services/payslip_printing.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Searches the whole widget tree and skips hidden dialogs, since a closed one may still exist as a
// child. Null means no dialog is open, which the tests also poll for to learn that a payment has
// finished.
PayDialog *payDialog(QWidget *window)
{
    for (PayDialog *d : window->findChildren<PayDialog *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The row of the demo shop's employee (not the owner) once the page's own fetch has listed it.
int employeeRow(EmployeesScreen2 *page)
{
    // The index in this list is used as the model row by the callers. The result is -1 while
    // nothing is listed yet, which is what their waits test for.
    const QList<Users> &shown = page->gridModel()->employees();
    for (int i = 0; i < shown.size(); ++i)
        if (shown.at(i).userType == u"employee"_s)
            return i;
    return -1;
}

// Returns null when no employee is listed within ten seconds or the click opens no dialog, so
// callers must verify the result before using it.
PayDialog *openPay(PageHarness &harness, EmployeesScreen2 *page)
{
    if (!QTest::qWaitFor([page] { return employeeRow(page) >= 0; }, 10000))
        return nullptr;
    // The card's buttons are areas given by the delegate, not widgets. The card's rectangle is in
    // viewport coordinates, so the click must go to the viewport and not to the view.
    const QRect card = page->grid()->visualRect(page->gridModel()->index(employeeRow(page)));
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {},
                      page->cardDelegate()->payRect(card).center());
    return payDialog(&harness);
}

// Asks the backend itself, so a match proves the payment was stored and not merely shown. The note
// must match in full. A failed request and a missing note both give nullopt.
std::optional<Transactions> paymentWithNote(const QString &note)
{
    const ServiceResult reply = waitTask(TransactionsApi().fetchTransactions());
    if (!reply.hasValue())
        return std::nullopt;
    // value_or turns a missing list into an empty one and returns it by value, so the loop keeps
    // its own list after the temporary model is gone.
    for (const Transactions &t :
         TransactionsModel::fromJson(reply.json()).transactions.value_or(QList<Transactions>()))
        if (t.transactionMoreInfo == note)
            return t;
    return std::nullopt;
}

} // namespace

// The page and its salary dialog against the demo shop of the stand-in backend.
class EmployeesPageShopTest : public QObject
{
    Q_OBJECT

    QList<SalarySlip> m_slips;
    // One demo shop for the tests that need no fault.
    BackendProcess m_shop;

    bool openSharedShop()
    {
        // The address is shared by all requests, and slowPaymentDisablesConfirm runs a backend of
        // its own, so each user of m_shop points requests back to it first.
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        return openShop(m_shop, {.employees = true});
    }

private slots:
    void initTestCase()
    {
        // Payslips are recorded, not laid out and opened.
        PayslipPrinting::printer() = [this](const SalarySlip &slip) -> QCoro::Task<std::optional<QString>> {
            // The slip arrives by reference and is copied here, so the tests can read it after the
            // payment has ended.
            m_slips.append(slip);
            co_return std::nullopt;
        };
        QVERIFY(m_shop.start(true));
    }

    // QTest calls this before each test and each data row, so the slip counts start from zero.
    void init() { m_slips.clear(); }

    // A payment from a card reaches the backend with the base salary as its price, the cash, the
    // bank and the note; the dialog closes, the page shows the server's message, the payslip is made.
    void payFromCard()
    {
        QVERIFY(openSharedShop());
        PageHarness harness;
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        PayDialog *dialog = openPay(harness, page);
        QVERIFY(dialog);
        // A copy, because the employee is still needed after the dialog has closed.
        const Users employee = dialog->employee;
        QTest::keyClicks(dialog->cashEdit(), u"500"_s);
        QTest::keyClicks(dialog->bankEdit(), u"400"_s);
        QTest::keyClicks(dialog->bonusEdit(), u"50"_s);
        QTest::keyClicks(dialog->deductionEdit(), u"20"_s);
        // The spaces around the text are deliberate: the stored note below must hold it trimmed.
        commitText(dialog->noteEdit(), u"  مرتب مارس "_s, false);
        // Read before the confirm click, so the net must already follow the typed bonus and
        // deduction.
        QVERIFY(dialog->netLabel()->text().contains(u"4530.00"_s));
        dialog->confirmButton()->click();

        // The closed dialog marks the end of the payment; the checks after it run without further
        // waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!payDialog(&harness), 10000);
        QCOMPARE(page->messageBar()->currentText(), u"تم صرف المرتب بنجاح"_s);
        QVERIFY(page->messageBar()->currentIsSuccess());
        QCOMPARE(m_slips.size(), 1);
        QCOMPARE(m_slips.at(0).employeeId, QString::number(*employee.userId));
        QCOMPARE(m_slips.at(0).bonus, 50.0);
        QCOMPARE(m_slips.at(0).deduction, 20.0);

        // The stored note joins the typed text with the amounts: a bonus of 50 becomes gift:50.0
        // and a deduction of 20 becomes cut:20.0.
        const auto payment = paymentWithNote(u"comment:مرتب مارس||gift:50.0||cut:20.0||exchange:0.0"_s);
        QVERIFY(payment);
        // The price stays the base salary although only 500 + 400 = 900 is paid out.
        QCOMPARE(payment->transactionPrice, std::optional<double>(PayDialog::salaryOf(employee)));
        QCOMPARE(payment->transactionCashAmount, std::optional<double>(500));
        QCOMPARE(payment->transactionBankAmount, std::optional<double>(400));
        QCOMPARE(payment->transactionClientId, std::optional<QString>(QString::number(*employee.userId)));
        // Without this the price comparison would also hold for a salary of zero on both sides.
        QVERIFY(PayDialog::salaryOf(employee) > 0);
    }

    // From the profile the dialog runs on the page's holder, and the page's message shows over the
    // profile.
    void payFromProfile()
    {
        QVERIFY(openSharedShop());
        PageHarness harness;
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        QVERIFY(QTest::qWaitFor([page] { return employeeRow(page) >= 0; }, 10000));
        const QRect card = page->grid()->visualRect(page->gridModel()->index(employeeRow(page)));
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {},
                          page->cardDelegate()->profileRect(card).center());
        // The profile must be the navigator's top screen; the cast gives null for any other.
        auto *profile = qobject_cast<EmployeeProfilePage *>(
            qobject_cast<NavigatorHost *>(AppNavigator::host(page))->top());
        QVERIFY(profile);
        // The page is hidden while the profile covers it, so the message is looked for in the
        // covered message bar below.
        QTRY_VERIFY(!page->isVisible());
        profile->payButton()->click();
        PayDialog *dialog = payDialog(&harness);
        QVERIFY(dialog);
        QCOMPARE(dialog->opener, PayDialogOpener::profile);
        QTest::keyClicks(dialog->cashEdit(), u"150"_s);
        commitText(dialog->noteEdit(), u"من الملف"_s, false);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!payDialog(&harness), 10000);
        QVERIFY(page->coveredMessageBar());
        QCOMPARE(page->coveredMessageBar()->currentText(), u"تم صرف المرتب بنجاح"_s);
        QVERIFY(page->coveredMessageBar()->isVisible());
        harness.shot(u"employees_profile_message"_s);
        // Bonus and deduction were left untouched and are stored as 0.0.
        QVERIFY(paymentWithNote(u"comment:من الملف||gift:0.0||cut:0.0||exchange:0.0"_s));
    }

    // A refused payment leaves the dialog open with what was typed; corrected, the next confirm
    // goes through.
    void refusedPaymentKeepsDialog()
    {
        QVERIFY(openSharedShop());
        PageHarness harness;
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        PayDialog *dialog = openPay(harness, page);
        QVERIFY(dialog);
        // The backend takes no negative amount.
        QTest::keyClicks(dialog->cashEdit(), u"-5"_s);
        commitText(dialog->noteEdit(), u"سلفة"_s, false);
        dialog->confirmButton()->click();
        // The click puts the cubit into loading at once, so this waits for the state after the
        // refusal and is not met by the one from before.
        QTRY_VERIFY_WITH_TIMEOUT(page->cubit()->is<EmployeesLoaded>(), 10000);
        // The same pointer, so the dialog stayed open and was not replaced by a new one.
        QCOMPARE(payDialog(&harness), dialog);
        QVERIFY(!page->messageBar()->currentIsSuccess());
        QCOMPARE(dialog->cashEdit()->text(), u"-5"_s);
        QCOMPARE(dialog->noteEdit()->text(), u"سلفة"_s);
        QVERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(m_slips.isEmpty());

        // Typing adds to the text already there, so the field is emptied first. The note is kept
        // from the first try and identifies the payment below.
        dialog->cashEdit()->clear();
        QTest::keyClicks(dialog->cashEdit(), u"5"_s);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!payDialog(&harness), 10000);
        QVERIFY(paymentWithNote(u"comment:سلفة||gift:0.0||cut:0.0||exchange:0.0"_s));
    }

    // While a payment runs the confirm button is off and "إلغاء" stays on; a second press sends
    // nothing more.
    void slowPaymentDisablesConfirm()
    {
        // The delay is a start argument of the process, so this test needs its own backend and
        // leaves the shared one quick.
        BackendProcess shop;
        QVERIFY(shop.start(true, {u"--fault-delay"_s, u"600"_s}));
        QVERIFY(openShop(shop, {.employees = true}));
        PageHarness harness;
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        PayDialog *dialog = openPay(harness, page);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->cashEdit(), u"100"_s);
        commitText(dialog->noteEdit(), u"دفعة بطيئة"_s, false);
        dialog->confirmButton()->click();
        // Checked with no wait: the state must change within the click itself, leaving no gap for
        // a second press.
        QVERIFY(page->cubit()->is<EmployeesLoading>());
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        QVERIFY(page->spinner()->isVisible());
        // A disabled button ignores click(), so confirm() is called directly to test that the
        // dialog also holds back by itself.
        dialog->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!payDialog(&harness), 10000);
        // Keeps the event loop running after the dialog has closed, so a second payment would have
        // time to add its slip before the count.
        QTest::qWait(700);
        QCOMPARE(m_slips.size(), 1);
    }

    // Covers both themes with and without the dialog. The row name is also the name of the
    // picture.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("dialog");
        QTest::addRow("employees_dark") << true << false;
        QTest::addRow("employees_light") << false << false;
        QTest::addRow("employees_pay_dark") << true << true;
        QTest::addRow("employees_pay_light") << false << true;
    }

    // Written under POS_SCREENSHOT_DIR when set.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, dialog);
        QVERIFY(openSharedShop());
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        // The list must be filled first, because last() below needs at least one employee to copy.
        QTRY_VERIFY_WITH_TIMEOUT(employeeRow(page) >= 0, 10000);
        // A few more employees, so the grid has rows.
        for (int i = 0; i < 5; ++i) {
            // A copy, so the changes leave the listed employee alone; the ids 900 to 904 keep the
            // added ones distinct.
            Users u = AppGlobals::usersModel->employees->last();
            u.userId = 900 + i;
            u.userName = QStringList {u"سارة محمود"_s, u"Omar Khaled"_s, u"يوسف إبراهيم عبد الرحمن الطويل"_s,
                                      u"ليلى"_s, u"حسام"_s}
                             .at(i);
            u.userStatus
                = QStringList {u"active"_s, u"inactive"_s, u"active"_s, u"banned"_s, u"active"_s}.at(i);
            // Index 2 becomes an admin and index 1 loses its shift, so the pictures also show
            // these kinds of card.
            u.userType = i == 2 ? u"admin"_s : u"employee"_s;
            if (i == 1)
                u.userShift.reset();
            AppGlobals::usersModel->employees->append(u);
        }
        // The employees were added straight to the global model, so the filter is applied again to
        // have the page list them.
        page->cubit()->switchFilters(EmployeesCubit::allFilter());
        QTest::qWait(500);
        page->cardDelegate()->setHoveredRow(1);
        if (dialog) {
            QVERIFY(openPay(harness, page));
            QTest::keyClicks(payDialog(&harness)->cashEdit(), u"3000"_s);
            QTest::keyClicks(payDialog(&harness)->bonusEdit(), u"250"_s);
            commitText(payDialog(&harness)->noteEdit(), u"مرتب شهر مارس"_s, false);
        }
        QTest::qWait(300);
        // Only checks that a picture was taken; its content is not compared with anything.
        QVERIFY(!harness.shot(QString::fromLatin1(QTest::currentDataTag())).isNull());
    }
};

// The page and dialog are widgets, so this test needs the full application object.
QTEST_MAIN(EmployeesPageShopTest)
#include "employees_page_shop_test.moc"
