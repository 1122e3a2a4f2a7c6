#pragma once

#include "services/apis/endpoints.h"
#include "services/apis/request_body.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

Q_DECLARE_LOGGING_CATEGORY(lcBackend)

// A request that could not be built, sent or answered, thrown by endpoints whose failure rule
// guards only the decoding of the reply.
class RequestError : public std::runtime_error
{
public:
    explicit RequestError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The failure texts callers recognise; made here and nowhere else.
namespace FailureText {
QString plain(); // "error"
QString status(int httpStatus); // "error: 409"
QString described(const QString &description); // "error <description>"
} // namespace FailureText

// What every backend call shares: address, token header, body kinds, reply decoding, status rules
// and failure rules, debug-log lines. A service method is one send() with its endpoint and body.
class RequestFrame
{
public:
    RequestFrame() = delete;

    // Reads the decoded reply inside the guarded steps (for example into a record); whatever it
    // throws is handled by the endpoint's failure rule.
    using ReplyReader = std::function<void(const Json &)>;
    // Where the token comes from; AppSecured::readString unless replaced for tests.
    using TokenSource = std::function<QCoro::Task<std::optional<QString>>()>;

    // Reads a large reply into records off the user-interface thread, beside its decoding; the
    // records travel with the result (ServiceResult::records).
    // Room left after a large reply's bytes for the readers (simdjson reads up to 64 bytes past
    // the end of what it parses in place).
    static constexpr qsizetype replyPadding = 64;

    struct RecordsReader
    {
        // Straight from the reply's UTF-8 bytes: the reply object holding only the members its
        // callers test ("success", "message") and the records; none when this reading cannot
        // stand in for the full decoding, which then runs and calls fromJson. Optional.
        // The bytes are followed by replyPadding bytes of room when the reply's length was
        // announced, so a parser may read past their end in place of copying them.
        std::function<std::optional<std::pair<Json, std::any>>(const QByteArray &utf8)> fromBytes;
        // From the fully decoded reply. Must not throw: a reading failure travels in the records.
        std::function<std::any(const Json &)> fromJson;
    };
    // The reader of a reading type with Reading::read(bytes) (none when only the full decoding can
    // settle them) and Reading::read(json) (never throws), such as the large lists' ListReading.
    template<class Reading> static RecordsReader readerOf()
    {
        RecordsReader reader;
        reader.fromBytes = [](const QByteArray &utf8) -> std::optional<std::pair<Json, std::any>> {
            auto read = Reading::read(utf8);
            if (!read)
                return std::nullopt;
            return std::pair<Json, std::any> {std::move(read->first), std::move(read->second)};
        };
        reader.fromJson = [](const Json &reply) -> std::any {
            return Reading::read(reply);
        };
        return reader;
    }

    struct Call
    {
        EndpointId endpoint;
        BodyBuilder body = {};
        ReplyReader reader = {};
        QString pathArgument = {}; // the lower-case currency code of the currency-rate request
        // When set, the reply is decoded on a worker thread and read into records there.
        RecordsReader records = {};
    };

    // Completes with the decoded reply, a failure text, or none (FailureRule::NoValue). Throws
    // SecureStoreError when the token cannot be read, and RequestError under FailureRule::DecodingOnly
    // when the request cannot be sent.
    static QCoro::Task<ServiceResult> send(Call call);
    static QCoro::Task<ServiceResult> send(EndpointId endpoint, BodyBuilder body = {},
                                           ReplyReader reader = {});

    // The address a call goes to, or an invalid QUrl when the base address cannot be used.
    static QUrl address(EndpointId endpoint, const QString &pathArgument = {});

    // The steps after a reply has arrived whole: status rule, text decoding by the content type,
    // JSON parsing and the reader, each failure by the endpoint's failure rule. Never throws.
    static ServiceResult decodeReply(EndpointId endpoint, int status, const QByteArray &contentType,
                                     const QByteArray &body, const ReplyReader &reader = {});

    // Test seams; an empty QUrl or an empty function restores the build settings.
    static void setBaseUrlForTesting(const QUrl &url);
    static void setCurrencyUrlForTesting(const QUrl &url);
    static void setTokenSourceForTesting(TokenSource source);
    // Calls begun and not yet ended (a test waits for them before it ends).
    static int sendsInFlightForTesting();

private:
    static QNetworkAccessManager *network();
};
