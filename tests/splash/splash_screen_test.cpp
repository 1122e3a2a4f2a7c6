/*
 * Drives a real SplashScreen through its load steps against a local scripted server and checks the
 * step, the texts, the bars and dots, the error card and the page that follows. A test chooses the
 * token check's answer through m_reply, or replaces the whole handler, then shows the screen in a
 * PageHarness and polls until the expected state arrives. The globals, the request addresses and
 * the token source are shared by the whole process, so init() sets them before a test and
 * cleanup() clears the request overrides after it. Screen time is scaled down and exits are
 * recorded instead of ending the process.
 */
#include "components/general/app_exit.h"
#include "components/general/text_block.h"
#include "screens/index/main_dashboard.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "src/app_secured.h"
#include "src/app_shared.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using Step = SplashScreen::LoadStep;

namespace {

// Expected both for a dropped connection and for a reply that is not JSON; the two are not told
// apart on screen.
const QString connectionMessage = u"تعذّر الاتصال بالخادم، تحقق من الإنترنت وأعد المحاولة."_s;
// The fallback for a refused session: expected when success is false and the message is absent or
// null. A message from the server takes its place.
const QString expiredMessage = u"انتهت صلاحية الجلسة، يرجى تسجيل الدخول مجدداً."_s;
// A reply that gets past the token check. The user name is compared again in
// preloadFailureShowsCard, so the two must change together.
const QByteArray validSession
    = R"({"success":true,"user":{"user_id":1,"user_name":"سارة","user_type":"owner"},"gym":{"gym_id":1,"gym_name":"متجر","gym_currency":"$"}})";

bool isTokenCheck(const RecordedRequest &r)
{
    // Matching a part of the path keeps this independent of what stands before or after it in the
    // request.
    return r.path.contains(u"token_checker"_s);
}

// The visible part of a button: shown and not fully faded.
QPushButton *button(QWidget *screen, const char *name)
{
    // findChild searches all descendants and gives null when no button has that object name. The
    // callers use the result unchecked, so the names passed in must match those the screen sets.
    return screen->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// These two types are columns of the data table below, which stores its cells by metatype. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(ScriptedReply)

class TestSplashScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Exit codes in the order they were requested. Comparing with the list {0} therefore checks
    // the code and also that the exit was asked for exactly once.
    QList<int> m_exits;
    // Made anew for each test, so the counts taken from requests() start at zero.
    std::unique_ptr<FakeBackend> m_fake;
    // The token check's reply; everything else gets a refusal.
    std::function<ScriptedReply(const RecordedRequest &)> m_reply;

    // Checks the whole indicator for position p. Bars are lit up to and including p, dots only
    // before p, and the bar at p alone is wide. For p = 1 the lit bars are 0 and 1, the widths are
    // 18, 32, 18, 18, 18, 18, one dot is lit and the dot sizes are 10, 7, 7.
    void verifyPosition(SplashScreen *s, int p)
    {
        QList<bool> bars, dots;
        QList<int> widths, sizes;
        for (int i = 0; i < 6; ++i) {
            bars << (i <= p);
            widths << (i == p ? 32 : 18);
        }
        for (int i = 0; i < 3; ++i) {
            dots << (i < p);
            sizes << (i < p ? 10 : 7);
        }
        QCOMPARE(s->litBars(), bars);
        QCOMPARE(s->barWidths(), widths);
        QCOMPARE(s->litDots(), dots);
        QCOMPARE(s->dotSizes(), sizes);
    }

    // This and the next helper read the widgets and not the screen's state, so a state change that
    // never reaches the labels is noticed.
    QString shownStatus(SplashScreen *s) { return s->findChild<QLabel *>(u"statusText"_s)->text(); }
    QString shownError(SplashScreen *s) { return s->findChild<TextBlock *>(u"errorMessage"_s)->text(); }
    // isVisibleTo(s) tells whether the card would be seen if the screen were, so the answer does
    // not depend on the window being open.
    bool cardShown(SplashScreen *s) { return s->findChild<QWidget *>(u"errorCard"_s)->isVisibleTo(s); }
    bool reloadShown(SplashScreen *s) { return button(s, "reloadButton")->isVisibleTo(s); }

    // Whether the reload button was shown at each elapsed second, observed until the given one.
    QMap<int, bool> reloadBySecond(SplashScreen *s, int until)
    {
        // The map is sorted by second, which lets the caller look at its first and last key for
        // the observed range.
        QMap<int, bool> seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // Only the first sample of a second is kept. The button must thus already be right
            // when a new second is first seen, not merely at some time within it.
            if (!seen.contains(s->elapsedSeconds()))
                seen.insert(s->elapsedSeconds(), reloadShown(s));
        });
        poll.start(1);
        QElapsedTimer clock;
        clock.start();
        // qWait runs the event loop, without which neither the poll timer nor the screen's own
        // timers would fire. If the awaited second slips by unseen, the loop goes on to the 15 s
        // limit and returns what it has gathered.
        while (!seen.contains(until) && clock.elapsed() < 15000)
            QTest::qWait(1);
        return seen;
    }

    // Hidden at every second observed up to 6, shown from 7. A loaded machine may let a second
    // pass unobserved, so each side needs one observation, not a given one.
    static void verifyReloadAfterSixSeconds(const QMap<int, bool> &seen)
    {
        // The empty check comes first because firstKey() and lastKey() need at least one entry.
        QVERIFY(!seen.isEmpty() && seen.firstKey() <= 6 && seen.lastKey() >= 7);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == (it.key() > 6), qPrintable(QString::number(it.key())));
    }

