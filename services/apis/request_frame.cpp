/*
 * Carries one call from its body builder to a ServiceResult. send gets the token when the endpoint
 * needs one, prepare makes the address, headers and body, the thread's network manager sends them,
 * receive takes the status and bytes, and decodeReplyBytes turns these into JSON and records. The
 * Endpoint entry steers this with its body kind, log flags, status rule and failure rule. Failures
 * of the guarded steps go through failureResult, which gives a failure text, no value or a thrown
 * RequestError. Calls share the testing overrides, the in-flight counter and one manager per
 * thread.
 */
#include "services/apis/request_frame.h"

#include "services/apis/thread_network.h"
#include "services/large_buffer.h"

#include "build_settings.h"
#include "models/json_rules.h"
#include "src/app_secured.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcBackend, "pos.backend", QtDebugMsg)

RequestError::RequestError(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{ }

QString FailureText::plain()
{
    return u"error"_s;
}

// Status 404 gives "error: 404"; described has no colon, so "timeout" gives "error timeout".
QString FailureText::status(int httpStatus)
{
    return u"error: "_s + QString::number(httpStatus);
}

QString FailureText::described(const QString &description)
{
    return u"error "_s + description;
}

namespace {

// Empty unless a test sets it; settingOrOverride then falls back to the build setting.
QUrl &baseUrlOverride()
{
    static QUrl url;
    return url;
}

QUrl &currencyUrlOverride()
{
    static QUrl url;
    return url;
}

RequestFrame::TokenSource &tokenSourceOverride()
{
    static RequestFrame::TokenSource source;
    return source;
}

// Calls begun and not yet ended, on every thread.
std::atomic<int> sendsInFlight {0};

// Lives as a local in send's coroutine frame, so the count also drops when the call throws or its
// frame is destroyed before the end. Copying is off because a copy would lower the count twice for
// one raise.
struct InFlight
{
    InFlight() { ++sendsInFlight; }
    ~InFlight() { --sendsInFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

// Where in the steps a failure happened: under DecodingOnly only decoding failures become failure texts.
enum class Stage { Request, Decoding };

// A failure kept as data, so that the endpoint's rule and not the step that failed decides what
// the caller gets.
struct Failed
{
    Stage stage;
    QString description;
};

// What send needs to start the request. kind tells which body member counts: multipart for
// BodyKind::Multipart, neither for None, and bytes for the form and JSON kinds.
struct Prepared
{
    QNetworkRequest request;
    BodyKind kind = BodyKind::None;
    QByteArray bytes;
    std::unique_ptr<QHttpMultiPart> multipart;
};

// Deletes the reply when the call ends, also when the awaiting coroutine is dropped.
struct ReplyHolder
{
    explicit ReplyHolder(QNetworkReply *r = nullptr)
        : reply(r)
    { }
    ReplyHolder(const ReplyHolder &) = delete;
    ReplyHolder &operator=(const ReplyHolder &) = delete;
    ~ReplyHolder()
    {
        // deleteLater and not delete, since the coroutine may be running inside one of the reply's
        // own signals.
        if (reply)
            reply->deleteLater();
    }
    // Turns null when something else deletes the reply during the wait; send checks for this after
    // its co_await.
    QPointer<QNetworkReply> reply;
};

QString exceptionText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? u"unknown failure"_s : text;
}

void logLine(const QString &text)
{
    qCDebug(lcBackend).noquote() << text;
}

// A failure of the guarded steps, by the endpoint's failure rule.
ServiceResult failureResult(const Endpoint &ep, const Failed &failed)
{
    if (ep.log & LogFlag::FailureDescription)
        logLine(failed.description);
    ServiceResult result;
    switch (ep.failure) {
    case FailureRule::Described:
        result = ServiceResult::failure(FailureText::described(failed.description));
        break;
    case FailureRule::Plain:
        logLine(failed.description);
        result = ServiceResult::failure(FailureText::plain());
        break;
    // Returns at once, so the ErrorOnFailure line below is not logged for this rule.
    case FailureRule::NoValue:
        return ServiceResult::none();
    case FailureRule::DecodingOnly:
        // Only this rule throws, and only for failures before decoding. The throw leaves send as
        // an exception for the awaiting caller, so failureResult must stay outside the guarded try
        // blocks for request failures.
        if (failed.stage == Stage::Request)
            throw RequestError(failed.description);
        logLine(failed.description);
        result = ServiceResult::failure(FailureText::described(failed.description));
        break;
    }
    if (ep.log & LogFlag::ErrorOnFailure)
        logLine(FailureText::plain());
    return result;
}

// The failure for a status the endpoint does not accept. It takes a finished text and bypasses the
// failure rule, so it neither throws nor gives "no value".
ServiceResult statusFailure(const Endpoint &ep, QString text)
{
    if (ep.log & LogFlag::ErrorOnFailure)
        logLine(FailureText::plain());
    return ServiceResult::failure(std::move(text));
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// Quotes and line breaks in a content-disposition parameter are percent-encoded, as browsers do.
QByteArray dispositionParameter(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.replace("\"", "%22");
    out.replace("\r", "%0D");
    out.replace("\n", "%0A");
    return out;
}

std::unique_ptr<QHttpMultiPart> buildMultipart(const MultipartBody &body)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const MultipartField &field : body.fields) {
        // An unset value is sent as the four letters "null", whereas an empty text stays an empty
        // part.
        const QString value = field.value.value_or(u"null"_s);
        QHttpPart part;
        part.setRawHeader("content-disposition",
                          "form-data; name=\"" + dispositionParameter(field.name) + '"');
        // Plain ASCII text such as "Ana" goes without these headers; "José" or an empty value gets
        // both.
        if (value.isEmpty() || !isAscii(value)) {
            part.setRawHeader("content-type", "text/plain; charset=utf-8");
            part.setRawHeader("content-transfer-encoding", "binary");
        }
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    if (body.filePath && !body.filePath->isEmpty()) {
        // The multipart owns the file, so the file stays open for as long as the body can be
        // streamed. When opening fails, the throw destroys the multipart and the file with it.
        auto *file = new QFile(*body.filePath, multipart.get());
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error(file->errorString().toStdString());
        QHttpPart part;
        part.setRawHeader("content-disposition",
                          "form-data; name=\"gym_image\"; filename=\""
                              + dispositionParameter(QFileInfo(*body.filePath).fileName()) + '"');
        part.setRawHeader("content-type", "application/octet-stream");
        // The part only points at the device: the content is read while the request is being sent,
        // not loaded here.
        part.setBodyDevice(file);
        multipart->append(part);
    }
    return multipart;
}

[[noreturn]] void bodyMismatch()
{
    throw std::logic_error("the request body does not match the endpoint");
}

// Steps 3 and 4: the address, the headers and the body.
Prepared prepare(const Endpoint &ep, const RequestFrame::Call &call, const std::optional<QString> &token)
{
    // Comes back empty for an unusable base address or path argument, which the check below turns
    // into a failure of the request stage.
    const QUrl url = RequestFrame::address(ep.id, call.pathArgument);
    if (!url.isValid())
        throw std::runtime_error("the address cannot be parsed");

    Prepared p;
    p.kind = ep.body;
    p.request = QNetworkRequest(url);
    p.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    p.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    p.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // An unset token still sends the header, with nothing after "Bearer ".
    if (ep.token)
        p.request.setRawHeader("authorization", "Bearer " + token.value_or(QString()).toUtf8());

    // Called within tryPrepare's try block, so whatever the builder throws becomes a Failed.
    // Without a builder the body is the monostate, which only BodyKind::None accepts.
    RequestBody body = call.body ? call.body() : RequestBody {};
    switch (ep.body) {
    case BodyKind::None:
        if (!std::holds_alternative<std::monostate>(body))
            bodyMismatch();
        break;
    case BodyKind::Form: {
        const auto *form = std::get_if<FormFields>(&body);
        if (!form)
            bodyMismatch();
        p.bytes = form->encoded();
        p.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        break;
    }
    // Both JSON kinds send the same bytes and differ only in the content type they announce.
    case BodyKind::JsonText:
    case BodyKind::JsonTextJsonType: {
        const auto *json = std::get_if<JsonBody>(&body);
        if (!json)
            bodyMismatch();
        p.bytes = JsonRules::encode(json->json).toUtf8();
        p.request.setRawHeader("Content-Type",
                               ep.body == BodyKind::JsonTextJsonType
                                   ? QByteArray("application/json")
                                   : QByteArray("text/plain; charset=utf-8"));
        if (ep.log & LogFlag::RequestBody)
            logLine(QString::fromUtf8(p.bytes));
        break;
    }
    case BodyKind::Multipart: {
        const auto *multipart = std::get_if<MultipartBody>(&body);
        if (!multipart)
            bodyMismatch();
        p.multipart = buildMultipart(*multipart);
        break;
    }
    }
    return p;
}

std::optional<QString> decodeStrict(QStringConverter::Encoding encoding, const QByteArray &bytes)
{
    // The decoder puts replacement characters where it meets bad bytes and notes the error; the
    // text is then dropped, so callers can try another encoding or fail.
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The charset parameter of a content type, without quotes; empty when there is none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because part 0 is the media type. From text/html; charset="UTF-8" the result is
    // UTF-8, with the case kept.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            QByteArray charset = param.mid(eq + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
            return charset;
        }
    }
    return {};
}

// The text of a reply to a GET, form or JSON-text request, by the charset of its content type.
QString decodeByCharset(const QByteArray &bytes, const QByteArray &contentType)
{
    const QByteArray mediaType = contentType.split(';').value(0).trimmed().toLower();
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset name the decoder does not know falls through to the guess at the end, while a
        // known one must fit the bytes or the reply fails.
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (decoder.hasError())
                throw std::runtime_error("the reply is not valid " + charset.toStdString());
            return text;
        }
    }
    // JSON without a charset must be UTF-8, so it gets no Latin-1 fallback, which would turn
    // broken bytes into wrong letters without an error.
    if (charset.isEmpty() && mediaType == "application/json") {
        if (auto text = decodeStrict(QStringConverter::Utf8, bytes))
            return *text;
        throw std::runtime_error("the reply is not valid UTF-8");
    }
    // No charset (or one not known here): UTF-8 when the bytes are UTF-8, else ISO-8859-1.
    if (auto text = decodeStrict(QStringConverter::Utf8, bytes))
        return *text;
    // Latin-1 maps each byte to one character, so this last resort cannot fail.
    return QString::fromLatin1(bytes);
}

