/*
 * Drives RequestFrame::send() against in-process FakeBackend servers and checks both directions:
 * the bytes that reach the server and the result that comes back. Before each data row, init()
 * starts two fresh servers, points the client's base, currency and token hooks at them and resets
 * the token globals; cleanup() undoes this. The `*_data()` functions fill tables of case records,
 * and the test functions turn a record into a RequestFrame::Call, run it through call() and
 * compare the resulting Outcome. Value, failure text, no value and exception all end up in that
 * one Outcome, so a table can state which of them an endpoint must give. The token and captured
 * log lines live in globals because the hooks that use them are plain functions.
 */
#include "services/apis/request_frame.h"
#include "src/app_secured.h"
#include "tests/support/fake_backend.h"
#include "tests/support/service_outcome.h"
#include "tests/support/wait_task.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// What fakeToken() hands out. An unset optional stands for no stored token, which is a different
// case from a failing read.
std::optional<QString> g_token;
bool g_tokenFails = false;
int g_tokenReads = 0;

// Stands in for the stored-token read. Switching g_tokenFails makes the awaiting code see
// SecureStoreError, since an exception thrown in the coroutine body is rethrown at the co_await.
QCoro::Task<std::optional<QString>> fakeToken()
{
    // Counted before the failure check, so a read that throws still counts;
    // tokenReadFailurePropagates() expects 1 after such a read.
    ++g_tokenReads;
    if (g_tokenFails)
        throw SecureStoreError(SecureStoreError::Kind::Refused);
    co_return g_token;
}

// One flat record for the four ways a call can end, so tests compare fields and need no try blocks
// of their own. Which fields are filled depends on kind: json for Value, text for Failure, text
// and thrownType for Thrown.
struct Outcome
{
    enum class Kind { Value, Failure, None, Thrown };
    Kind kind = Kind::None;
    Json json;
    QString text; // the failure text, or the thrown failure's text
    QByteArray thrownType;
};

// Awaits the call and folds its result or exception into an Outcome. The call is taken by value so
// that the coroutine frame owns it across suspension.
QCoro::Task<Outcome> runCall(RequestFrame::Call call)
{
    // Starts as Kind::None and stays so when the result has neither a value nor a failure; that is
    // how the "no-value" endpoints are recognised.
    Outcome o;
    try {
        const ServiceResult r = co_await RequestFrame::send(std::move(call));
        if (r.hasValue()) {
            o.kind = Outcome::Kind::Value;
            o.json = r.json();
        } else if (r.isFailure()) {
            o.kind = Outcome::Kind::Failure;
            o.text = r.failureText();
        }
    } catch (const RequestError &e) {
        o.kind = Outcome::Kind::Thrown;
        o.thrownType = "RequestError";
        o.text = e.description();
    } catch (const SecureStoreError &e) {
        o.kind = Outcome::Kind::Thrown;
        o.thrownType = "SecureStoreError";
        o.text = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        // A different std::exception is kept as "other" rather than passed on. replies() accepts
        // only "RequestError" for a thrown row, so an unexpected type fails there with its text
        // shown.
        o.kind = Outcome::Kind::Thrown;
        o.thrownType = "other";
        o.text = QString::fromUtf8(e.what());
    }
    co_return o;
}

// Turns the coroutine into an ordinary return value, so a test can inspect the servers' recorded
// requests and the globals on its next line.
Outcome call(RequestFrame::Call c)
{
    return waitTask(runCall(std::move(c)), std::chrono::seconds(20));
}

// A valid body of the endpoint's kind.
BodyBuilder sampleBody(EndpointId id)
{
    // The kind comes from the endpoint table, so a row that only cares about the reply need not
    // know what body its endpoint takes. What is returned is a builder, not a body: building
    // happens when the builder is called.
    switch (endpoint(id).body) {
    case BodyKind::None:
        return {};
    case BodyKind::Form:
        return [] {
            return RequestBody(FormFields {{u"key"_s, u"value"_s}});
        };
    case BodyKind::JsonText:
    case BodyKind::JsonTextJsonType:
        return [] {
            return RequestBody(JsonBody {Json {{"ids", Json::array({1, 2})}}});
        };
    case BodyKind::Multipart:
        return [] {
            return RequestBody(MultipartBody {{{u"name"_s, u"value"_s}}, std::nullopt});
        };
    }
    // Reached only if the value matches no case above. The switch has no default label, so a
    // compiler can still warn when a new BodyKind is not handled.
    return {};
}

// A reader that accepts only a JSON object, as the records do.
void requireObject(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("the reply is not an object");
}

// Bridges u8 literals, whose characters are char8_t in C++20, to QByteArray's const char pointer.
// The length is found from the terminating NUL, so text with an embedded NUL would be cut there.
QByteArray utf8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

// Deliberately not JSON: a parser stops at the leading "<", so a call that decodes this page must
// report a decoding failure.
const QByteArray notFoundPage = "<html><body>Not Found</body></html>";

// One row of replies(): the call to make, what the server answers and how the call must end. The
// helpers below initialise it by position, so the order of the first five fields must not change.
// The chained methods return a reference to the same object; the row's `<<` copies it while the
// temporary is still alive.
struct ReplyCase
{
    EndpointId endpoint = EndpointId::TokenChecker;
    ScriptedReply reply;
    Outcome::Kind kind = Outcome::Kind::Value;
    QString text = {}; // exact failure text; for a described failure, a part of its description
    bool described = false;
    Json json = {};
    // Moves both base addresses to unused ports, so the row's reply is never served.
    bool networkDown = false;
    // Unset means sampleBody() for the endpoint. Setting it also tells replies() that no request
    // may reach the server, so it suits only bodies that fail to build.
    std::optional<BodyBuilder> body = {};
    RequestFrame::ReplyReader reader = {};
    // Applied after networkDown, so it wins for the main host when both are set.
    std::optional<QUrl> baseUrl = {};
    // Passed with each row's call; the currency endpoint puts it into its path as "egp.min.json".
    QString pathArgument = u"egp"_s;

    ReplyCase &down()
    {
        networkDown = true;
        return *this;
    }
    ReplyCase &withBody(BodyBuilder b)
    {
        body = std::move(b);
        return *this;
    }
    ReplyCase &withReader(RequestFrame::ReplyReader r)
    {
        reader = std::move(r);
        return *this;
    }
    ReplyCase &withBase(QUrl u)
    {
        baseUrl = std::move(u);
        return *this;
    }
};

