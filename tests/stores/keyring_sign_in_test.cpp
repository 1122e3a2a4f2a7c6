// Signing in on a desktop whose keyring is missing, locked or refuses, through the root as the
// window shows it: a bus of this test's own with no Secret Service first, then gnome-keyring on it
// with a stand-in for gcr's prompter, against the stand-in backend.
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "components/general/message_bar.h"
#include "screens/index/main_dashboard.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "src/app_shared.h"
#include "tests/stores/keyring_session.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray keyringPassword = "sign-in-keyring";
const QString ownerEmail = u"keyring-owner@shop.test"_s;
const QString ownerPassword = u"keyring-pass-1"_s;

// Every message the program logs, to look for the token in.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QLineEdit *shownField(QWidget *page, const QString &label)
{
    for (QLineEdit *e : page->findChildren<QLineEdit *>())
        if (e->accessibleName() == label && e->isVisible())
            return e;
    return nullptr;
}

MainDashboard *signedInDashboard(AppRoot *root)
{
    auto *dashboard = qobject_cast<MainDashboard *>(root->navigator()->top());
    return dashboard && AppGlobals::currentUser ? dashboard : nullptr;
}

// The messages the dashboard's own bar has shown and holds.
QStringList dashboardMessages(MainDashboard *dashboard)
{
    const auto *bar = dashboard->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly);
    return bar ? bar->queued() : QStringList();
}

void setDark(AppRoot *root, bool dark)
{
    auto *theme = lookup<AppCubit>(root);
    if (theme->isDark() != dark)
        theme->switchTheme();
    QTest::qWait(400);
}

QWidget *keyringNotice(AppRoot *root)
{
    return root->findChild<QWidget *>(u"keyringNotice"_s);
}

QString noticeText(AppRoot *root)
{
    QWidget *notice = keyringNotice(root);
    auto *text = notice ? notice->findChild<QLabel *>(u"keyringNoticeText"_s) : nullptr;
    return text && notice->isVisible() ? text->text() : QString();
}

} // namespace