// A reply with a status whose transfer still broke off (connection closed or timed out mid-body).
bool transferBroken(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    // Qt numbers its connection errors from 1 to 99. RemoteHostClosedError (2) therefore counts as
    // broken, while ContentNotFoundError (203, for a 404) does not and is left to the status rule.
    return (code >= 1 && code <= 99) || error == QNetworkReply::ProtocolFailure;
}

// What the decoding steps need of a finished reply; it can travel to another thread.
struct Received
{
    int status = 0;
    QByteArray bytes;
    QByteArray contentType;
    // What was read while the reply arrived, before bytes.
    QList<QByteArray> parts = {};

    // Puts the parts in front of bytes; on a worker thread for a large reply.
    void join()
    {
        if (parts.isEmpty())
            return;
        // One part with nothing after it is moved, not copied; this is the usual end of a reply
        // that filled its announced buffer.
        if (parts.size() == 1 && bytes.isEmpty()) {
            bytes = std::move(parts.front());
            parts.clear();
            return;
        }
        // Adds up the sizes first so that the buffer is allocated once: parts of 3 and 4 bytes
        // with 5 left in bytes need 12, plus the padding.
        qsizetype size = bytes.size();
        for (const QByteArray &part : std::as_const(parts))
            size += part.size();
        QByteArray all;
        all.reserve(size + RequestFrame::replyPadding);
        LargeBuffer::adviseHugePages(all.data(), std::size_t(size));
        for (const QByteArray &part : std::as_const(parts))
            all += part;
        // bytes was read last, after the reply had finished, so it has to come after the parts.
        all += bytes;
        parts.clear();
        bytes = std::move(all);
    }
};

