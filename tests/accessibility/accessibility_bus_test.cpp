#include "screens/auth/auth_screen.h"
#include "screens/cashier/cashier.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employees.h"
#include "screens/index/main_dashboard.h"
#include "screens/settings/settings.h"
#include "screens/transactions/date_range_dialog.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/sign_in_window.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QtMessageHandler testHandler = nullptr;

// Qt's own warnings about each offset and cell past the end that the reader asks for, by the hundred.
void dropPastEndWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList pastEnd
        = {u"QTextCursor::setPosition: Position"_s, u"QAccessibleTable::cellAt: invalid index"_s,
           u"QAccessibleTable::child: Invalid index"_s};
    if (type == QtWarningMsg && std::any_of(pastEnd.begin(), pastEnd.end(), [&](const QString &s) {
            return message.startsWith(s);
        }))
        return;
    testHandler(type, context, message);
}

} // namespace

// The application on the accessibility bus a Linux desktop runs, asked by a screen reader in a
// process of its own (pos_read_window --probe) for what lies past every element's counts: the child
// at -1, at its count and past it, text past its end, a selected child, a table cell and an action
// past their counts, and after each change, the elements it counted before with their old counts.
// The real root, signed in as the demo owner against the stand-in backend: the sign-in page in its
// three modes, every page of the title bar, the transactions page's calendar, the attendance
// dialog's combo box with its list open, and the settings page opened from the till while the
// reader reads on. Every call gets an answer and the application lives. Run by bus_session.sh:
// Xvfb, the xcb platform with its bridge on, and a session bus of its own.
class AccessibilityBusTest : public QObject
{
    Q_OBJECT

    // One probe on a loaded machine under AddressSanitizer; a call the reader asks waits 3 s at most.
    static constexpr int probeLimitMs = 180000;
    // How long the reader reads on while the settings page arrives: time for a pass or two.
    static constexpr int readOnMs = 5000;

    BackendProcess m_shop;
    PageHarness *m_harness = nullptr;
    MainDashboard *m_dashboard = nullptr;
    NavigatorHost *m_navigator = nullptr;
    QTemporaryDir m_dir;
    QString m_report;

    std::unique_ptr<QProcess> startReader(int forMs)
    {
        auto reader = std::make_unique<QProcess>();
        // What it says of a call left unanswered reaches the test's output even when the application
        // (this program) died of that call.
        reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args {u"--probe"_s, m_dir.filePath(u"counted.json"_s),
                          QString::number(QCoreApplication::applicationPid())};
        if (forMs > 0)
            args << QString::number(forMs);
        reader->start(QStringLiteral(POS_READ_WINDOW), args);
        return reader;
    }

    // Waits for the reader with the event loop running: the bridge answers it on this thread.
    bool finished(QProcess &reader, const QString &what)
    {
        QSignalSpy done(&reader, &QProcess::finished);
        if (reader.state() != QProcess::NotRunning && !done.wait(probeLimitMs)) {
            reader.kill();
            reader.waitForFinished();
            m_report = what + u": the reader did not end"_s;
            return false;
        }
        m_report = what + u": "_s + QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
        qInfo().noquote() << m_report;
        return reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
    }

    // One probe of the whole window: the elements of the last one again, then a pass.
    bool probe(const QString &what)
    {
        std::unique_ptr<QProcess> reader = startReader(0);
        return finished(*reader, what);
    }

    void pressNamed(QWidget *within, const QString &objectName)
    {
        auto *button = within->findChild<QAbstractButton *>(objectName);
        QVERIFY2(button && button->isVisible(), qPrintable(objectName));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Goes to a page of the title bar through its item there, as a person does.
    void toPage(AppScreen screen)
    {
        const int index = int(AppGlobals::currentUser->allowedScreens().indexOf(screen));
        QVERIFY(index >= 0);
        pressNamed(m_dashboard, u"navItem%1"_s.arg(index));
        PagedArea *area = m_dashboard->pagedArea();
        QTRY_VERIFY_WITH_TIMEOUT(area->currentPage() == index && !area->isAnimating(), 10000);
        // The page's own fetch.
        QTest::qWait(500);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        QVERIFY(m_dir.isValid());
        testHandler = qInstallMessageHandler(dropPastEndWarnings);
        AppSecured::setServiceName(u"sorvanta_test_accessibility_bus"_s);
        SplashScreen::setTimeScaleForTesting(0.03);
        QVERIFY(m_shop.start(true));
        RequestFrame::setTokenSourceForTesting({});
        waitTask(AppSecured::clear());
        m_harness = new PageHarness();
        m_harness->show(new AppRoot(m_harness->host()));
        QTRY_VERIFY_WITH_TIMEOUT(shownSignInPage(*m_harness), 15000);
        QTest::qWait(300);
    }

    void cleanupTestCase()
    {
        delete m_harness;
        m_harness = nullptr;
        waitTask(AppSecured::clear());
        AppGlobals::forgetAccount();
    }

    // The sign-in page, then its forgotten-password and sign-up modes and back, each change asked
    // with the counts of the mode before.
    void signInPage()
    {
        QVERIFY2(probe(u"sign-in page"_s), qPrintable(m_report));
        for (const auto &[link, mode] :
             {std::pair {u"forgotLink"_s, u"forgotForm"_s}, std::pair {u"backLink"_s, u"signInForm"_s},
              std::pair {u"toSignUp"_s, u"signUpForm"_s}, std::pair {u"toSignIn"_s, u"signInForm"_s}}) {
            AuthScreen *page = shownSignInPage(*m_harness);
            QVERIFY(page);
            pressNamed(page, link);
            QTRY_VERIFY(page->findChild<QWidget *>(mode)->isVisible());
            QTest::qWait(600);
            QVERIFY2(probe(link), qPrintable(m_report));
        }
    }

    // Signed in as the demo owner through the page: the till.
    void signIn()
    {
        m_dashboard = signInThroughPage(*m_harness, QString::fromLatin1(BackendProcess::demoOwnerEmail),
                                        QString::fromLatin1(BackendProcess::demoPassword));
        QVERIFY(m_dashboard);
        m_navigator = qobject_cast<AppRoot *>(m_harness->host()->top())->navigator();
        QTest::qWait(500);
        QVERIFY2(probe(u"till"_s), qPrintable(m_report));
    }

    void pages_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addRow("transactions") << int(AppScreen::transactions);
        QTest::addRow("products") << int(AppScreen::products);
        QTest::addRow("clients") << int(AppScreen::clients);
        QTest::addRow("employees") << int(AppScreen::employees);
        QTest::addRow("till") << int(AppScreen::cashier);
    }
    // Every page of the title bar in turn, each asked with the counts of the page before.
    void pages()
    {
        QFETCH(int, screen);
        toPage(AppScreen(screen));
        QVERIFY2(probe(QString::fromLatin1(QTest::currentDataTag())), qPrintable(m_report));
    }

