/*
 * Drives AuthCubit through sign-up, sign-in and password reset against a backend process started
 * once for the whole class. Each test fills the form, waits for the operation, then compares three
 * results: the sequence of emitted states, the texts left in the fields and the token in secure
 * storage. Success empties the form and failure leaves it as typed. The stored token, the base URL
 * and the country outlive a single test, so init() resets them before each test and each data row.
 */
#include "tests/auth_holder/auth_states.h"

#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/wait_task.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sign-up hashes a password on the backend; a loaded machine running sanitized builds is slow.
constexpr std::chrono::seconds slowLimit {120};

// The Error: prefix is added by describe(), so these constants match StateLog entries and not the
// bare message held in the state.
const QString connection = u"Error: تحقق من الإتصال بالإنترنت"_s;
const QString wrongCredentials = u"Error: البريد الإلكتروني أو كلمة المرور غير صحيحة"_s;

// An empty result means that no token is stored, which the failure tests compare with
// std::nullopt.
std::optional<QString> storedToken()
{
    return waitTask(AppSecured::readString(), slowLimit);
}

// The account the token belongs to, as the backend's token check reports it.
Json accountOf(const QString &token)
{
    // The token is static, so it is set for this one check and reset before the result is judged.
    // Both return paths therefore leave it empty for the next request.
    BackendProcess::token = token;
    const ServiceResult r = waitTask(AuthApi().tokenChecker(), slowLimit);
    BackendProcess::token.reset();
    // A failed check gives a null Json. Callers test is_object() first, or index it and get a
    // mismatch instead of an account.
    if (!r.hasValue() || r.successIsFalse())
        return Json();
    return r.json();
}

