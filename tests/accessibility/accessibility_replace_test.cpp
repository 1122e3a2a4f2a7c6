/*
 * Runs the real window against a backend process of its own and checks that replacing the root
 * leaves no stale accessibility interface behind. One reader stays attached to one harness through
 * both rounds, so what it met in the first is asked for again in the second. Each round signs in,
 * searches, opens settings, confirms the sign-out, waits for the old widget to die and only then
 * revisits. The stored credentials and the account are global state, so they are cleared around
 * the run.
 */
#include "screens/cashier/cashier.h"
#include "screens/index/main_dashboard.h"
#include "screens/settings/settings.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/screen_reader.h"
#include "tests/support/sign_in_window.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The whole window read by a screen reader while the demo owner signs in, searches at the till,
// opens the settings page from it and signs out, twice: the dashboard, its pages, the settings
// page and their holders go with the old root, and every interface they had leaves Qt's cache
// with them.
class AccessibilityReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any clear(), so that the clears here act under this test's own service name.
        AppSecured::setServiceName(u"sorvanta_test_accessibility_replace"_s);
        SplashScreen::setTimeScaleForTesting(0.03);
    }
    void cleanupTestCase()
    {
        waitTask(AppSecured::clear());
        AppGlobals::forgetAccount();
    }

    void signOutFromSettings()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        RequestFrame::setTokenSourceForTesting({});
        // Cleared before AppRoot is built, because each round begins by signing in through the
        // page.
        waitTask(AppSecured::clear());
        ScreenReader reader;
        PageHarness h;
        reader.keepReading(&h);
        h.show(new AppRoot(h.host()));
        for (int round = 0; round < 2; ++round) {
            MainDashboard *dashboard
                = signInThroughPage(h, QString::fromLatin1(BackendProcess::demoOwnerEmail),
                                    QString::fromLatin1(BackendProcess::demoPassword));
            QVERIFY(dashboard);
            QTest::qWait(500);
            auto *till = dashboard->findChild<CashierScreen2 *>();
            QVERIFY(till);
            // The first character of a listed product's name, so the search has at least one
            // product to match.
            const QString needle = AppGlobals::productsModel->products->first().productName->left(1);
            till->searchEdit()->setFocus();
            typeKeys(till->searchEdit(), needle);
            QTest::qWait(300);
            QTest::keyClick(till->searchEdit(), Qt::Key_Return);
            typeKeys(till->searchEdit(), needle);
            QTest::qWait(300);
            QTest::mouseClick(dashboard->findChild<QWidget *>(u"settingsButton"_s), Qt::LeftButton);
            QTest::qWait(800);
            auto *settings = h.findChild<SettingsScreen2 *>();
            QVERIFY(settings);
            // QPointer turns null when the widget is deleted, which is how the wait below sees
            // that it is really gone and not just hidden.
            QPointer<QWidget> firstRoot = h.host()->top();
            QTest::mouseClick(settings->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
            QTest::qWait(300);
            QTest::mouseClick(
                h.findChild<QWidget *>(u"logoutDialog"_s)->findChild<QPushButton *>(u"logoutConfirm"_s),
                Qt::LeftButton);
            QTRY_VERIFY(!firstRoot);
            QTest::qWait(300);
            reader.revisit();
            const QStringList stale = reader.stale();
            QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        }
        // An empty stale list would also come from a reader that met nothing; this rules that out.
        QVERIFY(reader.known() > 50);
        reader.stopReading();
        waitTask(AppSecured::clear());
    }
};

QTEST_MAIN(AccessibilityReplaceTest)
#include "accessibility_replace_test.moc"