// Leaves kind at its default, Value, and sets the JSON the call must return.
ReplyCase decoded(EndpointId id, ScriptedReply reply, Json json)
{
    ReplyCase c {id, std::move(reply)};
    c.json = std::move(json);
    return c;
}
// Leaves described false, so text is the whole failure text and not a part of it.
ReplyCase exactFailure(EndpointId id, ScriptedReply reply, QString text)
{
    ReplyCase c {id, std::move(reply), Outcome::Kind::Failure, std::move(text)};
    return c;
}
// "error " followed by a description that contains part.
ReplyCase describedFailure(EndpointId id, ScriptedReply reply, QString part = {})
{
    ReplyCase c {id, std::move(reply), Outcome::Kind::Failure, std::move(part), true};
    return c;
}
// Expects a result that is neither value nor failure, so there is no text to compare.
ReplyCase noValue(EndpointId id, ScriptedReply reply)
{
    return ReplyCase {id, std::move(reply), Outcome::Kind::None};
}
// Expects a RequestError to leave send(); replies() also requires its description not to be empty.
ReplyCase thrown(EndpointId id, ScriptedReply reply)
{
    return ReplyCase {id, std::move(reply), Outcome::Kind::Thrown};
}

// One row of requests(): the call and stored token going in, and the request the server must have
// recorded. Rows fill it by position, so a new field belongs at the end.
struct WireCase
{
    EndpointId endpoint = {};
    BodyBuilder body = {};
    std::optional<QString> token = {};
    QByteArray method = {};
    QString path = {};
    // Names are matched with their case, so "authorization" and "Content-Type" must be written
    // here just as they are sent.
    RawHeaders present = {}; // exact name and value
    QList<QByteArray> absent = {}; // any case
    // Unset leaves the body unchecked, while an empty QByteArray demands that the body is empty.
    std::optional<QByteArray> bodyBytes = {};
    bool currencyHost = false;
};

// One row of debugLog(). The lines must match in number and order, so an empty list states that
// the call logs nothing in the captured category.
struct LogCase
{
    EndpointId endpoint = {};
    ScriptedReply reply = {};
    BodyBuilder body = {};
    QStringList lines = {}; // "*" stands for any non-empty line
};

// A multipart part as it must arrive. The header list is compared as a whole, so order, name case
// and values all count.
struct ExpectedPart
{
    QString name = {};
    RawHeaders headers = {};
    QByteArray data = {};
};

// Global because a Qt message handler is a bare function pointer with no room for a context
// argument.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Keeps only messages of the "pos.backend" category, whatever their severity. The rest goes on to
// the earlier handler, so Qt Test's own output and unrelated warnings are not lost or counted.
void captureBackendLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "pos.backend") == 0)
        g_logLines.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// These types travel through QTest columns as QVariant-style values. The macro specialises a Qt
// template and so has to stand at global scope, after the anonymous namespace is closed.
Q_DECLARE_METATYPE(ReplyCase)
Q_DECLARE_METATYPE(WireCase)
Q_DECLARE_METATYPE(LogCase)
Q_DECLARE_METATYPE(FormFields)
Q_DECLARE_METATYPE(MultipartBody)
Q_DECLARE_METATYPE(QList<ExpectedPart>)
Q_DECLARE_METATYPE(MultipartFields)
Q_DECLARE_METATYPE(Json)

class TestRequestFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by name and runs them around each data row, not once per
    // test function. State that rows share must therefore be reset here.
    void init();
    void cleanup();

    // Slots pair up by name: the `_data` function fills the table once, then its partner runs for
    // each row. A renamed test without its renamed partner would run with no data.
    void replies_data();
    void replies();
    void requests_data();
    void requests();
    void multipart_data();
    void multipart();
    void formEncoding_data();
    void formEncoding();
    void multipartFieldsFromJson_data();
    void multipartFieldsFromJson();
    void address_data();
    void address();
    void debugLog_data();
    void debugLog();
    void largeReplyArrivesWhole_data();
    void largeReplyArrivesWhole();
    void redirectNotFollowed();
    void noCookiesKept();
    void tokenReadFailurePropagates();

private:
    // Rebuilt for each row, so checks on the number of recorded requests can count from zero.
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeBackend> m_rates;
};

void TestRequestFrame::init()
{
    // The servers must exist before the address hooks are set, because their URLs are read from
    // them.
    m_backend = std::make_unique<FakeBackend>();
    m_rates = std::make_unique<FakeBackend>();
    RequestFrame::setBaseUrlForTesting(m_backend->url());
    RequestFrame::setCurrencyUrlForTesting(m_rates->url());
    RequestFrame::setTokenSourceForTesting(&fakeToken);
    // The default token has a recognisable text: debugLog() searches the captured lines for
    // "token-1" to show that it does not leak into the log.
    g_token = u"token-1"_s;
    g_tokenFails = false;
    g_tokenReads = 0;
}

void TestRequestFrame::cleanup()
{
    // The hooks are cleared before the servers are destroyed, so the client is not left pointing
    // at a server that is gone.
    RequestFrame::setBaseUrlForTesting({});
    RequestFrame::setCurrencyUrlForTesting({});
    RequestFrame::setTokenSourceForTesting({});
    m_backend.reset();
    m_rates.reset();
}