// What has arrived of a large reply, added to parts. With its length announced, the reply goes
// into one buffer of that size as it arrives, so nothing is copied or allocated after its last byte.
void takeArrived(QNetworkReply *reply, QList<QByteArray> &parts)
{
    // 256 MiB. A longer announced length does not reserve memory up front; such a reply is
    // collected in pieces.
    constexpr qint64 wholeBufferLimit = qint64(256) << 20;
    // True until something has been stored, so the buffer is reserved at most once per reply; once
    // added, even an empty buffer makes parts non-empty.
    if (parts.isEmpty()) {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > 0 && length <= wholeBufferLimit) {
            QByteArray whole;
            whole.reserve(qsizetype(length) + RequestFrame::replyPadding);
            LargeBuffer::adviseHugePages(whole.data(), std::size_t(length));
            parts.append(std::move(whole));
        }
    }
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    // Fails when no buffer was reserved or the reply outgrows it. The piece is then appended, and
    // with two parts in the list later pieces are appended too, which keeps them in order.
    if (parts.size() == 1 && parts.front().capacity() - parts.front().size() >= available) {
        QByteArray &whole = parts.front();
        const qsizetype at = whole.size();
        whole.resize(at + qsizetype(available)); // within the reserved room: no reallocation
        const qint64 got = reply->read(whole.data() + at, available);
        // read may give fewer bytes than asked, or -1 on an error; trimming to what came keeps
        // unwritten bytes out of the reply.
        whole.resize(at + qsizetype(std::max<qint64>(got, 0)));
        return;
    }
    parts.append(reply->readAll());
}