QString textOf(const Json &value)
{
    // A value that is not a string is dumped, since get<std::string>() would throw on it. A
    // missing member thus compares as the text null and shows up in the failure output.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace

class TestAuthCubit : public QObject
{
    Q_OBJECT

    BackendProcess backend;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip all the test functions, so a missing
        // session bus is reported once, with the remedy.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "needs a session bus with gnome-keyring: run through ./test.sh");
        // Set before init() first clears the store, so that clearing and the later reads work
        // under this test's own service name.
        AppSecured::setServiceName(u"sorvanta_test_auth_cubit"_s);
        QVERIFY(backend.start(true));
    }

    void init()
    {
        waitTask(AppSecured::clear());
        // The backend-down test points the base URL at a dead port, and signUpThenSignIn() alters
        // the country. Both are undone here.
        RequestFrame::setBaseUrlForTesting(backend.baseUrl());
        AppGlobals::country = u"egypt"_s;
    }

    void signUpThenSignIn()
    {
        AuthCubit up;
        // The log is attached after construction, so it starts with the first change. The initial
        // state is checked separately for that reason.
        StateLog log(up);
        QCOMPARE(describe(up.state()), u"Initial"_s);
        // Blanks around every text but the password, which is sent as typed.
        fillFields(up,
                   {u"  سارة أحمد "_s, u" متجر النور "_s, u"  new.owner@shop.test "_s, u" 0100 "_s,
                    u" pass word 1"_s, u" pass word 1"_s, u" القاهرة "_s});
        // Blanks and capitals on purpose: the account read back below must say egypt.
        AppGlobals::country = u"  EGYPT "_s;
        waitTask(up.createUser(), slowLimit);
        QCOMPARE(log.states, (QStringList {u"Loading"_s, u"Success+go: تم إنشاء الحساب بنجاح"_s}));

        const std::optional<QString> first = storedToken();
        QVERIFY(first && !first->isEmpty());
        // Polled because the fields may be emptied a little after the success state, once the
        // token is stored.
        QTRY_COMPARE(fieldTexts(up), noFields);
        Json account = accountOf(*first);
        QVERIFY2(account.is_object(), account.dump().c_str());
        QCOMPARE(textOf(account["user"]["user_email"]), u"new.owner@shop.test"_s);
        QCOMPARE(textOf(account["user"]["user_name"]), u"سارة أحمد"_s);
        QCOMPARE(textOf(account["user"]["user_country"]), u"egypt"_s);
        QCOMPARE(textOf(account["user"]["user_type"]), u"owner"_s);
        QCOMPARE(textOf(account["gym"]["gym_name"]), u"متجر النور"_s);

        AuthCubit in;
        StateLog inLog(in);
        in.emailController.setText(u"new.owner@shop.test"_s);
        // This password lacks the leading blank used at sign-up and must be refused. The second
        // attempt adds the blank and succeeds, which shows that neither operation trims the
        // password. The e-mail is not typed again because a failed sign-in keeps it.
        in.passwordController.setText(u"pass word 1"_s);
        waitTask(in.loginUser(), slowLimit);
        in.passwordController.setText(u" pass word 1"_s);
        waitTask(in.loginUser(), slowLimit);
        QCOMPARE(inLog.states,
                 (QStringList {u"Loading"_s, wrongCredentials, u"Loading"_s,
                               u"Success+go: تم تسجيل الدخول بنجاح"_s}));
        const std::optional<QString> second = storedToken();
        // Signing in must issue a new token, not repeat the one from sign-up, and the new one must
        // lead to the same account.
        QVERIFY(second && *second != *first);
        QCOMPARE(textOf(accountOf(*second)["user"]["user_email"]), u"new.owner@shop.test"_s);
        QTRY_COMPARE(fieldTexts(in), noFields);
    }

    void wrongPasswordTwice()
    {
        AuthCubit c;
        StateLog log(c);
        const QStringList typed {
            u""_s, u""_s, QString::fromLatin1(BackendProcess::demoOwnerEmail), u""_s, u"demo-shop-2024"_s,
            u""_s, u""_s};
        fillFields(c, typed);
        waitTask(c.loginUser(), slowLimit);
        // The second failure equals the first, yet it must be emitted again. A holder that dropped
        // equal states would leave fewer than four entries.
        waitTask(c.loginUser(), slowLimit);
        QCOMPARE(log.states, (QStringList {u"Loading"_s, wrongCredentials, u"Loading"_s, wrongCredentials}));
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(fieldTexts(c), typed);
    }

    void refusedSignUp_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("e-mail taken") << QString::fromLatin1(BackendProcess::demoOwnerEmail)
                                      << u"long enough 1"_s << u"Error: البريد الإلكتروني مسجل بالفعل"_s;
        QTest::newRow("short password")
            << u"fresh@shop.test"_s << u"short"_s << u"Error: كلمة المرور يجب ألا تقل عن 8 أحرف"_s;
        // The empty e-mail makes the test leave the name and the store name empty too, so the
        // store name is what the error complains about.
        QTest::newRow("all fields empty") << u""_s << u""_s << u"Error: اسم المتجر مطلوب"_s;
    }

    void refusedSignUp()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        AuthCubit c;
        StateLog log(c);
        // The name and store name follow the e-mail: filled in for the first two rows, so that
        // only the e-mail or the password can be at fault, and empty for the last.
        const QStringList typed {email.isEmpty() ? u""_s : u"ليلى"_s,
                                 email.isEmpty() ? u""_s : u"متجر"_s,
                                 email,
                                 u""_s,
                                 password,
                                 password,
                                 u""_s};
        fillFields(c, typed);
        waitTask(c.createUser(), slowLimit);
        QCOMPARE(log.states, (QStringList {u"Loading"_s, error}));
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(fieldTexts(c), typed);
    }

    void resetEmptiesEveryField()
    {
        AuthCubit c;
        StateLog log(c);
        // Every field gets a text, including those a reset has no use for, because all seven must
        // be empty afterwards.
        fillFields(c, {u"n"_s, u"s"_s, u" owner@demo.shop "_s, u"p"_s, u"pw"_s, u"pw"_s, u"a"_s});
        waitTask(c.resetPassword(), slowLimit);
        QCOMPARE(log.states,
                 (QStringList {
                     u"Loading"_s,
                     u"Success: إذا كان البريد الإلكتروني مسجلاً لدينا فستصلك رسالة لاستعادة كلمة المرور"_s}));
        // At once: there is no token to wait for.
        QCOMPARE(fieldTexts(c), noFields);
        QCOMPARE(storedToken(), std::nullopt);
    }

    void backendDownKeepsFieldsAndStoresNoToken_data()
    {
        QTest::addColumn<AuthOp>("op");
        QTest::newRow("sign-in") << AuthOp::signIn;
        QTest::newRow("sign-up") << AuthOp::signUp;
        QTest::newRow("reset") << AuthOp::reset;
    }

    void backendDownKeepsFieldsAndStoresNoToken()
    {
        QFETCH(AuthOp, op);
        // Replaces the address set by init() with a local port that has no listener, so the
        // request fails without any reply.
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:%1"_s.arg(FakeBackend::unusedPort())));
        AuthCubit c;
        StateLog log(c);
        // The confirmation x differs from the password, yet sign-up still ends in the connection
        // error. The holder does not compare the two itself; that check is made on the screen.
        const QStringList typed {
            u"n"_s, u"s"_s, u"owner@demo.shop"_s, u"p"_s, QString::fromLatin1(BackendProcess::demoPassword),
            u"x"_s, u"a"_s};
        fillFields(c, typed);
        waitTask(runOp(c, op), slowLimit);
        QCOMPARE(log.states, (QStringList {u"Loading"_s, connection}));
        QCOMPARE(fieldTexts(c), typed);
        QCOMPARE(storedToken(), std::nullopt);
    }
};

// No widgets are involved, so a QCoreApplication is enough to run the event loop that the tasks
// need.
QTEST_GUILESS_MAIN(TestAuthCubit)
#include "auth_cubit_test.moc"