// Covers how the same reply ends differently by endpoint. Row names state the policy: "described"
// gives "error " plus a reason, "plain" gives just "error", "no-value" gives neither value nor
// failure, and "decoding-only" describes decoding failures but lets transport and body failures
// escape as exceptions.
void TestRequestFrame::replies_data()
{
    QTest::addColumn<ReplyCase>("c");
    using E = EndpointId;
    using R = ScriptedReply;
    // Yields a builder that fails when it is run, because the field is added without a value. The
    // described row expects the field's name, product_name, in the failure text.
    const auto throwing = [] {
        return []() -> RequestBody {
            return FormFields().add(u"product_name"_s, std::optional<QString>());
        };
    };
    // The same message as bytes on the wire and as decoded JSON, shared by the charset rows.
    const QByteArray arabicJson = utf8(u8R"({"message":"تم الحفظ"})");
    const Json arabic = {{"message", "تم الحفظ"}};

    // This row and the next fix the boundary: 300 is already an error even though its body is good
    // JSON, while 299 is still decoded.
    QTest::newRow("plain-error 300 gives error")
        << exactFailure(E::ShowClients, R::json(okJson, 300), u"error"_s);
    QTest::newRow("plain-error 299 is decoded")
        << decoded(E::ShowClients, R::json(okJson, 299), Json::parse(okJson.toStdString()));
    // The 404 itself is not reported here. The page goes to the JSON reader like a normal reply,
    // and the reader's complaint becomes the failure.
    QTest::newRow("decode-any 404 html gives the JSON reader's text")
        << describedFailure(E::TokenChecker, R::typed(404, "text/html", notFoundPage), u"parse error"_s);
    QTest::newRow("decode-any 404 json is decoded")
        << decoded(E::TokenChecker, R::json(R"({"success":false})", 404), Json {{"success", false}});
    QTest::newRow("decode-any 401 success false is decoded")
        << decoded(E::TokenChecker, R::json(R"({"success":false,"message":"x"})", 401),
                   Json {{"success", false}, {"message", "x"}});
    // The bytes FF FE can never occur in UTF-8. Expecting the UTF-8 text rather than "error: 500"
    // shows that this endpoint decodes the body before it looks at the status.
    QTest::newRow("multipart 500 bad UTF-8 is a decoding failure, not error: 500")
        << describedFailure(E::AddClient, R::typed(500, "text/html", "\xff\xfe<html>"), u"UTF-8"_s);
    QTest::newRow("error-with-status 409 gives error: 409")
        << exactFailure(E::Register, R::json(okJson, 409), u"error: 409"_s);
    QTest::newRow("error-with-status edit 500 gives error: 500")
        << exactFailure(E::EditClient, R::json(okJson, 500), u"error: 500"_s);
    QTest::newRow("error-with-status 200 is decoded")
        << decoded(E::Register, R::json(R"({"user_token":"t"})"), Json {{"user_token", "t"}});
    QTest::newRow("decode-any multipart 500 json is decoded")
        << decoded(E::CreateEmployee, R::json(R"({"success":false})", 500), Json {{"success", false}});
    QTest::newRow("plain status 500 gives error")
        << exactFailure(E::UpdateProduct, R::json(okJson, 500), u"error"_s);
    QTest::newRow("decoding-only status 500 gives error")
        << exactFailure(E::AddProduct, R::json(okJson, 500), u"error"_s);
    QTest::newRow("decode-any category 500 json is decoded")
        << decoded(E::AddCategory, R::json(R"({"success":true})", 500), Json {{"success", true}});

    // One empty reply with status 200 across the policies, to show that the endpoint and not the
    // reply decides the form of the failure.
    QTest::newRow("empty body described") << describedFailure(E::TokenChecker, R::json(""), u"parse error"_s);
    QTest::newRow("empty body plain") << exactFailure(E::UpdateProduct, R::json(""), u"error"_s);
    QTest::newRow("empty body no-value") << noValue(E::Configs, R::json(""));
    QTest::newRow("empty body decoding-only is a failure text")
        << describedFailure(E::AddProduct, R::json(""), u"parse error"_s);
    QTest::newRow("empty body currency") << describedFailure(E::CurrencyRates, R::json(""), u"parse error"_s);

    QTest::newRow("html without charset, UTF-8 Arabic")
        << decoded(E::ShowTreasury, R::typed(200, "text/html", arabicJson), arabic);
    // E9 is "é" in Latin-1 but an incomplete sequence in UTF-8. With no charset named, valid UTF-8
    // is read as such, as in the row above, and other bytes fall back to Latin-1.
    QTest::newRow("html without charset, Latin-1 bytes") << decoded(
        E::ShowTreasury, R::typed(200, "text/html", "{\"message\":\"caf\xe9\"}"), Json {{"message", "café"}});
    QTest::newRow("no content type, UTF-8 Arabic")
        << decoded(E::ShowTreasury, R::typed(200, "", arabicJson), arabic);
    QTest::newRow("application/json, UTF-8 Arabic") << decoded(E::ShowTreasury, R::json(arabicJson), arabic);
    // The same bytes as in the Latin-1 row, but application/json gets no fallback and must fail.
    QTest::newRow("application/json, bad UTF-8")
        << describedFailure(E::ShowTreasury, R::json("{\"message\":\"caf\xe9\"}"), u"UTF-8"_s);
    // UTF-8 writes "é" as C3 A9. Read as the named ISO-8859-1, these are the two characters "Ã"
    // and "©", so the wrong-looking text proves that the header was obeyed.
    QTest::newRow("named ISO-8859-1 is used")
        << decoded(E::ShowTreasury, R::typed(200, "text/html; charset=ISO-8859-1", utf8(u8R"({"m":"é"})")),
                   Json {{"m", "Ã©"}});
    // The charset value is quoted in the header, so the quotes have to be removed before the name
    // is recognised. A named charset is strict: the lone E9 fails and does not fall back to
    // Latin-1.
    QTest::newRow("named quoted utf-8 rejects bad bytes") << describedFailure(
        E::ShowTreasury, R::typed(200, "text/plain; charset=\"utf-8\"", "{\"m\":\"\xe9\"}"), u"utf-8"_s);
    // Contrast with the ISO-8859-1 row for ShowTreasury: this endpoint ignores the header, and the
    // Arabic text survives.
    QTest::newRow("multipart reply is UTF-8 whatever its charset")
        << decoded(E::CreateEmployee, R::typed(200, "text/html; charset=iso-8859-1", arabicJson), arabic);
    QTest::newRow("no Content-Length, closed")
        << decoded(E::ShowTransactions, R::json(okJson).closeDelimited(), Json::parse(okJson.toStdString()));
    // The header announces 100 bytes but only the 7 of {"a":1} arrive. They parse as JSON on their
    // own, so the call must notice the missing length and not accept the fragment.
    QTest::newRow("body cut short") << describedFailure(
        E::ShowTransactions, R::json(R"({"a":1})").header("Content-Length", "100").closeDelimited());
    QTest::newRow("top-level scalar") << decoded(E::ShowTreasury, R::json("5"), Json(5));
    QTest::newRow("redirect status is not followed")
        << decoded(E::TokenChecker, R::json(okJson, 302).header("Location", "/elsewhere"),
                   Json::parse(okJson.toStdString()));

    // The server drops the connection without an answer. With no reply to decode, the
    // decoding-only endpoint throws here, whereas an empty reply gave it a failure text.
    QTest::newRow("dropped described") << describedFailure(E::TokenChecker, R::drop());
    QTest::newRow("dropped plain") << exactFailure(E::UpdateProduct, R::drop(), u"error"_s);
    QTest::newRow("dropped no-value") << noValue(E::Configs, R::drop());
    QTest::newRow("dropped decoding-only") << thrown(E::AddProduct, R::drop());
    // The default-constructed reply is a filler in these rows, since nothing listens on the ports
    // that down() selects.
    QTest::newRow("network down described") << describedFailure(E::TokenChecker, R(), u"refused"_s).down();
    QTest::newRow("network down plain") << exactFailure(E::UpdateProduct, R(), u"error"_s).down();
    QTest::newRow("network down no-value") << noValue(E::Configs, R()).down();
    QTest::newRow("network down decoding-only add") << thrown(E::AddProduct, R()).down();
    QTest::newRow("network down decoding-only bulk") << thrown(E::AddProductBulk, R()).down();

    QTest::newRow("body build fails described")
        << describedFailure(E::SendTicket, R(), u"product_name"_s).withBody(throwing());
    QTest::newRow("body build fails plain")
        << exactFailure(E::UpdateProduct, R(), u"error"_s).withBody(throwing());
    QTest::newRow("body build fails no-value") << noValue(E::Configs, R()).withBody(throwing());
    QTest::newRow("body build fails decoding-only") << thrown(E::AddProduct, R()).withBody(throwing());
    // FF is not valid UTF-8, so the string cannot be written as JSON text. Creating the Json value
    // succeeds; the failure comes when the body is serialised.
    QTest::newRow("JSON body with bad UTF-8 fails described")
        << describedFailure(E::CreateTransaction, R()).withBody([] {
               return RequestBody(JsonBody {Json("\xff")});
           });
    QTest::newRow("JSON body with NaN fails described")
        << describedFailure(E::CreateTransaction, R()).withBody([] {
               return RequestBody(JsonBody {Json {{"x", std::numeric_limits<double>::quiet_NaN()}}});
           });
    QTest::newRow("missing file fails described") << describedFailure(E::Register, R()).withBody([] {
        return RequestBody(MultipartBody {{}, u"/nonexistent/logo.png"_s});
    });
    // The reply [1] is valid JSON, so only the reader objects. Its exception must be turned into
    // the endpoint's usual outcome and not escape.
    QTest::newRow("reader failure no-value")
        << noValue(E::Configs, R::json("[1]")).withReader(&requireObject);
    QTest::newRow("reader failure described")
        << describedFailure(E::CurrencyRates, R::json("[1]"), u"not an object"_s).withReader(&requireObject);
    // Without a scheme and host no request address can be formed. The described endpoint reports
    // this as text and the decoding-only one throws, just as with a transport failure.
    QTest::newRow("unusable base address described")
        << describedFailure(E::TokenChecker, R(), u"address"_s).withBase(QUrl(u"no-scheme"_s));
    QTest::newRow("unusable base address decoding-only")
        << thrown(E::AddProduct, R()).withBase(QUrl(u"no-scheme"_s));
}

