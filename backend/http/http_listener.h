#pragma once

#include "backend/http/http_request_reader.h"
#include "backend/http/reply.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace backend {

// What a peer may hold of the server before it is turned away or dropped.
struct HttpLimits
{
    std::size_t headerBytes = 64 * 1024;
    int connectionsPerAddress = 64;
    int connections = 1024;
    std::chrono::milliseconds idle {20'000}; // waiting for a request and reading its header
    std::chrono::milliseconds body {30'000}; // reading one body
    std::chrono::milliseconds write {15'000}; // one reply, before a peer that does not read is dropped
    std::chrono::milliseconds replyDelay {0}; // tests: every reply waits this long
};

// The router's answer to a header: a reply now, or read a body of at most bodyLimit bytes and hand
// it on with the ticket.
struct Admission
{
    std::optional<Reply> reply;
    std::size_t bodyLimit = 0;
    // The refusal of a body past bodyLimit, whether its length was announced or it came chunked.
    Reply tooLarge = HttpRefusals::bodyTooLarge();
    std::shared_ptr<void> ticket;
};

// The HTTP/1.1 side of the server on one I/O thread: framing checked strictly, every limit applied
// before a body is read, one request at a time per connection (so a peer that stops reading holds
// at most one reply). Replies are built elsewhere and handed back from any thread.
class HttpListener
{
public:
    using Respond = std::function<void(Reply)>; // callable from any thread, once
    using Admit = std::function<Admission(const HttpHead &)>; // runs on the I/O thread
    using Handle = std::function<void(std::shared_ptr<void> ticket, QByteArray body, Respond respond)>;

    HttpListener(HttpLimits limits, Admit admit, Handle handle);
    ~HttpListener();
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port, QString *error);
    quint16 port() const;
    // Stops the I/O thread; no header is admitted and no reply is written afterwards.
    void stop();

    // Replies whose connection is dropped instead of answered (a fault for tests).
    static Reply dropConnection();
    static bool isDrop(const Reply &reply);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace backend
