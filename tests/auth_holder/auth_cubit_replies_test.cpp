/*
 * Runs the sign-in, sign-up and password reset of AuthCubit against a fake backend and follows one
 * reply through its effects: the states shown, the token in secured storage and the form fields.
 * Two table tests cover replies and requests, and three single tests cover overlapping calls and a
 * holder deleted early. The token store and AppGlobals::country outlive a test, so init() resets
 * both before each row. The store is a real keyring, which is why the run depends on a session
 * bus.
 */
#include "tests/auth_holder/auth_states.h"

#include "src/app_globals.h"
#include "src/app_secured.h"
#include "tests/support/service_bench.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The state text for replies that cannot be used, not just for a lost connection: html, a JSON
// array or a message that is no text end here too.
const QString connection = u"Error: تحقق من الإتصال بالإنترنت"_s;
// In form order: user name, shop name, e-mail, phone, password, a sixth text that no request below
// carries, and address. The values only need to be recognisable when the test asks whether the
// form was kept.
const QStringList typed {u"n"_s, u"s"_s, u"e@shop.test"_s, u"1"_s, u"pw"_s, u"pw"_s, u"a"_s};

// Gives a missing token a visible text, so that stored and expected values compare as plain
// strings and a failure is easy to read.
QString shown(const std::optional<QString> &token)
{
    return token.value_or(u"<none>"_s);
}

} // namespace

class TestAuthCubitReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the other tests, which would otherwise fail
        // one by one at the token store.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "needs a session bus with gnome-keyring: run through ./test.sh");
        // Has to be set before the first init(), because that clears the store under this name.
        AppSecured::setServiceName(u"sorvanta_test_auth_cubit_replies"_s);
    }

    void init()
    {
        waitTask(AppSecured::clear());
        // The request table sets other spellings of the country, so the usual one is put back
        // here.
        AppGlobals::country = u"egypt"_s;
    }

    void replyGivesStatesTokenAndFields_data()
    {
        // One row is an operation and a reply, followed by the states in order, the token left in
        // the store and whether the form ends empty.
        QTest::addColumn<AuthOp>("op");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("emptied");

        const auto json = [](const char *body, int status = 200) {
            return ScriptedReply::json(body, status);
        };
        // Expected for sign-in and sign-up, where success also leads onward; a reset gives a plain
        // "Success: " instead.
        const QString go = u"Success+go: "_s;
        QTest::newRow("sign-in stores the token")
            << AuthOp::signIn << json(R"({"success":true,"message":"أهلاً","user_token":"t-1"})")
            << QStringList {u"Loading"_s, go + u"أهلاً"_s} << u"t-1"_s << true;
        // "success" decides, whatever the message says.
        QTest::newRow("message mentions error")
            << AuthOp::signIn << json(R"({"success":true,"message":"no error here","user_token":"t-2"})")
            << QStringList {u"Loading"_s, go + u"no error here"_s} << u"t-2"_s << true;
        QTest::newRow("sign-up stores the token")
            << AuthOp::signUp << json(R"({"success":true,"message":"تم","user_token":"t-3"})")
            << QStringList {u"Loading"_s, go + u"تم"_s} << u"t-3"_s << true;
        // A token is not required for success: absent or null, the state is the same, nothing is
        // stored and the form is still emptied.
        QTest::newRow("no token") << AuthOp::signIn << json(R"({"success":true,"message":"ok"})")
                                  << QStringList {u"Loading"_s, go + u"ok"_s} << u"<none>"_s << true;
        QTest::newRow("null token") << AuthOp::signUp
                                    << json(R"({"success":true,"message":"ok","user_token":null})")
                                    << QStringList {u"Loading"_s, go + u"ok"_s} << u"<none>"_s << true;
        // The success state is already out when the token turns out to be a number, so a
        // connection error follows it. The form is kept, which shows that emptying it comes after
        // the token step.
        QTest::newRow("sign-in token not a text")
            << AuthOp::signIn << json(R"({"success":true,"message":"ok","user_token":5})")
            << QStringList {u"Loading"_s, go + u"ok"_s, connection} << u"<none>"_s << false;
        // Sign-up meets the same kind of bad token without an error state: success stays the last
        // one. Nothing is stored and the fields are kept.
        QTest::newRow("sign-up token not a text")
            << AuthOp::signUp << json(R"({"success":true,"message":"ok","user_token":{"t":1}})")
            << QStringList {u"Loading"_s, go + u"ok"_s} << u"<none>"_s << false;
        QTest::newRow("reset ignores a token")
            << AuthOp::reset << json(R"({"success":true,"message":"أُرسل","user_token":"t-4"})")
            << QStringList {u"Loading"_s, u"Success: أُرسل"_s} << u"<none>"_s << true;
        // The 403 does not hide the reply: its message is shown and the form stays filled for
        // another try.
        QTest::newRow("success false")
            << AuthOp::signIn << json(R"({"success":false,"message":"موقوف"})", 403)
            << QStringList {u"Loading"_s, u"Error: موقوف"_s} << u"<none>"_s << false;
        // Only a JSON true counts as success. The text "true" is treated like false, and so is an
        // absent flag in the next row.
        QTest::newRow("success as text")
            << AuthOp::signUp << json(R"({"success":"true","message":"m","user_token":"t"})")
            << QStringList {u"Loading"_s, u"Error: m"_s} << u"<none>"_s << false;
        QTest::newRow("success absent") << AuthOp::reset << json(R"({"message":"m"})")
                                        << QStringList {u"Loading"_s, u"Error: m"_s} << u"<none>"_s << false;
        // An error state takes its text from the message, so without one the connection text has
        // to stand in.
        QTest::newRow("false without message")
            << AuthOp::signIn << json(R"({"success":false})") << QStringList {u"Loading"_s, connection}
            << u"<none>"_s << false;
        // The message is read before success is announced: with a number in its place no success
        // state appears, although the flag is true.
        QTest::newRow("message not a text") << AuthOp::signUp << json(R"({"success":true,"message":7})")
                                            << QStringList {u"Loading"_s, connection} << u"<none>"_s << false;
        QTest::newRow("reply not an object")
            << AuthOp::reset << json(R"(["success",true])") << QStringList {u"Loading"_s, connection}
            << u"<none>"_s << false;
        QTest::newRow("reply not JSON")
            << AuthOp::signIn << ScriptedReply::typed(200, "text/html", "<html>oops</html>")
            << QStringList {u"Loading"_s, connection} << u"<none>"_s << false;
        // Unlike the 403 above, this reply never gets its message shown, although its body is well
        // formed.
        QTest::newRow("sign-up status 500")
            << AuthOp::signUp << json(R"({"success":false,"message":"خطأ"})", 500)
            << QStringList {u"Loading"_s, connection} << u"<none>"_s << false;
        QTest::newRow("connection dropped") << AuthOp::reset << ScriptedReply::drop()
                                            << QStringList {u"Loading"_s, connection} << u"<none>"_s << false;
    }

    void replyGivesStatesTokenAndFields()
    {
        QFETCH(AuthOp, op);
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, states);
        QFETCH(QString, stored);
        QFETCH(bool, emptied);

        ServiceBench bench;
        bench.backend.setDefaultReply(reply);
        // The log is attached before the operation starts, or it would miss Loading. Locals are
        // destroyed in reverse order, so the log goes before the cubit it watches and the cubit
        // before the bench.
        AuthCubit c;
        StateLog log(c);
        fillFields(c, typed);
        waitTask(runOp(c, op));
        QCOMPARE(log.states, states);
        // Issued after any store the holder started, so it sees that store's outcome.
        QCOMPARE(shown(waitTask(AppSecured::readString())), stored);
        QCOMPARE(fieldTexts(c), emptied ? noFields : typed);
    }

    void requestCarriesTheTypedFields_data()
    {
        QTest::addColumn<AuthOp>("op");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("path");
        QTest::addColumn<SentFields>("sent");

        // Every text but the password loses its surrounding blanks.
        const QStringList blanks {u" سارة "_s, u" متجر "_s, u"  e@shop.test "_s, u" 0100 "_s,
                                  u" p w "_s,  u"other"_s,  u"\tالقاهرة "_s};
        // The password keeps its blanks, since they may be part of it, while the e-mail is
        // trimmed. The remaining fields are not sent.
        QTest::newRow("sign-in") << AuthOp::signIn << blanks << u"egypt"_s
                                 << u"/backend/public/auth/login.php"_s
                                 << SentFields {{u"user_email"_s, u"e@shop.test"_s},
                                                {u"user_password"_s, u" p w "_s}};
        QTest::newRow("reset") << AuthOp::reset << blanks << u"egypt"_s
                               << u"/backend/public/auth/reset_password.php"_s
                               << SentFields {{u"user_email"_s, u"e@shop.test"_s}};
        // The country is trimmed and put in lower case, so "  EGYPT " goes out as egypt, and the
        // currency is derived from it. The sixth text, "other", differs from the password and is
        // neither sent nor a reason to refuse.
        QTest::newRow("sign-up") << AuthOp::signUp << blanks << u"  EGYPT "_s
                                 << u"/backend/public/auth/register.php"_s
                                 << SentFields {
                                        {u"gym_name"_s, u"متجر"_s},      {u"gym_address"_s, u"القاهرة"_s},
                                        {u"user_name"_s, u"سارة"_s},     {u"user_email"_s, u"e@shop.test"_s},
                                        {u"user_phone"_s, u"0100"_s},    {u"user_password"_s, u" p w "_s},
                                        {u"user_country"_s, u"egypt"_s}, {u"user_currency"_s, u"ج.م"_s}};
        // Nothing is checked before sending.
        QTest::newRow("sign-in, all empty")
            << AuthOp::signIn << noFields << u"egypt"_s << u"/backend/public/auth/login.php"_s
            << SentFields {{u"user_email"_s, u""_s}, {u"user_password"_s, u""_s}};
        // Country and currency are still filled in, because they come from AppGlobals and not from
        // the form.
        QTest::newRow("sign-up, all empty")
            << AuthOp::signUp << noFields << u"egypt"_s << u"/backend/public/auth/register.php"_s
            << SentFields {{u"gym_name"_s, u""_s},          {u"gym_address"_s, u""_s},
                           {u"user_name"_s, u""_s},         {u"user_email"_s, u""_s},
                           {u"user_phone"_s, u""_s},        {u"user_password"_s, u""_s},
                           {u"user_country"_s, u"egypt"_s}, {u"user_currency"_s, u"ج.م"_s}};
    }

    void requestCarriesTheTypedFields()
    {
        QFETCH(AuthOp, op);
        QFETCH(QStringList, fields);
        QFETCH(QString, country);
        QFETCH(QString, path);
        QFETCH(SentFields, sent);

        ServiceBench bench;
        // A refusal is enough here, as just the request is examined, and it leaves no token
        // behind.
        bench.backend.setDefaultReply(ScriptedReply::json(R"({"success":false,"message":"m"})"));
        AuthCubit c;
        fillFields(c, fields);
        // Set after the cubit is built and before the operation, so the row also shows that the
        // country is read when the request is made.
        AppGlobals::country = country;
        waitTask(runOp(c, op));
        // Guards first() below, which needs at least one recorded request, and shows that the
        // operation sent no second one.
        QCOMPARE(bench.backend.requests().size(), 1);
        const RecordedRequest &r = bench.backend.requests().first();
        QCOMPARE(r.path, path);
        QCOMPARE(ServiceBench::fieldsOf(r), sent);
        // No logo part: the form never sets one.
        if (op == AuthOp::signUp)
            for (const MultipartPart &part : FakeBackend::parseMultipart(r))
                QVERIFY(!part.fileName());
    }

    // A second operation is not refused; each reply gets its own states.
    void twoRequestsInFlight()
    {
        ServiceBench bench;
        bench.backend.setDefaultReply(ScriptedReply::json(R"({"success":false,"message":"m"})"));
        AuthCubit c;
        StateLog log(c);
        // Both calls start before either is waited for, so no reply can be handled in between.
        // That gives the two Loading states in a row.
        auto first = c.loginUser();
        auto second = c.loginUser();
        waitTask(std::move(first));
        waitTask(std::move(second));
        // The extra parentheses are needed because the preprocessor would take the commas inside
        // the braces as separate macro arguments.
        QCOMPARE(log.states, (QStringList {u"Loading"_s, u"Loading"_s, u"Error: m"_s, u"Error: m"_s}));
    }

    // The holder may end while its request is on its way; the reply is then dropped.
    void holderGoneBeforeReply()
    {
        ServiceBench bench;
        bench.backend.setDefaultReply(
            ScriptedReply::json(R"({"success":true,"message":"ok","user_token":"t"})"));
        // A raw pointer lets the test choose the moment of deletion: after the request has started
        // and before the event loop can deliver the reply.
        auto *c = new AuthCubit;
        auto task = c->loginUser();
        delete c;
        // The task outlives its holder and still has to finish; waiting for it makes sure the
        // reply had its chance to store "t" before the token is read.
        waitTask(std::move(task));
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"<none>"_s);
    }

    // A page that ends on the success itself: the token is stored all the same.
    void holderGoneOnSuccess()
    {
        ServiceBench bench;
        bench.backend.setDefaultReply(
            ScriptedReply::json(R"({"success":true,"message":"ok","user_token":"t-9"})"));
        auto *c = new AuthCubit;
        // The check skips the Loading state, which is announced through the same signal. Deleting
        // the holder inside its own signal means that the code after the announcement may no
        // longer touch it, yet the token must still reach the store.
        connect(c, &StateHolder::changed, c, [c] {
            if (c->is<AuthSuccess>())
                delete c;
        });
        waitTask(c->loginUser());
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"t-9"_s);
    }
};

// No GUI is needed: the form fields are set and read through helpers, and an event loop is enough
// for the tasks.
QTEST_GUILESS_MAIN(TestAuthCubitReplies)
#include "auth_cubit_replies_test.moc"
