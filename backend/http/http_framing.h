#pragma once

// The door's reading rules on a Beast parser, for the listener and readHttpRequest only.
#include "backend/http/http_request_reader.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>

namespace backend::framing {

using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Before a route is known, bodies are read up to this; each route's limit applies once the header is in.
constexpr std::uint64_t parserBodyCeiling = 64 * 1024 * 1024;

// Conflicting framing in a header the parser took in: one length, or chunked alone, never both and
// never twice.
std::optional<Reply> refuseFraming(const Parser &parser);
// The header as the router sees it (the peer left empty).
HttpHead headOf(const Parser &parser);
// The reply for a failure while reading the header or the body; none when the peer went away or
// was too slow, where the connection is closed without a word.
std::optional<Reply> refuseError(const boost::beast::error_code &ec, bool readingHeader);

} // namespace backend::framing
