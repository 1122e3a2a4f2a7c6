/*
 * Runs an HTTP server on the loopback address with a single I/O thread. accept() turns each
 * admitted connection into a Session, which reads a header, asks admit, reads the body within the
 * route's limit, hands it to handle and writes the reply, then starts over or closes. The handler
 * may answer from another thread; its reply is posted back to the I/O thread. Pending operations
 * hold a shared pointer to their session, so it lives until none is left, and its destructor gives
 * back the connection's place in the counts.
 */
#include "backend/http/http_listener.h"

#include "backend/http/http_framing.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <mutex>
#include <thread>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace backend {

namespace {

// Marks a reply that means "close without answering"; send() compares the content type with it,
// and it never reaches the peer.
constexpr char dropType[] = "x-pos-backend/drop";

} // namespace

class Session;

struct HttpListener::Impl
{
    HttpLimits limits;
    Admit admit;
    Handle handle;

    // Declared before the I/O context: sessions it still holds give their counts back here.
    std::mutex countLock;
    // Guarded by countLock together with the total, because a session can end on a handler's
    // thread when its respond callback is destroyed without being called.
    std::unordered_map<std::string, int> perAddress;
    int open = 0;

    net::io_context ioc {1};
    tcp::acceptor acceptor {ioc};
    std::thread thread;

    void accept();
    void refuse(tcp::socket socket);
    bool enter(const std::string &peer)
    {
        const std::lock_guard<std::mutex> g(countLock);
        // The lookup creates a zero entry for a new address. It is removed again on refusal, so
        // turned-away addresses do not pile up in the map.
        int &mine = perAddress[peer];
        if (open >= limits.connections || mine >= limits.connectionsPerAddress) {
            if (mine == 0)
                perAddress.erase(peer);
            return false;
        }
        ++mine;
        ++open;
        return true;
    }
    void leave(const std::string &peer)
    {
        const std::lock_guard<std::mutex> g(countLock);
        --open;
        if (--perAddress[peer] <= 0)
            perAddress.erase(peer);
    }
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(HttpListener::Impl &owner, tcp::socket socket, std::string peer)
        : m_owner(owner)
        , m_stream(std::move(socket))
        , m_buffer(owner.limits.headerBytes + 16 * 1024)
        , m_peer(std::move(peer))
        , m_timer(owner.ioc)
    { }
    // The counterpart of a successful enter(): a session must be created only after one, or the
    // counts would drift.
    ~Session() { m_owner.leave(m_peer); }

    void start() { readHeader(); }

private:
    void readHeader()
    {
        // A parser reads one message, so each request gets a new one. The buffer is kept, since it
        // may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(m_owner.limits.headerBytes));
        // Replaces Beast's own default limit, which would otherwise reject a larger body before
        // admit has named the route's limit.
        m_parser->body_limit(framing::parserBodyCeiling);
        m_stream.expires_after(m_owner.limits.idle);
        http::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec)
    {
        if (ec) {
            if (auto refusal = framing::refuseError(ec, true))
                return send(std::move(*refusal), false);
            return close();
        }
        // Saved now because run() discards the parser before the reply is written.
        m_version = m_parser->get().version();
        m_keepAlive = m_parser->get().keep_alive();
        if (auto refusal = framing::refuseFraming(*m_parser))
            return send(std::move(*refusal), false);

        HttpHead head = framing::headOf(*m_parser);
        head.peer = QString::fromStdString(m_peer);

        Admission admission = m_owner.admit(head);
        // Answered without reading the body. The connection can go on only if there is no body,
        // because unread body bytes would be taken for the next request's header.
        if (admission.reply)
            return send(std::move(*admission.reply), !head.hasBody);
        m_ticket = std::move(admission.ticket);
        m_tooLarge = std::move(admission.tooLarge);
        // A declared length over the limit is refused before any of it is awaited: with a limit of
        // 1000, a length of 1001 ends here and 1000 passes. A chunked body declares none, so the
        // parser's limit catches it while reading.
        if (head.contentLength && *head.contentLength > admission.bodyLimit)
            return send(std::move(m_tooLarge), false);
        if (!head.hasBody)
            return run(QByteArray());
        m_parser->body_limit(admission.bodyLimit);
        // One deadline for the whole body, so sending it in tiny pieces does not extend the time.
        m_stream.expires_after(m_owner.limits.body);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec)
    {
        if (ec == http::error::body_limit) // a chunked body past the route's limit
            return send(std::move(m_tooLarge), false);
        if (ec) {
            if (auto refusal = framing::refuseError(ec, false))
                return send(std::move(*refusal), false);
            return close();
        }
        const std::string &body = m_parser->get().body();
        // A deep copy, because the bytes belong to the parser that is released on the next line.
        QByteArray copy(body.data(), qsizetype(body.size()));
        m_parser.reset();
        run(std::move(copy));
    }