// Sets up the server and addresses for one row, makes the call and checks the outcome. The kind is
// compared first, because the fields checked afterwards have a meaning only for their own kind.
void TestRequestFrame::replies()
{
    QFETCH(ReplyCase, c);
    // The endpoint table names the host, so the reply is installed on the server that the call
    // will reach.
    FakeBackend &server = endpoint(c.endpoint).host == Host::Currency ? *m_rates : *m_backend;
    // Every request of the row gets the row's reply: the client retries a dropped connection once.
    server.setDefaultReply(c.reply);
    // Both addresses are moved, so the row works for endpoints of either host.
    if (c.networkDown) {
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:%1"_s.arg(FakeBackend::unusedPort())));
        RequestFrame::setCurrencyUrlForTesting(QUrl(u"http://127.0.0.1:%1"_s.arg(FakeBackend::unusedPort())));
    }
    if (c.baseUrl)
        RequestFrame::setBaseUrlForTesting(*c.baseUrl);

    const Outcome o = call({c.endpoint, c.body ? *c.body : sampleBody(c.endpoint), c.reader, c.pathArgument});

    // The message carries the exception type and text, because a mismatch of kinds alone would not
    // show what went wrong.
    QVERIFY2(o.kind == c.kind, qPrintable(QString::fromLatin1(o.thrownType) + u' ' + o.text));
    switch (c.kind) {
    case Outcome::Kind::Value:
        QVERIFY2(o.json == c.json, o.json.dump().c_str());
        break;
    case Outcome::Kind::Failure:
        verifyFailureText(o.text, c.text, c.described);
        // A failed check inside a helper returns only from that helper. Without this test the
        // function would carry on after the failure.
        if (QTest::currentTestFailed())
            return;
        break;
    case Outcome::Kind::Thrown:
        // Thrown alone is not enough: a different exception type would mean that a failure was not
        // wrapped.
        QCOMPARE(o.thrownType, QByteArray("RequestError"));
        QVERIFY(!o.text.isEmpty());
        break;
    case Outcome::Kind::None:
        break;
    }
    // A body that cannot be built is never sent.
    if (c.body)
        QCOMPARE(server.requests().size(), 0);
}

// A large reply read into records arrives byte for byte, whether its length is announced (one
// buffer of that size, over 4 MB with its pages faulted in by a worker as it fills) or not (the
// parts as they came, joined).
void TestRequestFrame::largeReplyArrivesWhole_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("bytesReader");
    QTest::addColumn<int>("names");
    // An entry takes about 8 bytes with its quotes and comma, so 150000 names give about 1.2 MB
    // and 700000 about 5.5 MB, which is past the 4 MB mark.
    QTest::newRow("announced length, bytes reader") << true << true << 150000;
    QTest::newRow("announced length over 4 MB, bytes reader") << true << true << 700000;
    QTest::newRow("no length, closed, bytes reader") << false << true << 150000;
    QTest::newRow("announced length, full decoding") << true << false << 150000;
}

void TestRequestFrame::largeReplyArrivesWhole()
{
    QFETCH(bool, announced);
    QFETCH(bool, bytesReader);
    QFETCH(int, names);
    QByteArray body = "{\"names\":[";
    // Entries run "0", "7919", "15838" and wrap at 100003, so i = 13 gives 102947 - 100003 = 2944.
    // Neighbouring stretches differ, and a lost or swapped block changes the bytes. qint64 is
    // needed because 699999 * 7919 is about 5.5 billion, beyond a 32-bit int.
    for (int i = 0; i < names; ++i)
        body += (i ? ",\"" : "\"") + QByteArray::number(qint64(i) * 7919 % 100003) + '"';
    body += "],\"success\":true}"; // keys in order: the full decoding dumps it back unchanged
    ScriptedReply reply = ScriptedReply::json(body);
    if (!announced)
        reply.closeDelimited();
    m_backend->setDefaultReply(reply);

    QByteArray seen;
    bool roomAfter = false; // to parse in place
    RequestFrame::Call c {EndpointId::ShowProducts};
    // Only some rows offer the bytes reader, while fromJson is set for all. If fromJson were run
    // on the small Json that fromBytes returns, seen would hold just {"success":true} and the size
    // check would fail.
    if (bytesReader)
        c.records.fromBytes
            = [&seen, &roomAfter](const QByteArray &utf8) -> std::optional<std::pair<Json, std::any>> {
            // The temporary QByteArray shares its block with utf8, so the room measured is that of
            // the delivered buffer itself.
            roomAfter = QByteArray(utf8).data_ptr().freeSpaceAtEnd() >= RequestFrame::replyPadding;
            seen = utf8;
            return std::pair<Json, std::any> {Json {{"success", true}}, std::any()};
        };
    // Full decoding hands over parsed JSON, so it is dumped back to text to be compared with the
    // same body.
    c.records.fromJson = [&seen](const Json &json) -> std::any {
        seen = QByteArray::fromStdString(json.dump());
        return {};
    };
    const Outcome o = call(std::move(c));
    QVERIFY2(o.kind == Outcome::Kind::Value, qPrintable(o.text));
    // The sizes are compared first, which reports a short or overlong reply in numbers before the
    // contents are checked.
    QCOMPARE(seen.size(), body.size());
    QVERIFY(seen == body);
    // Spare room after the text is required only when the length was announced; joined parts carry
    // no such promise.
    if (bytesReader && announced)
        QVERIFY(roomAfter);
}

