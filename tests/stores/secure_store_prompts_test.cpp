// The secure store on a desktop whose keyring asks the user: gnome-keyring on a bus of this test's
// own, its prompts answered by a stand-in for gcr's prompter, late, cancelled or never, and a bus
// with no Secret Service at all.
#include "src/app_secured.h"
#include "tests/stores/keyring_session.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Kind = SecureStoreError::Kind;

namespace {

const QByteArray keyringPassword = "prompt-keyring";

// The kind of the failure an operation ended with; none when it succeeded.
template<class T> std::optional<Kind> failureOf(QCoro::Task<T> task, QString *message = nullptr)
{
    try {
        waitTask(std::move(task));
    } catch (const SecureStoreError &e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    return std::nullopt;
}

QString shown(const std::optional<QString> &token)
{
    return token.value_or(u"<none>"_s);
}

} // namespace

class TestSecureStorePrompts : public QObject
{
    Q_OBJECT

    KeyringSession _session;
    std::unique_ptr<FakePrompter> _prompter;

private slots:
    void initTestCase()
    {
        QString problem;
        QVERIFY2(_session.startBus(&problem), qPrintable(problem));
        AppSecured::setServiceName(u"sorvanta_test_prompts"_s);
        AppSecured::setTimeLimit(20s);
        AppSecured::setNoticeDelay(400ms);
    }

    // Nothing on the bus answers for the Secret Service: the token is kept in memory for this run.
    void noSecretService()
    {
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Missing);
        QVERIFY(!AppSecured::isKeptInMemory());
        QCOMPARE(failureOf(AppSecured::saveString(u"tok"_s)), std::nullopt);
        QVERIFY(AppSecured::isKeptInMemory());
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"tok"_s);
        QCOMPARE(failureOf(AppSecured::saveString(u"tok-2"_s)), std::nullopt);
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"tok-2"_s);
        QVERIFY(!AppSecured::isWaiting());
        // A sign-out forgets it; nothing was kept in a store, so there is nothing to fail at.
        QCOMPARE(failureOf(AppSecured::clear()), std::nullopt);
        QVERIFY(!AppSecured::isKeptInMemory());
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Missing);
    }

    void keyringStarts()
    {
        QString problem;
        QVERIFY2(_session.startKeyring(keyringPassword, &problem), qPrintable(problem));
        _prompter = std::make_unique<FakePrompter>();
        QVERIFY2(_prompter->start(&problem), qPrintable(problem));
        waitTask(AppSecured::saveString(u"unlocked"_s));
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"unlocked"_s);
        QCOMPARE(_prompter->prompts(), 0);
        QVERIFY(!AppSecured::isKeptInMemory());
    }

    // The user types the keyring's password a few seconds in: the store waits for it, says after
    // the notice delay that it waits for the keyring, and stops saying so once answered.
    void lockedKeyringAnsweredLate()
    {
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Password, 2500, keyringPassword);
        QSignalSpy notices(AppSecured::notifier(), &SecureStoreNotifier::waitingChanged);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(AppSecured::saveString(u"after-the-prompt"_s)), std::nullopt);
        QCOMPARE_GE(clock.elapsed(), 2400);
        QCOMPARE(_prompter->prompts(), 1);
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).at(0).toBool(), true);
        QCOMPARE(notices.at(1).at(0).toBool(), false);
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"after-the-prompt"_s);
    }

    // While the keyring waits for its prompt, the splash screen's status line says so.
    void splashSaysItWaitsForTheKeyring()
    {
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Password, 2500, keyringPassword);
        SplashScreen::setTimeScaleForTesting(0.03);
        auto save = AppSecured::saveString(u"typed-late"_s);
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        auto *status = s->findChild<QLabel *>(u"statusText"_s);
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), AppSecured::waitingMessage(), 5000);
        h.shot(u"splash_waiting_for_keyring"_s);
        waitTask(std::move(save));
        QTRY_VERIFY(status->text() != AppSecured::waitingMessage());
    }

    // Cancelled, the prompt is a refusal: the sign-in could not be kept, never "the session ended".
    void promptCancelled()
    {
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Cancel, 300);
        QString message;
        QCOMPARE(failureOf(AppSecured::saveString(u"cancelled"_s), &message), Kind::Refused);
        QCOMPARE(message, SecureStoreError::describe(Kind::Refused));
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Refused);
        QVERIFY(!AppSecured::isWaiting());
    }

    // After the sign-in whose token the keyring refused, the splash screen says so: it sends no
    // token check, and never shows that the session ended.
    void splashShowsTheRefusal()
    {
        SplashScreen::setTimeScaleForTesting(0.03);
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Refused);
        PageHarness h;
        auto *s = new SplashScreen(h.host());
        h.show(s);
        QTRY_VERIFY_WITH_TIMEOUT(s->errorMessage().has_value(), 10000);
        QCOMPARE(*s->errorMessage(), SecureStoreError::describe(Kind::Refused));
        QCOMPARE(s->step(), SplashScreen::LoadStep::connecting);
        h.setDark(true);
        QTest::qWait(100);
        h.shot(u"splash_keyring_refused_dark"_s);
    }

    // Asked again, the keyring prompts anew; unlocked there, it keeps the token it was refused.
    void saveAgainAfterRefusal()
    {
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Refused);
        const int refused = _prompter->prompts();
        _prompter->setAnswer(FakePrompter::Answer::Cancel, 300);
        QCOMPARE(failureOf(AppSecured::saveAgain()), Kind::Refused);
        QCOMPARE(_prompter->prompts(), refused + 1);
        QCOMPARE(failureOf(AppSecured::readString()), Kind::Refused);

        _prompter->setAnswer(FakePrompter::Answer::Password, 300, keyringPassword);
        QCOMPARE(failureOf(AppSecured::saveAgain()), std::nullopt);
        QCOMPARE(_prompter->prompts(), refused + 2);
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"cancelled"_s);
        // Nothing lost now: nothing to ask.
        QCOMPARE(failureOf(AppSecured::saveAgain()), std::nullopt);
        QCOMPARE(_prompter->prompts(), refused + 2);
    }

    // Nobody answers within the (shortened) limit: the same kind of message, and the notice ends.
    void promptNeverAnswered()
    {
        QString problem;
        QVERIFY2(_session.lockDefault(&problem), qPrintable(problem));
        _prompter->setAnswer(FakePrompter::Answer::Never, 0);
        AppSecured::setTimeLimit(2s);
        QSignalSpy notices(AppSecured::notifier(), &SecureStoreNotifier::waitingChanged);
        QString message;
        QCOMPARE(failureOf(AppSecured::saveString(u"unanswered"_s), &message), Kind::NoAnswer);
        QCOMPARE(message, SecureStoreError::describe(Kind::NoAnswer));
        QCOMPARE(notices.size(), 2);
        QVERIFY(!AppSecured::isWaiting());
        AppSecured::setTimeLimit(20s);
    }

    void cleanupTestCase()
    {
        _prompter.reset();
        _session.stopKeyring();
    }
};

QTEST_MAIN(TestSecureStorePrompts)
#include "secure_store_prompts_test.moc"