private slots:
    void initTestCase()
    {
        // Settings are redirected to the temporary directory before anything else here uses
        // AppShared, so the run keeps away from the user's own file.
        AppShared::useSettingsFile(m_dir.filePath(u"prefs.ini"_s));
        AppShared::theme();
        AppPresets::loadFonts();
        // Shortens the screen's waits: at 0.03 a delay of 1.4 s takes 42 ms and eight seconds take
        // about 0.24 s. This is why the default five-second limit of QTRY_VERIFY is enough to wait
        // for second 8.
        SplashScreen::setTimeScaleForTesting(0.03);
        // Without this handler a click on an exit button would end the test program itself.
        AppExit::setHandlerForTesting([this](int code) { m_exits << code; });
    }

    // Runs before each test function and before each row of a data-driven one, so nothing set here
    // carries over.
    void init()
    {
        m_exits.clear();
        // successOpensDashboard fills these globals, while other tests require that no user is
        // set.
        AppGlobals::currentUser.reset();
        AppGlobals::currentVendor.reset();
        m_fake = std::make_unique<FakeBackend>();
        // The default reply has no success field. It leaves the screen loading at connecting with
        // no error, which the tests of the reload button need.
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::json(R"({"message":"x"})");
        };
        // m_reply is looked up when a request arrives, not when the handler is set. A test can
        // therefore change the answer midway, as the retry test does.
        m_fake->setHandler([this](const RecordedRequest &r) {
            if (isTokenCheck(r))
                return m_reply(r);
            return ScriptedReply::json(R"({"success":false,"message":"لا"})");
        });
        // Both addresses lead to the local server, so currency requests do not go out to the
        // network either.
        RequestFrame::setBaseUrlForTesting(m_fake->url());
        RequestFrame::setCurrencyUrlForTesting(m_fake->url());
        // A fixed token lets the check be sent without reading the machine's secure store.
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(u"t"_s); });
    }

    void cleanup()
    {
        // The overrides go before the server does, so no new request is pointed at an address that
        // has stopped listening.
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setCurrencyUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        m_fake.reset();
    }

    // The handler captures this object and must not outlive it.
    void cleanupTestCase() { AppExit::setHandlerForTesting({}); }

    void startsAtInit()
    {
        // Our own images reach the programs that link the page library.
        QVERIFY(!QPixmap(u":/images/logo.png"_s).isNull());
        QCOMPARE(QPixmap(u":/images/cursor.png"_s).size(), QSize(32, 32));
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        // These values are read before the screen is shown. Init is position 0: the first bar is
        // lit and wide, and no dot is lit.
        QCOMPARE(s->step(), Step::init);
        QVERIFY(!s->isLoading());
        verifyPosition(s, 0);
        h.show(s);
        QCOMPARE(SplashScreen::statusText(Step::init), u"جارٍ التهيئة..."_s);
        // The check starts with the loading section, 1.4 s in.
        QTRY_VERIFY(s->isLoading());
        QTRY_COMPARE(m_fake->requests().size(), 1);
    }

    // The rows fall into four groups. A reply with no usable success value leaves the screen
    // waiting at connecting, an explicit false stops it at auth with an error, a failed transfer
    // stops it at connecting with an error, and a success with unusable records leaves it at data
    // without one.
    void tokenCheckReplyGivesItsStep_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("error"); // empty: no error card
        QTest::addColumn<QString>("status");

        const QString connecting = u"التحقق من الاتصال..."_s;
        QTest::newRow("no success") << ScriptedReply::json(R"({"message":"x"})") << Step::connecting
                                    << QString() << connecting;
        // The text "false" is not the boolean false. It counts neither as success nor as a
        // refusal, so the message "m" is not shown.
        QTest::newRow("success as the text false")
            << ScriptedReply::json(R"({"success":"false","message":"m"})") << Step::connecting << QString()
            << connecting;
        QTest::newRow("success false without message")
            << ScriptedReply::json(R"({"success":false})") << Step::auth << expiredMessage
            << u"التحقق من المصادقة..."_s;
        QTest::newRow("success false, message null")
            << ScriptedReply::json(R"({"success":false,"message":null})") << Step::auth << expiredMessage
            << u"التحقق من المصادقة..."_s;
        // The server's text is shown as it is, never as markup.
        QTest::newRow("success false with message")
            << ScriptedReply::json(R"({"success":false,"message":"<b>الجلسة</b> &amp; انتهت"})") << Step::auth
            << u"<b>الجلسة</b> &amp; انتهت"_s << u"التحقق من المصادقة..."_s;
        QTest::newRow("connection dropped")
            << ScriptedReply::drop() << Step::connecting << connectionMessage << connecting;
        // The status is 200, so it is the body alone that makes this a connection error.
        QTest::newRow("not JSON") << ScriptedReply::typed(200, "text/html", "<html>") << Step::connecting
                                  << connectionMessage << connecting;
        QTest::newRow("user not an object")
            << ScriptedReply::json(R"({"success":true,"user":"x","gym":{"gym_id":1}})") << Step::data
            << QString() << u"تحميل البيانات..."_s;
        // Unlike validSession, the gym carries nothing but a name. The test also expects no
        // current user here, so a user is not stored when its gym is unusable.
        QTest::newRow("gym breaks its rules")
            << ScriptedReply::json(R"({"success":true,"user":{"user_id":1},"gym":{"gym_name":"x"}})")
            << Step::data << QString() << u"تحميل البيانات..."_s;
    }

    void tokenCheckReplyGivesItsStep()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(Step, step);
        QFETCH(QString, error);
        QFETCH(QString, status);
        // The reply is captured by value and returned for every check, which matters when a
        // dropped request is sent again.
        m_reply = [reply](const RecordedRequest &) {
            return reply;
        };

        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        // Waiting for the request first keeps the rows that expect connecting from passing before
        // the check has been sent.
        QTRY_VERIFY(!m_fake->requests().isEmpty());
        if (error.isEmpty()) {
            QTRY_COMPARE(s->step(), step);
            // Long after the reply, nothing has moved on.
            QTest::qWait(300);
            // At the scale used here the 300 ms above equal ten seconds of screen time, so a late
            // timeout or a stray step would show by now.
            QCOMPARE(s->step(), step);
            QVERIFY(!s->errorMessage());
            QVERIFY(s->isLoading());
            QVERIFY(!cardShown(s));
            QVERIFY(!AppGlobals::currentUser);
        } else {
            // The message is the signal to wait for. The step, the card and the loading flag are
            // then read without waiting, so they must have changed together with it.
            QTRY_VERIFY(s->errorMessage().has_value());
            QCOMPARE(s->step(), step);
            QCOMPARE(*s->errorMessage(), error);
            QCOMPARE(shownError(s), error);
            QVERIFY(cardShown(s));
            QVERIFY(!s->isLoading());
        }
        QCOMPARE(shownStatus(s), status);
        // The indicator stays at the step where loading stopped: connecting, for example, is
        // position 1.
        verifyPosition(s, SplashScreen::position(step));
        // Only the check was sent: no preload. (Qt sends a dropped request a second time.)
        for (const RecordedRequest &r : m_fake->requests())
            QVERIFY(isTokenCheck(r));
    }

    // Elapsed 6: no reload button; 7: the button; tapping it ends the application.
    void reloadButtonAfterSixSeconds()
    {
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        // Observing up to second 8 leaves room for a sample from 7 onward even if one second is
        // missed.
        verifyReloadAfterSixSeconds(reloadBySecond(s, 8));
        // A failed QVERIFY in a helper returns from that helper only, so the test has to ask for
        // the result and stop by itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(s->step(), Step::connecting);
        // Here the button must be really on screen, not just unhidden within it, before it is
        // clicked.
        QTRY_VERIFY(button(s, "reloadButton")->isVisible());
        button(s, "reloadButton")->click();
        QCOMPARE(m_exits, QList<int> {0});
        QCOMPARE(m_fake->requests().size(), 1); // it does not run the check again
    }

    void noReloadButtonWhileError()
    {
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::json(R"({"success":false})");
        };
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        // Second 10 is well past the point where the button would otherwise appear, and reaching
        // it shows that the count goes on during an error.
        QTRY_VERIFY_WITH_TIMEOUT(s->elapsedSeconds() >= 10, 10000);
        QVERIFY(s->errorMessage());
        QVERIFY(!reloadShown(s));
    }

    // A retry hides the card, starts again from init and moves at once to connecting; the
    // reload button waits for the seventh second after the retry.
    void retryStartsAgainFromInit()
    {
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::json(R"({"success":false})");
        };
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY(s->errorMessage());
        // The first run is taken past second 7 on purpose: a retry that failed to reset the count
        // would then be caught by the check for at most 1 below.
        QTRY_VERIFY(s->elapsedSeconds() >= 8);
        // The new answer must be in place before the click, because the click sends the second
        // check.
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::json(R"({"message":"x"})");
        };
        QTRY_VERIFY(button(s, "retryButton")->isVisible());
        button(s, "retryButton")->click();
        // click() calls its slot directly, so these values are checked before the event loop runs
        // again and before any reply can arrive.
        QVERIFY(!s->errorMessage());
        QVERIFY(s->isLoading());
        QCOMPARE(s->step(), Step::connecting);
        QVERIFY(s->elapsedSeconds() <= 1);
        verifyPosition(s, 1);
        // The card may leave later than the message is cleared, hence the wait.
        QTRY_VERIFY(!cardShown(s));
        // One check from the first run and one from the retry.
        QTRY_COMPARE(m_fake->requests().size(), 2);
        verifyReloadAfterSixSeconds(reloadBySecond(s, 8));
        if (QTest::currentTestFailed())
            return;
    }

    void exitButton()
    {
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::drop();
        };
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY(s->errorMessage());
        QTRY_VERIFY(button(s, "exitButton")->isVisible());
        button(s, "exitButton")->click();
        QCOMPARE(m_exits, QList<int> {0});
    }

    void backToSignInOpensDashboard()
    {
        m_reply = [](const RecordedRequest &) {
            return ScriptedReply::json(R"({"success":false})");
        };
        PageHarness h;
        // The QPointer turns null when the screen is deleted, which is how the test sees that the
        // old page is gone and not merely covered.
        QPointer<SplashScreen> s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY(s->errorMessage());
        QTRY_VERIFY(button(s, "backToSignInButton")->isVisible());
        button(s, "backToSignInButton")->click();
        QTRY_VERIFY(qobject_cast<MainDashboard *>(h.host()->top()));
        QTRY_VERIFY(!s);
        QVERIFY(m_exits.isEmpty());
        QVERIFY(!AppGlobals::currentUser);
    }

    // A failing preload shows the card with the failure's own text.
    void preloadFailureShowsCard()
    {
        // The whole handler is replaced because a request other than the token check has to go
        // wrong. The transactions reply claims success but carries text as its id.
        m_fake->setHandler([](const RecordedRequest &r) {
            if (isTokenCheck(r))
                return ScriptedReply::json(validSession);
            if (r.path.contains(u"show_transactions"_s))
                return ScriptedReply::json(R"({"success":true,"transactions":[{"transaction_id":"x"}]})");
            return ScriptedReply::json(R"({"success":false,"message":"لا"})");
        });
        QString expected;
        {
            // Runs the same preload directly to learn the text of its exception, so the test need
            // not repeat the wording. This harness is gone before the screen's own is made.
            PageHarness probe;
            try {
                waitTask(AppPresets::initData(probe.host()));
            } catch (const std::exception &e) {
                expected = QString::fromUtf8(e.what());
            }
        }
        // If the preload did not throw, there would be nothing to compare with and the test would
        // prove nothing.
        QVERIFY(!expected.isEmpty());

        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY_WITH_TIMEOUT(s->errorMessage(), 15000);
        QCOMPARE(s->step(), Step::setup);
        QCOMPARE(*s->errorMessage(), expected);
        // The session is stored before the preload starts, so the user stays set although the
        // preload failed.
        QVERIFY(AppGlobals::currentUser && AppGlobals::currentUser->userName == u"سارة"_s);
        QTRY_VERIFY(cardShown(s));
    }

    void tokenReadFailureShowsCard()
    {
        // The co_return is never reached, but it makes the lambda a coroutine. The exception is
        // then kept in the task and appears where the task is awaited, not at the call.
        RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> {
            throw SecureStoreError(SecureStoreError::Kind::NoAnswer);
            co_return std::nullopt;
        });
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY(s->errorMessage());
        QCOMPARE(*s->errorMessage(), SecureStoreError::describe(SecureStoreError::Kind::NoAnswer));
        QCOMPARE(s->step(), Step::connecting);
        // The token is read before the check is built, so a failed read sends nothing.
        QVERIFY(m_fake->requests().isEmpty());
    }

    // A valid token against the stand-in backend: data, setup, done, then the dashboard.
    void successOpensDashboard()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        // Signing in first provides the valid token that the screen's check then needs.
        QVERIFY(backend.signIn(QString::fromLatin1(BackendProcess::demoOwnerEmail),
                               QString::fromLatin1(BackendProcess::demoPassword)));
        PageHarness h;
        QPointer<SplashScreen> s = new SplashScreen(h.host());
        h.show(s);
        QList<Step> steps;
        QTimer watch;
        // Records a step whenever it differs from the last one seen. The pointer is tested because
        // the screen is deleted while the timer still runs. A short step can fall between two
        // samples, so only the last entry is compared later.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (s && (steps.isEmpty() || steps.last() != s->step()))
                steps << s->step();
        });
        watch.start(1);
        // The screen may be replaced before this poll sees done, so its deletion ends the wait
        // too. The recorded steps then supply the proof.
        QTRY_VERIFY_WITH_TIMEOUT(!s || s->step() == Step::done, 30000);
        if (s) {
            QCOMPARE(shownStatus(s), u"مرحباً بك! 👋"_s);
            // Done is position 3: bars 0 to 3 are lit and all three dots are lit at size 10.
            verifyPosition(s, 3);
        }
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainDashboard *>(h.host()->top()), 10000);
        QTRY_VERIFY(!s);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last(), Step::done);
        QVERIFY(AppGlobals::currentUser
                && AppGlobals::currentUser->userEmail == QString::fromLatin1(BackendProcess::demoOwnerEmail));
        QVERIFY(AppGlobals::currentVendor.has_value());
        QVERIFY(AppGlobals::productsModel.has_value());
        QVERIFY(m_exits.isEmpty());
        // The token is static and would outlast this backend.
        BackendProcess::token.reset();
    }

    // Pictures of the loading section and the error card in both themes.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("error");
        QTest::newRow("splash_loading_dark") << true << false;
        QTest::newRow("splash_loading_light") << false << false;
        QTest::newRow("splash_error_dark") << true << true;
        QTest::newRow("splash_error_light") << false << true;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, error);
        m_reply = [error](const RecordedRequest &) {
            return error ? ScriptedReply::drop() : ScriptedReply::json(R"({"message":"x"})");
        };
        PageHarness h;
        h.setDark(dark);
        auto *s = new SplashScreen(h.host());
        h.show(s);
        if (error) {
            QTRY_VERIFY(s->errorMessage());
            // A short pause that lets the card appear before the picture is taken.
            QTest::qWait(60);
        } else {
            // Second 8 is late enough for the reload button to be in the picture.
            QTRY_VERIFY(s->elapsedSeconds() >= 8);
        }
        const QImage shot = h.shot(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!shot.isNull());
    }
};

// Supplies main() with an application object. The moc include below is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestSplashScreen)
#include "splash_screen_test.moc"
