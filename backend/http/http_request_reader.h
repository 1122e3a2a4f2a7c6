#pragma once

#include "backend/http/reply.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace backend {

// A request once its header is in.
struct HttpHead
{
    QByteArray method;
    QString path; // decoded, without the query
    QByteArray contentType;
    QByteArray authorization;
    std::optional<std::uint64_t> contentLength; // none for a chunked body
    bool hasBody = false;
    bool keepAlive = true;
    unsigned version = 11;
    QString peer; // the client's address
};

// The refusals of the door for a request's framing, shared by the listener and readHttpRequest.
namespace HttpRefusals {
Reply malformed(); // 400
Reply headerTooLarge(); // 431
Reply bodyTooLarge(); // 413
} // namespace HttpRefusals

struct HttpRequest
{
    HttpHead head;
    QByteArray body;
};

// Reads one whole HTTP/1.1 request from bytes, without a socket, by the door's own rules: header
// size, framing (two Content-Length, Content-Length with Transfer-Encoding, an encoding other than
// chunked) and a body of at most bodyLimit bytes. Gives the request, or the refusal the door would
// send (400, 413, 431); bytes that end before the request does are refused as malformed.
std::variant<HttpRequest, Reply> readHttpRequest(std::string_view bytes, std::size_t bodyLimit,
                                                 std::size_t headerLimit = 64 * 1024);

} // namespace backend