// Lists the exact request that each kind of endpoint must put on the wire: method, path, token
// header, content type and body bytes.
void TestRequestFrame::requests_data()
{
    QTest::addColumn<WireCase>("c");
    using E = EndpointId;
    const QString base = u"/backend/public/"_s;

    // The header is sent even with nothing to put in it: the value is "Bearer" and its trailing
    // space, which the comparison keeps.
    QTest::newRow("no stored token still sends Bearer and a space")
        << WireCase {E::TokenChecker,
                     {},
                     std::nullopt,
                     "GET",
                     base + u"auth/token_checker.php"_s,
                     {{"authorization", "Bearer "}},
                     {"Content-Type", "Cookie"},
                     QByteArray()};
    QTest::newRow("stored token") << WireCase {E::ShowProducts,
                                               {},
                                               u"abc.123"_s,
                                               "GET",
                                               base + u"products/show_products.php"_s,
                                               {{"authorization", "Bearer abc.123"}},
                                               {"Content-Type"},
                                               QByteArray()};
    QTest::newRow("sign-in sends no token, form encoded")
        << WireCase {E::Login,
                     [] {
                         return RequestBody(FormFields {{u"user_email"_s, u"a b+c@x.eg"_s},
                                                        {u"user_password"_s, u"كلمة سر"_s}});
                     },
                     u"abc"_s,
                     "POST",
                     base + u"auth/login.php"_s,
                     {{"Content-Type", "application/x-www-form-urlencoded"}},
                     {"authorization"},
                     "user_email=a+b%2Bc%40x.eg&user_password=%D9%83%D9%84%D9%85%D8%A9+%D8%B3%D8%B1"};
    QTest::newRow("password reset sends no token")
        << WireCase {E::ResetPassword,
                     [] {
                         return RequestBody(FormFields {{u"user_email"_s, u"a@x.eg"_s}});
                     },
                     u"abc"_s,
                     "POST",
                     base + u"auth/reset_password.php"_s,
                     {},
                     {"authorization"},
                     "user_email=a%40x.eg"};
    // The order is that of the add() calls; sorting would put client_id ahead of transaction_id
    // and fail the row.
    QTest::newRow("form fields in insertion order")
        << WireCase {E::AlterTransaction,
                     [] {
                         return RequestBody(FormFields()
                                                .add(u"action"_s, u"pay"_s)
                                                .add(u"bank_amount"_s, u"12.5"_s)
                                                .add(u"cash_amount"_s, u"0.0"_s)
                                                .add(u"transaction_id"_s, u"7"_s)
                                                .add(u"client_id"_s, u"3"_s));
                     },
                     u"t"_s,
                     "POST",
                     base + u"cashier/alter_transaction.php"_s,
                     {{"authorization", "Bearer t"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                     {},
                     "action=pay&bank_amount=12.5&cash_amount=0.0&transaction_id=7&client_id=3"};
    QTest::newRow("JSON text goes out as text/plain")
        << WireCase {E::DeleteClient,
                     [] {
                         return RequestBody(JsonBody {Json {{"client_ids", Json::array({12, 15})}}});
                     },
                     u"t"_s,
                     "POST",
                     base + u"clients/delete_client.php"_s,
                     {{"Content-Type", "text/plain; charset=utf-8"}},
                     {},
                     R"({"client_ids":[12,15]})"};
    QTest::newRow("JSON text in UTF-8") << WireCase {
        E::CreateTransaction,
        [] {
            return RequestBody(JsonBody {Json {
                {"transaction_comment", "بيع"},
                {"transaction_price", "35.00"},
                {"transaction_items", Json::array({Json {{"item_cost", 15.0}, {"item_price", 1e-7}}})}}});
        },
        u"t"_s,
        "POST",
        base + u"cashier/create_transaction.php"_s,
        {{"Content-Type", "text/plain; charset=utf-8"}},
        {},
        utf8(
            u8R"({"transaction_comment":"بيع","transaction_price":"35.00","transaction_items":[{"item_cost":15.0,"item_price":1e-7}]})")};
    // The body has the same shape as for DeleteClient, but the content type differs. It belongs to
    // the endpoint and not to the body.
    QTest::newRow("product deletion with JSON content type")
        << WireCase {E::DeleteProduct,
                     [] {
                         return RequestBody(JsonBody {Json {{"product_ids", Json::array({3, 7})}}});
                     },
                     u"t"_s,
                     "POST",
                     base + u"products/delete_product.php"_s,
                     {{"authorization", "Bearer t"}, {"Content-Type", "application/json"}},
                     {},
                     R"({"product_ids":[3,7]})"};
    // The token "t" is stored and must not reach this other host. The final true makes the test
    // look at m_rates instead of m_backend.
    QTest::newRow("currency rates: no headers, own host") << WireCase {E::CurrencyRates,
                                                                       {},
                                                                       u"t"_s,
                                                                       "GET",
                                                                       u"/v1/currencies/egp.min.json"_s,
                                                                       {},
                                                                       {"authorization", "Content-Type"},
                                                                       QByteArray(),
                                                                       true};
}

// Makes the row's call with the server's standard reply, then compares the single recorded request
// with the row.
void TestRequestFrame::requests()
{
    QFETCH(WireCase, c);
    // Replaces the token from init(); it must be set before the call, which reads it through
    // fakeToken().
    g_token = c.token;
    const Outcome o = call({c.endpoint, c.body, {}, u"egp"_s});
    QCOMPARE(o.kind, Outcome::Kind::Value);

    const FakeBackend &server = c.currencyHost ? *m_rates : *m_backend;
    // Exactly one request, so a repeated send would be caught; it also guards first() against an
    // empty list.
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest &r = server.requests().first();
    QCOMPARE(r.method, c.method);
    QCOMPARE(r.path, c.path);
    QVERIFY(!r.query.has_value());
    for (const auto &[name, value] : c.present) {
        // This search respects case, while the check for absent headers below goes through
        // hasHeader() to rule out the name in any case.
        const auto it = std::find_if(r.headers.cbegin(), r.headers.cend(),
                                     [&](const auto &h) { return h.first == name; });
        QVERIFY2(it != r.headers.cend(), name.constData());
        QCOMPARE(it->second, value);
    }
    for (const QByteArray &name : c.absent)
        QVERIFY2(!r.hasHeader(name), name.constData());
    if (c.bodyBytes)
        QCOMPARE(r.body, *c.bodyBytes);
    // Checks that the token is read once when the endpoint uses it and not at all otherwise, which
    // the headers alone could not show.
    QCOMPARE(g_tokenReads, endpoint(c.endpoint).token ? 1 : 0);
}

void TestRequestFrame::multipart_data()
{
    QTest::addColumn<MultipartBody>("body");
    QTest::addColumn<QList<ExpectedPart>>("parts");

    const auto disposition = [](const QByteArray &name) {
        return std::pair<QByteArray, QByteArray> {"content-disposition", "form-data; name=\"" + name + "\""};
    };
    const RawHeaders utf8Headers {{"content-type", "text/plain; charset=utf-8"},
                                  {"content-transfer-encoding", "binary"}};
    // A part with only its disposition header, as expected for plain ASCII values and for null.
    const auto textPart = [&](const QByteArray &name, const QByteArray &data) {
        return ExpectedPart {QString::fromUtf8(name), {disposition(name)}, data};
    };
    // The same part with the two extra headers that mark its text as UTF-8.
    const auto utf8Part = [&](const QByteArray &name, const QByteArray &data) {
        return ExpectedPart {QString::fromUtf8(name), RawHeaders {disposition(name)} + utf8Headers, data};
    };

    // The four value cases: an unset value is sent as the word null, Arabic text gets the UTF-8
    // headers, an empty value gets them as well, and non-empty ASCII text goes without.
    QTest::newRow("text fields") << MultipartBody {{{u"client_id"_s, std::nullopt},
                                                    {u"client_name"_s, u"محمد"_s},
                                                    {u"client_phone"_s, u""_s},
                                                    {u"client_email"_s, u"a@b.eg"_s}},
                                                   std::nullopt}
                                 << QList<ExpectedPart> {textPart("client_id", "null"),
                                                         utf8Part("client_name", utf8(u8"محمد")),
                                                         utf8Part("client_phone", ""),
                                                         textPart("client_email", "a@b.eg")};
    QTest::newRow("empty file path adds no file part") << MultipartBody {{{u"gym_name"_s, u"Shop"_s}}, u""_s}
                                                       << QList<ExpectedPart> {textPart("gym_name", "Shop")};
    // The file part is checked in multipart() itself: its path is made there.
    QTest::newRow("file part") << MultipartBody {{{u"gym_name"_s, u"Shop"_s}}, u"logo.png"_s}
                               << QList<ExpectedPart> {
                                      textPart("gym_name", "Shop"),
                                      ExpectedPart {u"gym_image"_s,
                                                    {{"content-disposition",
                                                      R"(form-data; name="gym_image"; filename="logo.png")"},
                                                     {"content-type", "application/octet-stream"}},
                                                    QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)}};
}

void TestRequestFrame::multipart()
{
    QFETCH(MultipartBody, body);
    QFETCH(QList<ExpectedPart>, parts);

    // Declared ahead of the call and removed when the function returns, so the file is there for
    // as long as the call needs it.
    QTemporaryDir dir;
    // Only the row with a real file name gets a file. An empty path goes to the call unchanged,
    // since that is the case under test.
    if (body.filePath && !body.filePath->isEmpty()) {
        const QString path = dir.filePath(*body.filePath);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file part has to be the last expected part, as its data supplies the contents. They
        // include a NUL byte, so the data is kept as a QByteArray of 10 bytes and written with its
        // length.
        file.write(parts.last().data);
        file.close();
        // The call gets the full temporary path, yet the expected header says filename="logo.png":
        // the directory must not be sent.
        body.filePath = path;
    }
    const Outcome o = call({EndpointId::Register, [body] {
                                return RequestBody(body);
                            }});
    QCOMPARE(o.kind, Outcome::Kind::Value);

    QCOMPARE(m_backend->requests().size(), 1);
    const RecordedRequest &r = m_backend->requests().first();
    QVERIFY(!r.hasHeader("authorization"));
    // Only the start is compared, as the boundary after it is not fixed by the test.
    // parseMultipart() then takes the parts from the recorded request.
    QVERIFY(r.header("Content-Type").value_or(QByteArray()).startsWith("multipart/form-data; boundary="));
    const QList<MultipartPart> sent = FakeBackend::parseMultipart(r);
    // Must come before the loop, which indexes both lists up to the expected size.
    QCOMPARE(sent.size(), parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QCOMPARE(sent[i].name(), parts[i].name);
        QCOMPARE(sent[i].headers, parts[i].headers);
        QCOMPARE(sent[i].data, parts[i].data);
    }
}

void TestRequestFrame::formEncoding_data()
{
    QTest::addColumn<FormFields>("fields");
    QTest::addColumn<QByteArray>("encoded");

    // The two meanings of plus are kept apart: "1 + 1" becomes "1+%2B+1", where the outer signs
    // are spaces and %2B is the real plus.
    QTest::newRow("space as plus, plus encoded")
        << FormFields {{u"a b"_s, u"1 + 1"_s}} << QByteArray("a+b=1+%2B+1");
    // An unescaped "&", "=" or "%" in a value would be read as syntax by the server, splitting the
    // field or starting a false escape.
    QTest::newRow("separators encoded")
        << FormFields {{u"q"_s, u"a&b=c%d"_s}} << QByteArray("q=a%26b%3Dc%25d");
    QTest::newRow("Arabic as UTF-8") << FormFields {{u"category_title"_s, u"مشروبات"_s}}
                                     << QByteArray(
                                            "category_title=%D9%85%D8%B4%D8%B1%D9%88%D8%A8%D8%A7%D8%AA");
    QTest::newRow("insertion order, empty value")
        << FormFields {{u"z"_s, u"1"_s}, {u"a"_s, u""_s}, {u"m"_s, u"3"_s}} << QByteArray("z=1&a=&m=3");
    QTest::newRow("unreserved kept") << FormFields {{u"k"_s, u"A-z_0.9~"_s}} << QByteArray("k=A-z_0.9~");
    // Both bytes of the line break are kept, CR as %0D and LF as %0A, with no conversion to a
    // single newline.
    QTest::newRow("line break encoded")
        << FormFields {{u"body"_s, u"a\r\nb"_s}} << QByteArray("body=a%0D%0Ab");
}

// Checks the encoder against fixed bytes and then parses these bytes back, which also tests the
// FakeBackend helper on the same data.
void TestRequestFrame::formEncoding()
{
    QFETCH(FormFields, fields);
    QFETCH(QByteArray, encoded);
    QCOMPARE(fields.encoded(), encoded);
    QCOMPARE(FakeBackend::parseForm(encoded), fields.fields());
}

void TestRequestFrame::multipartFieldsFromJson_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<MultipartFields>("fields");
    QTest::addColumn<bool>("throws");

    // Fields follow the order in which the keys were inserted, so b_text stays ahead of a_int.
    // Null becomes an unset value, which is distinct from the empty text of d_empty.
    QTest::newRow("kinds in key order")
        << Json {{"b_text", "نص"}, {"a_int", 42}, {"c_null", nullptr}, {"d_empty", ""}, {"e_neg", -7}}
        << MultipartFields {{u"b_text"_s, u"نص"_s},
                            {u"a_int"_s, u"42"_s},
                            {u"c_null"_s, std::nullopt},
                            {u"d_empty"_s, u""_s},
                            {u"e_neg"_s, u"-7"_s}}
        << false;
    // Reals must look the same as in JSON text: 250.0 keeps its ".0" instead of shrinking to 250,
    // and 1e21 is written "1e+21".
    QTest::newRow("reals") << Json {{"a", 250.0}, {"b", 12.5}, {"c", 0.0},
                                    {"d", 1e-7},  {"e", 1e21}, {"f", 0.1}}
                           << MultipartFields {{u"a"_s, u"250.0"_s}, {u"b"_s, u"12.5"_s},  {u"c"_s, u"0.0"_s},
                                               {u"d"_s, u"1e-7"_s},  {u"e"_s, u"1e+21"_s}, {u"f"_s, u"0.1"_s}}
                           << false;
    // An array has no single text form for a form field, so conversion throws; the empty field
    // list here is a filler.
    QTest::newRow("array value") << Json {{"a", Json::array({1})}} << MultipartFields {} << true;
    QTest::newRow("not an object") << Json::array({1}) << MultipartFields {} << true;
}