    // The date-range dialog's month calendar, a table on the bus, shown, turned to the next month
    // and closed.
    void transactionsCalendar()
    {
        toPage(AppScreen::transactions);
        pressNamed(m_dashboard, u"dateRangeButton"_s);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<QWidget *>(u"dateRangeDialog"_s)) && dialog->isVisible());
        QTest::qWait(400);
        QVERIFY2(probe(u"date range"_s), qPrintable(m_report));
        auto *calendar = dialog->findChild<RangeCalendar *>();
        QVERIFY(calendar);
        QTest::mouseClick(calendar->nextMonthButton(), Qt::LeftButton);
        QTest::qWait(300);
        QVERIFY2(probe(u"next month"_s), qPrintable(m_report));
        pressNamed(dialog, u"rangeClose"_s);
        QTRY_VERIFY(!m_harness->findChild<QWidget *>(u"dateRangeDialog"_s));
        QVERIFY2(probe(u"date range closed"_s), qPrintable(m_report));
    }

    // The attendance dialog's employee box, with its list open and closed.
    void attendanceChooser()
    {
        toPage(AppScreen::employees);
        auto *employees = m_dashboard->findChild<EmployeesScreen2 *>();
        QVERIFY(employees);
        QTest::mouseClick(employees->attendanceButton(), Qt::LeftButton);
        AttendanceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<AttendanceDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        QVERIFY2(probe(u"attendance"_s), qPrintable(m_report));
        QComboBox *chooser = dialog->chooser();
        chooser->showPopup();
        QTRY_VERIFY(chooser->view()->isVisible());
        QTest::qWait(300);
        QVERIFY2(probe(u"attendance list"_s), qPrintable(m_report));
        chooser->hidePopup();
        QTRY_VERIFY(!chooser->view()->isVisible());
        QVERIFY2(probe(u"attendance list closed"_s), qPrintable(m_report));
        dialog->dismiss();
        QTRY_VERIFY(!m_harness->findChild<AttendanceDialog *>());
    }

    // The settings page opened from the till after a search, read all along while it arrives, and
    // back; three times over, the first time through each of its sections too.
    void settingsFromTill()
    {
        for (int round = 0; round < 3; ++round) {
            toPage(AppScreen::cashier);
            auto *till = m_dashboard->findChild<CashierScreen2 *>();
            QVERIFY(till);
            QLineEdit *search = till->searchEdit();
            replaceText(search, AppGlobals::productsModel->products->first().productName->left(1));
            QTest::qWait(300);
            std::unique_ptr<QProcess> reader = startReader(readOnMs);
            QVERIFY(reader->waitForStarted());
            QTest::qWait(200);
            pressNamed(m_dashboard, u"settingsButton"_s);
            QTRY_VERIFY(qobject_cast<SettingsScreen2 *>(m_navigator->top()));
            QVERIFY2(finished(*reader, u"opening settings"_s), qPrintable(m_report));
            QWidget *settings = m_navigator->top();
            for (int section = 1; round == 0 && section < 4; ++section) {
                pressNamed(settings, u"settingsNav%1"_s.arg(section));
                QTest::qWait(300);
                QVERIFY2(probe(u"settings section %1"_s.arg(section)), qPrintable(m_report));
            }
            pressNamed(settings, u"settingsBack"_s);
            QTRY_VERIFY(m_navigator->top() == m_dashboard);
            QTest::qWait(400);
            QVERIFY2(probe(u"back from settings"_s), qPrintable(m_report));
            replaceText(search, QString());
        }
    }
};

QTEST_MAIN(AccessibilityBusTest)
#include "accessibility_bus_test.moc"