    void run(QByteArray body)
    {
        m_parser.reset();
        // The handler has no deadline here; send() sets one for the write.
        m_stream.expires_never();
        // The reply comes back on the I/O thread; only that thread ever holds the session after it.
        auto respond = [self = shared_from_this()](Reply reply) mutable {
            // Moves the session out of the callback, so respond may be called once at most; a
            // second call would find a null pointer.
            auto session = std::move(self);
            // Fetched before the session is moved into the posted function, since the pointer is
            // empty after that.
            net::io_context &ioc = session->m_owner.ioc;
            net::post(ioc, [session = std::move(session), reply = std::move(reply)]() mutable {
                session->send(std::move(reply), true);
            });
        };
        m_owner.handle(std::move(m_ticket), std::move(body), std::move(respond));
    }

    void send(Reply reply, bool mayKeepAlive)
    {
        // The ticket is let go before the reply is delayed or written, so it does not wait for a
        // slow peer.
        m_ticket.reset();
        if (HttpListener::isDrop(reply))
            return close();
        // A delay for tests, on every reply.
        if (m_owner.limits.replyDelay.count() > 0 && !m_delayed) {
            // The timer calls send() again with the same reply; the flag lets that second call
            // pass, and it is cleared below so that the next request is delayed as well.
            m_delayed = true;
            m_timer.expires_after(m_owner.limits.replyDelay);
            m_timer.async_wait(
                [self = shared_from_this(), reply = std::move(reply),
                 mayKeepAlive](beast::error_code) mutable { self->send(std::move(reply), mayKeepAlive); });
            return;
        }
        m_delayed = false;
        // Can only withdraw keep-alive, never grant it to a peer that did not ask for it.
        if (!mayKeepAlive)
            m_keepAlive = false;
        // The response body is a span that owns nothing. The bytes and the response are members so
        // that both outlive the asynchronous write.
        m_replyBody = std::move(reply.body);
        m_response.emplace();
        m_response->version(m_version);
        m_response->result(unsigned(reply.status));
        m_response->set(http::field::content_type,
                        beast::string_view(reply.contentType.constData(), size_t(reply.contentType.size())));
        m_response->set(http::field::cache_control, "no-store");
        m_response->keep_alive(m_keepAlive);
        m_response->body()
            = http::span_body<const char>::value_type(m_replyBody.constData(), size_t(m_replyBody.size()));
        // Derives the Content-Length from the body, so it must follow the body's assignment.
        m_response->prepare_payload();
        m_stream.expires_after(m_owner.limits.write);
        http::async_write(
            m_stream, *m_response,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onWritten(ec); });
    }

    void onWritten(beast::error_code ec)
    {
        // Released before the bytes it points into are cleared.
        m_response.reset();
        m_replyBody.clear();
        if (ec)
            return close();
        if (!m_keepAlive)
            return linger();
        readHeader();
    }

    // A refusal may go out while the peer still sends its body; closing at once would reset the
    // connection and lose the reply, so what still arrives is read and dropped for a short while.
    void linger()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_buffer.clear();
        // Set on the first pass only, so the two seconds cover the whole drain however much keeps
        // arriving.
        if (!m_lingerUntil)
            m_lingerUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        m_stream.expires_at(*m_lingerUntil);
        m_stream.async_read_some(net::buffer(m_drain),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     // The peer's end of stream and the expired deadline both
                                     // arrive as errors and end the loop.
                                     if (ec)
                                         return self->close();
                                     self->linger();
                                 });
    }

    void close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    HttpListener::Impl &m_owner;
    beast::tcp_stream m_stream;
    // Capped in the constructor at the header limit plus 16 KiB. Body bytes pass through it into
    // the parser's string, so the cap does not limit the body's size.
    beast::flat_buffer m_buffer;
    std::optional<framing::Parser> m_parser;
    std::string m_peer;
    std::shared_ptr<void> m_ticket;
    // The route's own refusal for an oversized body, kept from admission because the excess may
    // show only while reading.
    Reply m_tooLarge;
    QByteArray m_replyBody;
    std::optional<http::response<http::span_body<const char>>> m_response;
    net::steady_timer m_timer;
    unsigned m_version = 11;
    bool m_keepAlive = true;
    bool m_delayed = false;
    std::optional<std::chrono::steady_clock::time_point> m_lingerUntil;
    std::array<char, 16 * 1024> m_drain {};
};