void TestRequestFrame::multipartFieldsFromJson()
{
    QFETCH(Json, json);
    QFETCH(MultipartFields, fields);
    QFETCH(bool, throws);
    if (throws) {
        // The leading `::` is needed, because inside this class the plain name finds the test slot
        // and not the free function.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::multipartFieldsFromJson(json));
        return;
    }
    const MultipartFields got = ::multipartFieldsFromJson(json);
    QCOMPARE(got.size(), fields.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].name, fields[i].name);
        QCOMPARE(got[i].value, fields[i].value);
    }
}

void TestRequestFrame::address_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected"); // empty: no usable address

    // The column type is int, so the enum values are cast here and cast back in address().
    const int login = static_cast<int>(EndpointId::Login);
    const int rates = static_cast<int>(EndpointId::CurrencyRates);
    QTest::newRow("host") << u"https://api.example"_s << login << QString()
                          << u"https://api.example/backend/public/auth/login.php"_s;
    QTest::newRow("trailing slash") << u"https://api.example/"_s << login << QString()
                                    << u"https://api.example/backend/public/auth/login.php"_s;
    // A base address with its own path keeps it: "/pos/" and the endpoint path are joined with a
    // single slash.
    QTest::newRow("path prefix kept") << u"http://127.0.0.1:8080/pos/"_s << login << QString()
                                      << u"http://127.0.0.1:8080/pos/backend/public/auth/login.php"_s;
    // Both the query and the fragment of the base are dropped before the endpoint path is added.
    QTest::newRow("query dropped") << u"https://api.example/?a=1#f"_s << login << QString()
                                   << u"https://api.example/backend/public/auth/login.php"_s;
    QTest::newRow("currency") << u"https://rates.example"_s << rates << u"egp"_s
                              << u"https://rates.example/v1/currencies/egp.min.json"_s;
    // The argument becomes part of a path, so a value that could climb out of its directory gives
    // an invalid URL instead of a different address.
    QTest::newRow("currency code with a path")
        << u"https://rates.example"_s << rates << u"../x"_s << QString();
    QTest::newRow("currency code missing") << u"https://rates.example"_s << rates << QString() << QString();
    QTest::newRow("no scheme") << u"api.example"_s << login << QString() << QString();
}