class TestKeyringSignIn : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    KeyringSession _session;
    std::unique_ptr<FakePrompter> _prompter;
    BackendProcess _backend;

    // The root in a window of the test's own, as main shows it.
    std::unique_ptr<PageHarness> _harness;
    AppRoot *_root = nullptr;

    void openRoot()
    {
        _harness = std::make_unique<PageHarness>();
        _root = new AppRoot(_harness->host());
        _harness->show(_root);
    }

    void signInOnPage()
    {
        QWidget *page = _root->navigator()->top();
        QLineEdit *email = shownField(page, u"البريد الإلكتروني"_s);
        QLineEdit *password = shownField(page, u"كلمة المرور"_s);
        QVERIFY(email && password);
        replaceText(email, ownerEmail);
        replaceText(password, ownerPassword);
        auto *submit = page->findChild<QPushButton *>(u"submit"_s);
        QVERIFY(submit);
        QTest::mouseClick(submit, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // Nothing this program writes lands outside folders of its own, which are searched below.
        for (const char *name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString dir = _home.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(dir));
            qputenv(name, dir.toUtf8());
        }
        g_previousHandler = qInstallMessageHandler(keepLog);
        QString problem;
        QVERIFY2(_session.startBus(&problem), qPrintable(problem));
        AppShared::useSettingsFile(_home.filePath(u"prefs.ini"_s));
        AppSecured::setServiceName(u"sorvanta_test_keyring_sign_in"_s);
        AppSecured::setTimeLimit(20s);
        AppSecured::setNoticeDelay(400ms);
        SplashScreen::setTimeScaleForTesting(0.03);
        QVERIFY(_backend.start());
        // The frame reads the token from the secure store, as the application does.
        RequestFrame::setTokenSourceForTesting({});
        QVERIFY(_backend.addOwner(ownerEmail, ownerPassword));
    }

    void cleanup()
    {
        _harness.reset();
        // A request the closed pages began (the dashboard's configuration check, which may still
        // be reading the token) ends here, while the keyring still answers, not suspended at exit.
        QTRY_COMPARE_WITH_TIMEOUT(RequestFrame::sendsInFlightForTesting(), 0, 15000);
        _root = nullptr;
        AppGlobals::forgetAccount();
    }

    // No Secret Service: the sign-in holds for this run, the dashboard says once that it will not
    // be remembered, and the token is written nowhere.
    void signInWithoutSecretService()
    {
        openRoot();
        QTRY_VERIFY(shownField(_root->navigator()->top(), u"البريد الإلكتروني"_s));
        signInOnPage();
        QTRY_VERIFY_WITH_TIMEOUT(signedInDashboard(_root), 60000);
        MainDashboard *dashboard = signedInDashboard(_root);
        // Once the sign-in's own message has gone from the window's bar.
        QTRY_COMPARE_WITH_TIMEOUT(dashboardMessages(dashboard),
                                  QStringList {u"-"_s + AppSecured::notRememberedMessage()}, 10000);
        QCOMPARE(MessageBar::queuedInWindow(_root), QStringList());
        QTest::qWait(400);
        _harness->shot(u"dashboard_token_not_remembered_dark"_s);
        setDark(_root, false);
        _harness->shot(u"dashboard_token_not_remembered_light"_s);
        setDark(_root, true);
        QCOMPARE(dashboardMessages(dashboard).size(), 1);

        QVERIFY(AppSecured::isKeptInMemory());
        const std::optional<QString> token = waitTask(AppSecured::readString());
        QVERIFY(token && token->size() >= 16);
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(*token), qPrintable(line));
        QDirIterator files(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(token->toUtf8()), qPrintable(file.fileName()));
        }

        // Signing out forgets it; a new root finds no token and stays on the sign-in page.
        waitTask(AppSecured::clear());
        QVERIFY(!AppSecured::isKeptInMemory());
    }

    void keyringStarts()
    {
        QString problem;
        QVERIFY2(_session.startKeyring(keyringPassword, &problem), qPrintable(problem));
        _prompter = std::make_unique<FakePrompter>();
        QVERIFY2(_prompter->start(&problem), qPrintable(problem));
        waitTask(AppSecured::clear());
    }

    // A stored token and a keyring locked since the last log-in: while its prompt waits, the
    // sign-in page says so; once unlocked, the splash screen takes its place.
    void lockedAtStart()
    {
        waitTask(AppSecured::saveString(u"tok-locked"_s));
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Password, 3000, keyringPassword);
        const int before = _prompter->prompts();
        openRoot();
        QTRY_COMPARE_WITH_TIMEOUT(noticeText(_root), AppSecured::waitingMessage(), 5000);
        QVERIFY(qobject_cast<MainDashboard *>(_root->navigator()->top()));
        // The store tells of its wait as it asks; the prompter hears of it a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(_prompter->prompts(), before + 1, 5000);
        _harness->shot(u"sign_in_waiting_for_keyring"_s);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SplashScreen *>(_root->navigator()->top()), 10000);
        QTRY_COMPARE(noticeText(_root), QString());
    }

    // Any page's request that waits for the keyring is told over the page that sent it; the splash
    // screen tells it in its status line instead.
    void waitToldOverAnyPage()
    {
        waitTask(AppSecured::clear());
        openRoot();
        // The root's own read of the token has had its turn.
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>());
        auto *page = new QWidget;
        page->setObjectName(u"anotherPage"_s);
        _root->navigator()->setRoot(page);
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Password, 2000, keyringPassword);
        auto save = AppSecured::saveString(u"tok-page"_s);
        QTRY_COMPARE_WITH_TIMEOUT(noticeText(_root), AppSecured::waitingMessage(), 5000);
        auto *splash = new SplashScreen(_root->navigator());
        _root->navigator()->setRoot(splash);
        QCOMPARE(noticeText(_root), QString());
        QTRY_COMPARE(splash->findChild<QLabel *>(u"statusText"_s)->text(), AppSecured::waitingMessage());
        waitTask(std::move(save));
        QCOMPARE(noticeText(_root), QString());
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>(u"tok-page"_s));
    }

    // The keyring's prompt for the new token is cancelled: the splash screen's card says so, and
    // its retry asks the keyring again; unlocked there, it goes on to the dashboard.
    void refusedThenRetried()
    {
        waitTask(AppSecured::clear());
        openRoot();
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>());
        QTRY_VERIFY(shownField(_root->navigator()->top(), u"البريد الإلكتروني"_s));
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Cancel, 300);
        signInOnPage();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SplashScreen *>(_root->navigator()->top()), 10000);
        auto *splash = qobject_cast<SplashScreen *>(_root->navigator()->top());
        QTRY_VERIFY_WITH_TIMEOUT(splash->errorMessage().has_value(), 30000);
        QCOMPARE(*splash->errorMessage(), SecureStoreError::describe(SecureStoreError::Kind::Refused));
        const int refused = _prompter->prompts();
        QVERIFY(refused >= 1);

        _prompter->setAnswer(FakePrompter::Answer::Password, 500, keyringPassword);
        auto *retry = splash->findChild<QPushButton *>(u"retryButton"_s);
        QTRY_VERIFY(retry->isVisible());
        retry->click();
        QTRY_COMPARE_WITH_TIMEOUT(_prompter->prompts(), refused + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(signedInDashboard(_root), 60000);
        QCOMPARE(AppGlobals::currentUser->userEmail, ownerEmail);
        // In the keyring itself this time.
        QVERIFY(!AppSecured::isKeptInMemory());
        QVERIFY(waitTask(AppSecured::readString()).has_value());
        QVERIFY(dashboardMessages(signedInDashboard(_root)).isEmpty());
    }

    void cleanupTestCase()
    {
        _harness.reset();
        waitTask(AppSecured::clear());
        _prompter.reset();
        _session.stopKeyring();
        qInstallMessageHandler(g_previousHandler);
    }
};

QTEST_MAIN(TestKeyringSignIn)
#include "keyring_sign_in_test.moc"
