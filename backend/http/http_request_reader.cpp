/*
 * Turns the bytes of one HTTP/1.1 request into an HttpRequest or a ready refusal, using
 * Boost.Beast's parser. readHttpRequest parses the header first, passes it through refuseFraming
 * and headOf, and only then takes the body. The framing functions work on a parser or an error
 * code and keep no state between calls.
 */
#include "backend/http/http_request_reader.h"

#include "backend/http/http_framing.h"

#include <QUrl>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <climits>

using namespace Qt::Literals::StringLiterals;

namespace http = boost::beast::http;

namespace backend {

namespace HttpRefusals {

Reply malformed()
{
    return Reply::refusal(400, u"صيغة الطلب غير صالحة"_s);
}

Reply headerTooLarge()
{
    return Reply::refusal(431, u"ترويسة الطلب أكبر من المسموح"_s);
}

Reply bodyTooLarge()
{
    return Reply::refusal(413, u"حجم الطلب أكبر من المسموح"_s);
}

} // namespace HttpRefusals

namespace framing {

namespace {

// Copies the value, since the parser owns the bytes behind the view; an absent field comes out
// empty.
QByteArray fieldValue(const Parser::value_type &request, http::field f)
{
    const auto v = request[f];
    return QByteArray(v.data(), qsizetype(v.size()));
}

} // namespace

// Needs a parser whose header is done. A repeated length or encoding is refused even when the
// values agree, because two readers could otherwise place the end of the body differently.
std::optional<Reply> refuseFraming(const Parser &parser)
{
    const auto &request = parser.get();
    const auto lengths = request.count(http::field::content_length);
    const auto encodings = request.count(http::field::transfer_encoding);
    if (lengths > 1 || encodings > 1 || (encodings == 1 && !parser.chunked()))
        return HttpRefusals::malformed();
    return std::nullopt;
}

HttpHead headOf(const Parser &parser)
{
    const auto &request = parser.get();
    HttpHead head;
    head.method = QByteArray(request.method_string().data(), qsizetype(request.method_string().size()));
    const auto target = request.target();
    // Percent escapes are undone and the query is left out: /a%20b?x=1 becomes "/a b".
    head.path = QUrl::fromEncoded(QByteArray(target.data(), qsizetype(target.size()))).path();
    head.contentType = fieldValue(request, http::field::content_type);
    head.authorization = fieldValue(request, http::field::authorization);
    if (const auto length = parser.content_length())
        head.contentLength = *length;
    // A Content-Length of 0 counts as no body, while a chunked request counts as having one before
    // any chunk is seen.
    head.hasBody = parser.chunked() || (head.contentLength && *head.contentLength > 0);
    head.keepAlive = request.keep_alive();
    head.version = request.version();
    return head;
}

std::optional<Reply> refuseError(const boost::beast::error_code &ec, bool readingHeader)
{
    if (readingHeader && (ec == http::error::header_limit || ec == http::error::buffer_overflow))
        return HttpRefusals::headerTooLarge();
    // While the header is read, a Content-Length above every route's limit.
    if (ec == http::error::body_limit)
        return HttpRefusals::bodyTooLarge();
    // Beast's parse errors share one category, so any of its codes identifies it. A peer that
    // closes early or a socket error gives no refusal, and the caller decides.
    const bool parseError = ec.category() == http::make_error_code(http::error::bad_method).category();
    if (parseError && ec != http::error::end_of_stream && ec != http::error::partial_message)
        return HttpRefusals::malformed();
    return std::nullopt;
}

} // namespace framing

std::variant<HttpRequest, Reply> readHttpRequest(std::string_view bytes, std::size_t bodyLimit,
                                                 std::size_t headerLimit)
{
    framing::Parser parser;
    parser.header_limit(std::uint32_t(std::min<std::size_t>(headerLimit, UINT32_MAX)));
    parser.body_limit(framing::parserBodyCeiling);
    // Without eager, put stops after the header, so the checks below run before the body is
    // parsed.
    parser.eager(false);
    boost::beast::error_code ec;
    auto put = [&] {
        const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
        bytes.remove_prefix(used);
        return used;
    };

    // The header, whole: bytes that end inside it are a request cut short.
    put();
    if (ec == http::error::need_more)
        return HttpRefusals::malformed();
    if (ec)
        return framing::refuseError(ec, true).value_or(HttpRefusals::malformed());
    if (!parser.is_header_done())
        return HttpRefusals::malformed();
    if (auto refusal = framing::refuseFraming(parser))
        return *refusal;
    HttpRequest request;
    request.head = framing::headOf(parser);
    // With bodyLimit 10, a Content-Length of 11 ends here with 413. A chunked body announces no
    // length, so the parser's own limit, set next, stops it during the read.
    if (request.head.contentLength && *request.head.contentLength > bodyLimit)
        return HttpRefusals::bodyTooLarge();

    parser.body_limit(bodyLimit);
    parser.eager(true);
    while (!parser.is_done()) {
        const std::size_t used = bytes.empty() ? 0 : put();
        // Not a failure yet: the loop goes on while bytes are consumed, and put_eof reports a body
        // cut short.
        if (ec == http::error::need_more)
            ec = {};
        if (!ec && used == 0)
            parser.put_eof(ec); // the bytes ended before the body did
        if (ec)
            return framing::refuseError(ec, false).value_or(HttpRefusals::malformed());
        // No progress, no error and no end would loop forever.
        if (used == 0 && !parser.is_done())
            return HttpRefusals::malformed();
    }
    const std::string &body = parser.get().body();
    request.body = QByteArray(body.data(), qsizetype(body.size()));
    return request;
}

} // namespace backend