void HttpListener::Impl::accept()
{
    acceptor.async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor ends the chain here; other errors skip one connection and accepting
        // continues.
        if (ec == net::error::operation_aborted)
            return;
        if (!ec) {
            beast::error_code peerError;
            const auto remote = socket.remote_endpoint(peerError);
            // A peer that has already gone has no address to count, so its socket is simply
            // dropped.
            if (!peerError) {
                const std::string peer = remote.address().to_string();
                if (enter(peer))
                    std::make_shared<Session>(*this, std::move(socket), peer)->start();
                else
                    refuse(std::move(socket));
            }
        }
        accept();
    });
}

void HttpListener::Impl::refuse(tcp::socket socket)
{
    // A short answer and the door closes; the socket lives as long as its write.
    const Reply r = Reply::refusal(503, u"عدد الاتصالات المفتوحة أكبر من المسموح، حاول مرة أخرى بعد قليل"_s);
    // The text and the stream are captured by the write's handler, which keeps both alive until it
    // has run. This connection was not counted, so nothing is given back.
    auto text = std::make_shared<std::string>(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: "
        + std::to_string(r.body.size()) + "\r\n\r\n" + r.body.toStdString());
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    stream->expires_after(std::chrono::seconds(2));
    stream->async_write_some(net::buffer(*text), [stream, text](beast::error_code, std::size_t) {
        beast::error_code ignored;
        stream->socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream->close();
    });
}

HttpListener::HttpListener(HttpLimits limits, Admit admit, Handle handle)
    : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->admit = std::move(admit);
    d->handle = std::move(handle);
}

HttpListener::~HttpListener()
{
    stop();
}

void HttpListener::stop()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit stop(). It must
    // not be called from the I/O thread, which cannot join itself.
    if (!d->thread.joinable())
        return;
    net::post(d->ioc, [this] {
        beast::error_code ignored;
        d->acceptor.close(ignored);
    });
    d->ioc.stop();
    d->thread.join();
}

bool HttpListener::listen(quint16 port, QString *error)
{
    beast::error_code ec;
    // Reachable from this machine only. With port 0 the system picks a free port, which port()
    // then reports.
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
    // Each later step runs only if the one before succeeded, so ec still holds the first failure
    // when it is reported.
    d->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        d->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error = QString::fromStdString(ec.message());
        return false;
    }
    // Queued before the thread starts, because run() returns at once when there is no work.
    d->accept();
    d->thread = std::thread([this] { d->ioc.run(); });
    return true;
}

quint16 HttpListener::port() const
{
    beast::error_code ec;
    const auto endpoint = d->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

Reply HttpListener::dropConnection()
{
    Reply r;
    r.contentType = dropType;
    return r;
}

bool HttpListener::isDrop(const Reply &reply)
{
    return reply.contentType == dropType;
}

} // namespace backend