// The records reader may read the bytes themselves when the full decoding would see them as
// UTF-8 and nothing else needs the decoded text.
bool bytesReadable(const Endpoint &ep, const RequestFrame::Call &call, const QByteArray &contentType)
{
    // A ReplyReader needs the parsed JSON, and a multipart reply must pass the strict UTF-8 check
    // first, so both take the full decoding.
    if (!call.records.fromBytes || call.reader || ep.body == BodyKind::Multipart)
        return false;
    // Each of these flags logs the reply's text.
    if (ep.log
        & (LogFlag::ReplyBeforeStatus | LogFlag::ReplyOnErrorStatus | LogFlag::ReplyLowerCase
           | LogFlag::ReplyText))
        return false;
    const QByteArray charset = charsetOf(contentType).toLower();
    return charset.isEmpty() || charset == "utf-8";
}

// Steps 6 to 8 from the reply's status and bytes; runs on any thread.
ServiceResult decodeReplyBytes(const Endpoint &ep, const RequestFrame::Call &call, const Received &in)
{
    const RequestFrame::ReplyReader &reader = call.reader;
    const int status = in.status;
    const QByteArray &bytes = in.bytes;

    std::optional<QString> text;
    // Multipart replies are decoded before the status is looked at, so invalid UTF-8 is a decoding
    // failure even with an error status.
    if (ep.body == BodyKind::Multipart) {
        text = decodeStrict(QStringConverter::Utf8, bytes);
        if (!text)
            return failureResult(ep, {Stage::Decoding, u"the reply is not valid UTF-8"_s});
    }
    if (ep.log & LogFlag::ReplyBeforeStatus)
        logLine(text ? *text : QString::fromUtf8(bytes));

    // Redirects are not followed, so a 302 arrives here too and gives "error: 302" or the plain
    // "error". Under DecodeAny the body is decoded whatever the status.
    if (status > 299 && ep.status != StatusRule::DecodeAny) {
        if (ep.log & LogFlag::ReplyOnErrorStatus)
            logLine(text ? *text : QString::fromUtf8(bytes));
        if (ep.status == StatusRule::PlainError) {
            if (ep.log & LogFlag::ErrorOnStatusRule)
                logLine(FailureText::plain());
            return statusFailure(ep, FailureText::plain());
        }
        return statusFailure(ep, FailureText::status(status));
    }

    try {
        if (bytesReadable(ep, call, in.contentType)) {
            // An empty result means the reader declined the bytes; the full decoding below then
            // takes over.
            if (auto read = call.records.fromBytes(bytes))
                return ServiceResult::value(std::move(read->first)).withRecords(std::move(read->second));
        }
        if (!text)
            text = decodeByCharset(bytes, in.contentType);
        if (ep.log & LogFlag::ReplyLowerCase)
            logLine(text->toLower());
        if (ep.log & LogFlag::ReplyText)
            logLine(*text);
        // Malformed JSON throws here and ends in the catch below as a decoding failure, as does
        // anything the readers throw.
        Json json = Json::parse(text->toStdString());
        if (reader)
            reader(json);
        if (call.records.fromJson) {
            // The records must be read before json is moved into the result, which would leave
            // nothing to read.
            std::any records = call.records.fromJson(json);
            return ServiceResult::value(std::move(json)).withRecords(std::move(records));
        }
        return ServiceResult::value(std::move(json));
    } catch (const std::exception &e) {
        return failureResult(ep, {Stage::Decoding, exceptionText(e)});
    } catch (...) {
        return failureResult(ep, {Stage::Decoding, u"unknown failure"_s});
    }
}

