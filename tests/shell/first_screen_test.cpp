#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "screens/index/main_dashboard.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "src/app_shared.h"
#include "tests/support/wait_task.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The root's first screen from the stored token, against the real secure store.
class TstFirstScreen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        AppSecured::setServiceName(u"sorvanta_test_first_screen"_s);
        AppShared::useSettingsFile(m_dir.filePath(u"prefs.ini"_s));
        AppPresets::loadFonts();
    }
    void cleanupTestCase() { waitTask(AppSecured::clear()); }

    void tokenDecidesTheFirstScreen_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("splash");
        QTest::newRow("no token") << std::optional<QString>() << false;
        QTest::newRow("a token") << std::optional<QString>(u"abc"_s) << true;
        QTest::newRow("an empty token") << std::optional<QString>(QString()) << true;
    }
    void tokenDecidesTheFirstScreen()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, splash);
        waitTask(AppSecured::clear());
        if (token)
            waitTask(AppSecured::saveString(*token));
        AppRoot root;
        root.resize(1280, 760);
        root.show();
        // The dashboard with the sign-in page shows while the token is read.
        QVERIFY(qobject_cast<MainDashboard *>(root.navigator()->top()));
        // The store's answer takes its time on a loaded machine: wait for the splash screen when it
        // is due, and a while for a wrong one otherwise.
        if (splash)
            QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<MainDashboard *>(root.navigator()->top()), 15000);
        else
            QTest::qWait(600);
        QCOMPARE(qobject_cast<MainDashboard *>(root.navigator()->top()) == nullptr, splash);
        QTRY_COMPARE_WITH_TIMEOUT(root.navigator()->depth(), 1, 5000);
    }

    void themeSwitchKeepsSignInPage()
    {
        waitTask(AppSecured::clear());
        AppRoot root;
        root.show();
        QTest::qWait(300);
        QWidget *page = root.navigator()->top();
        QVERIFY(qobject_cast<MainDashboard *>(page));
        lookup<AppCubit>(&root)->switchTheme();
        QTest::qWait(400);
        QCOMPARE(root.navigator()->top(), page);
        lookup<AppCubit>(&root)->switchTheme();
    }
};

QTEST_MAIN(TstFirstScreen)
#include "first_screen_test.moc"