void TestRequestFrame::address()
{
    QFETCH(QString, base);
    // The macro declares a local variable named endpoint, which hides the endpoint() lookup
    // function for the rest of this body.
    QFETCH(int, endpoint);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    // Both bases get the same value, so the row need not know which one its endpoint uses.
    RequestFrame::setBaseUrlForTesting(QUrl(base));
    RequestFrame::setCurrencyUrlForTesting(QUrl(base));
    const QUrl url = RequestFrame::address(static_cast<EndpointId>(endpoint), argument);
    if (expected.isEmpty())
        QVERIFY2(!url.isValid(), qPrintable(url.toString()));
    else
        QCOMPARE(url.toString(), expected);
}

// Lists which endpoints write to the log, what they write and in what order, along with those that
// must stay silent.
void TestRequestFrame::debugLog_data()
{
    QTest::addColumn<LogCase>("c");
    using E = EndpointId;
    using R = ScriptedReply;
    const auto ids = [] {
        return RequestBody(JsonBody {Json {{"product_ids", Json::array({3, 7})}}});
    };
    const QByteArray conflict = utf8(u8R"({"success":false,"message":"مكرر"})");

    QTest::newRow("clients list writes error when plain-error fires")
        << LogCase {E::ShowClients, R::json(okJson, 500), {}, {u"error"_s}};
    QTest::newRow("clients list writes nothing otherwise")
        << LogCase {E::ShowClients, R::json(okJson), {}, {}};
    // With status 409 the single expected line is the reply, so it is written even though the
    // status is an error, and no line about the status follows.
    QTest::newRow("client save writes the reply before the status") << LogCase {
        E::AddClient, R::json(conflict, 409), sampleBody(E::AddClient), {QString::fromUtf8(conflict)}};
    QTest::newRow("products list writes the failure")
        << LogCase {E::ShowProducts, R::typed(200, "text/html", notFoundPage), {}, {u"*"_s}};
    // The reply here has capitals in its keys and value; the logged line must be lower-case
    // throughout.
    QTest::newRow("product add writes the reply lower-cased")
        << LogCase {E::AddProduct,
                    R::json(R"({"Success":true,"Message":"OK"})"),
                    sampleBody(E::AddProduct),
                    {uR"({"success":true,"message":"ok"})"_s}};
    // Two lines in order: first the lower-cased reply, then the reason why it could not be
    // decoded, whose wording is left open by "*".
    QTest::newRow("product add writes a decoding failure") << LogCase {E::AddProductBulk,
                                                                       R::typed(200, "text/html", "<HTML>"),
                                                                       sampleBody(E::AddProductBulk),
                                                                       {u"<html>"_s, u"*"_s}};
    QTest::newRow("product update writes the reply above 299")
        << LogCase {E::UpdateProduct,
                    R::typed(500, "text/html", "Server Error"),
                    sampleBody(E::UpdateProduct),
                    {u"Server Error"_s}};
    QTest::newRow("product update writes its failure")
        << LogCase {E::UpdateProduct, R::json(""), sampleBody(E::UpdateProduct), {u"*"_s}};
    QTest::newRow("product deletion writes body and reply") << LogCase {
        E::DeleteProduct, R::json(okJson), ids, {uR"({"product_ids":[3,7]})"_s, QString::fromUtf8(okJson)}};
    // The request body is logged first, then the reply, then the plain "error" text that ends the
    // call.
    QTest::newRow("product deletion writes error when it fails")
        << LogCase {E::DeleteProduct,
                    R::typed(404, "text/html", notFoundPage),
                    ids,
                    {uR"({"product_ids":[3,7]})"_s, QString::fromUtf8(notFoundPage), u"error"_s}};
    // The reply holds a token-like value, so logging it would expose a credential. debugLog() also
    // searches its captured lines for "secret".
    QTest::newRow("sign-in never writes its reply")
        << LogCase {E::Login, R::json(R"({"success":true,"user_token":"secret"})"), sampleBody(E::Login), {}};
    QTest::newRow("sign-up never writes its reply")
        << LogCase {E::Register, R::json(R"({"user_token":"secret"})", 409), sampleBody(E::Register), {}};
    QTest::newRow("token check writes nothing")
        << LogCase {E::TokenChecker, R::typed(404, "text/html", notFoundPage), {}, {}};
}