// The status and bytes of a finished reply, or the failure of its transfer.
std::variant<Received, ServiceResult> receive(const Endpoint &ep, QNetworkReply *reply)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP response came, for example because the connection was refused.
    // Both cases count as request failures, so DecodingOnly endpoints throw.
    if (!statusAttribute.isValid() || transferBroken(reply->error()))
        return failureResult(ep, {Stage::Request, reply->errorString()});
    return Received {statusAttribute.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

std::variant<Prepared, Failed> tryPrepare(const Endpoint &ep, const RequestFrame::Call &call,
                                          const std::optional<QString> &token)
{
    try {
        return prepare(ep, call, token);
    } catch (const std::exception &e) {
        return Failed {Stage::Request, exceptionText(e)};
    } catch (...) {
        return Failed {Stage::Request, u"unknown failure"_s};
    }
}

QUrl settingOrOverride(const QUrl &override, const char16_t *setting)
{
    // StrictMode makes a malformed setting an invalid address instead of letting Qt repair it.
    return override.isEmpty() ? QUrl(QString::fromUtf16(setting), QUrl::StrictMode) : override;
}

// Lets through only a-z, A-Z and what QChar::isDigit accepts, so the argument stays a single path
// segment: "usd" passes, while "us/d", "us.d" and an empty text do not.
bool isPathArgument(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

} // namespace

QUrl RequestFrame::address(EndpointId id, const QString &pathArgument)
{
    const Endpoint &ep = endpoint(id);
    QUrl url = ep.host == Host::Backend
        ? settingOrOverride(baseUrlOverride(), BuildSettings::backendUrl)
        : settingOrOverride(currencyUrlOverride(), BuildSettings::currencyUrl);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    QString path = url.path();
    // Keeps the joined path free of double slashes: a base path of "/shop/" becomes "/shop" before
    // "/backend/public/" is added.
    while (path.endsWith(u'/'))
        path.chop(1);
    if (ep.host == Host::Backend) {
        path += u"/backend/public/"_s + QString::fromUtf16(ep.area.data(), ep.area.size()) + u'/'
            + QString::fromUtf16(ep.script.data(), ep.script.size()) + u".php"_s;
    } else {
        if (!isPathArgument(pathArgument))
            return {};
        path += u"/v1/currencies/"_s + pathArgument + u".min.json"_s;
    }
    // DecodedMode takes the path as plain text, so a "%" in it is a literal percent sign and not
    // the start of an escape.
    url.setPath(path, QUrl::DecodedMode);
    // A null text removes the query together with its "?"; whatever query the base address had is
    // not sent.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

ServiceResult RequestFrame::decodeReply(EndpointId id, int status, const QByteArray &contentType,
                                        const QByteArray &body, const ReplyReader &reader)
{
    // Runs the decoding steps without a network. No records reader is set, so this takes the full
    // decoding and gives no records.
    RequestFrame::Call call {id};
    call.reader = reader;
    return decodeReplyBytes(endpoint(id), call, Received {status, body, contentType});
}

void RequestFrame::setBaseUrlForTesting(const QUrl &url)
{
    baseUrlOverride() = url;
}

void RequestFrame::setCurrencyUrlForTesting(const QUrl &url)
{
    currencyUrlOverride() = url;
}

void RequestFrame::setTokenSourceForTesting(TokenSource source)
{
    tokenSourceOverride() = std::move(source);
}

int RequestFrame::sendsInFlightForTesting()
{
    return sendsInFlight;
}

QNetworkAccessManager *RequestFrame::network()
{
    // One manager per thread, because a QNetworkAccessManager may only be used on the thread it
    // belongs to. The QPointer turns null if the manager is deleted, and the next call then makes
    // a new one.
    static thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // Every request stands alone: no cookies, no redirects followed.
        manager = newThreadNetwork();
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager;
}

QCoro::Task<ServiceResult> RequestFrame::send(EndpointId endpoint, BodyBuilder body, ReplyReader reader)
{
    // Leaves the records readers empty, so replies to these calls are decoded on the calling
    // thread.
    return send(Call {endpoint, std::move(body), std::move(reader), {}});
}

QCoro::Task<ServiceResult> RequestFrame::send(Call call)
{
    const InFlight counted;
    const Endpoint &ep = endpoint(call.endpoint);

    // Outside the guarded steps: a secure-store failure reaches the caller as thrown.
    std::optional<QString> token;
    if (ep.token) {
        // A copy keeps the function and its captures alive during the await, even if the override
        // is replaced meanwhile.
        const TokenSource source = tokenSourceOverride();
        // No co_await inside ?: here: GCC 12 evaluates both branches' awaits.
        if (source)
            token = co_await source();
        else
            token = co_await AppSecured::readString();
    }

    // Failures come back as a value, so failureResult is called outside the try block and its
    // RequestError can reach the caller.
    auto prepared = tryPrepare(ep, call, token);
    if (const auto *failed = std::get_if<Failed>(&prepared))
        co_return failureResult(ep, *failed);
    Prepared &p = std::get<Prepared>(prepared);

    QNetworkAccessManager *manager = network();
    ReplyHolder holder;
    switch (p.kind) {
    case BodyKind::None:
        holder.reply = manager->get(p.request);
        break;
    case BodyKind::Multipart:
        holder.reply = manager->post(p.request, p.multipart.get());
        // post does not take ownership. As a child of the reply, the multipart and its open file
        // last until the reply is deleted.
        p.multipart.release()->setParent(holder.reply);
        break;
    // Form and JSON bodies are both ready in bytes, with their content type already set by
    // prepare.
    default:
        holder.reply = manager->post(p.request, p.bytes);
        break;
    }

    // A large reply is taken as it arrives, so that no single step on this thread copies it whole.
    auto parts = std::make_shared<QList<QByteArray>>();
    if (call.records.fromJson) {
        QNetworkReply *reply = holder.reply.data();
        // The HTTP connection reads on this thread: without a limit one turn of the event loop
        // reads all that has arrived (tens of megabytes from a fast link) before the window can
        // draw again. Set before the request starts, on the next turn.
        reply->setReadBufferSize(qint64(1) << 20);
        QObject::connect(reply, &QIODevice::readyRead, reply, [reply, parts] { takeArrived(reply, *parts); });
    }

    co_await holder.reply.data();
    // The reply was deleted during the wait, so there is no status or error text left to ask it
    // for.
    if (!holder.reply)
        co_return failureResult(ep, {Stage::Request, u"the request was cancelled"_s});
    auto received = receive(ep, holder.reply);
    if (auto *failed = std::get_if<ServiceResult>(&received)) {
        ServiceResult result = std::move(*failed);
        co_return result;
    }
    Received in = std::move(std::get<Received>(received));
    // What arrived during the transfer goes along unjoined; receive has read only the rest.
    in.parts = std::move(*parts);
    // Releases the reply before the decoding, so that it does not last as long as the work below.
    // Clearing the holder keeps its destructor from asking for the deletion again.
    holder.reply->deleteLater();
    holder.reply = nullptr;
    // The presence of records.fromJson decides this, not the measured size. Without it parts is
    // empty and join returns at once.
    if (!call.records.fromJson) {
        in.join();
        co_return decodeReplyBytes(ep, call, in);
    }
    // Large replies: decoded and read on a worker thread, so the window keeps drawing.
    auto work = [&ep, call = std::move(call), in = std::move(in)]() mutable {
        // Joining changes in, hence the mutable lambda; call and in were moved into it and must
        // not be used in send after this point.
        in.join();
        return decodeReplyBytes(ep, call, in);
    };
    QFuture<ServiceResult> decoding = QtConcurrent::run(std::move(work));
    // Decoding failures are already part of the result, and the coroutine goes on here on the
    // thread that awaited.
    ServiceResult result = co_await decoding;
    co_return result;
}