void TestRequestFrame::debugLog()
{
    QFETCH(LogCase, c);
    m_backend->enqueue(c.reply);
    g_logLines.clear();
    // The handler is installed only around the call, so messages from the setup and the checks are
    // not counted as log lines.
    g_previousHandler = qInstallMessageHandler(captureBackendLog);
    const Outcome o = call({c.endpoint, c.body});
    // Restored before the first check: a failing QVERIFY or QCOMPARE returns from the function at
    // once and would otherwise leave the capture installed for later tests.
    qInstallMessageHandler(g_previousHandler);

    QVERIFY(o.kind != Outcome::Kind::Thrown);
    QCOMPARE(g_logLines.size(), c.lines.size());
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        if (c.lines[i] == u"*"_s)
            QVERIFY(!g_logLines[i].isEmpty());
        else
            QCOMPARE(g_logLines[i], c.lines[i]);
    }
    // Runs for each row, not only for the sign-in ones, so a token in an otherwise expected line
    // is caught too.
    for (const QString &line : std::as_const(g_logLines)) {
        QVERIFY2(!line.contains(u"token-1"_s) && !line.contains(u"secret"_s), qPrintable(line));
    }
}

void TestRequestFrame::redirectNotFollowed()
{
    // A second live server as the redirect target. If the client followed the redirect, the
    // request would be recorded there.
    FakeBackend elsewhere;
    m_backend->enqueue(
        ScriptedReply::json(R"({"success":false,"message":"moved"})", 302)
            .header("Location", elsewhere.url().toEncoded() + "/backend/public/auth/token_checker.php"));
    g_token = u"secret-token"_s;

    const Outcome o = call({EndpointId::TokenChecker});
    QCOMPARE(o.kind, Outcome::Kind::Value);
    QCOMPARE(o.json.value("message", ""), "moved");
    // Keeps the event loop running for a moment, so a late follow-up request would have time to
    // arrive before the counts are checked.
    QTest::qWait(100);
    QCOMPARE(m_backend->requests().size(), 1);
    QCOMPARE(elsewhere.requests().size(), 0);
}

void TestRequestFrame::noCookiesKept()
{
    // Path=/ makes the cookie valid for the whole host, so a client that kept cookies would send
    // it with the second call and with the third to another endpoint. The third call gets the
    // server's standard reply, as only two are queued.
    m_backend->enqueue(ScriptedReply::json(okJson).header("Set-Cookie", "sid=abc; Path=/"));
    m_backend->enqueue(ScriptedReply::json(okJson).header("Set-Cookie", "other=1; Path=/"));
    QCOMPARE(call({EndpointId::ShowClients}).kind, Outcome::Kind::Value);
    QCOMPARE(call({EndpointId::ShowClients}).kind, Outcome::Kind::Value);
    QCOMPARE(call({EndpointId::ShowEmployees}).kind, Outcome::Kind::Value);
    QCOMPARE(m_backend->requests().size(), 3);
    for (const RecordedRequest &r : m_backend->requests())
        QVERIFY(!r.hasHeader("Cookie"));
}

// A failing token store must reach the caller as its own exception. Configs is a telling choice:
// it turns dropped connections and bad replies into "no value", yet must not swallow this error.
void TestRequestFrame::tokenReadFailurePropagates()
{
    g_tokenFails = true;
    const Outcome o = call({EndpointId::Configs, [] {
                                return RequestBody(FormFields {{u"platform"_s, u"desktop"_s}});
                            }});
    QCOMPARE(o.kind, Outcome::Kind::Thrown);
    QCOMPARE(o.thrownType, QByteArray("SecureStoreError"));
    QCOMPARE(o.text, SecureStoreError::describe(SecureStoreError::Kind::Refused));
    // The token is read before anything is sent, so the failure leaves no request on the server.
    QCOMPARE(m_backend->requests().size(), 0);

    // Endpoints without the token header never read it.
    const Outcome login = call({EndpointId::Login, sampleBody(EndpointId::Login)});
    QCOMPARE(login.kind, Outcome::Kind::Value);
    // Still 1 from the Configs call: the sign-in succeeded while g_tokenFails was set because it
    // did not ask for the token.
    QCOMPARE(g_tokenReads, 1);
}

// Runs the tests under a QCoreApplication, which provides the event loop that the network code
// needs without a display. The .moc include after it is required because a Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestRequestFrame)
#include "request_frame_test.moc"
