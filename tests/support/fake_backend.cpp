/*
 * Plays an HTTP/1.1 server on a loopback socket for tests and helps read back what a client sent.
 * Bytes gather per socket in m_buffers; takeRequest cuts whole requests off the front, which are
 * recorded, signalled and paired with a reply that answer writes. An entry in m_buffers also marks
 * a connection as still in use: once it is removed, later reads and delayed answers do nothing.
 * parseForm and parseMultipart stand apart and work on bodies already recorded.
 */
#include "tests/support/fake_backend.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

std::optional<QByteArray> findHeader(const RawHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes still get a well-formed status line, such as "HTTP/1.1 503 Status".
        return "Status";
    }
}

// A header parameter such as boundary=... or name="...", unquoted.
std::optional<QByteArray> headerParameter(const QByteArray &value, QByteArrayView parameter)
{
    for (const QByteArray &piece : value.split(';')) {
        const QByteArray item = piece.trimmed();
        const qsizetype eq = item.indexOf('=');
        // Comparing the whole name keeps "name" from matching "filename"; a piece without "=",
        // such as the leading "form-data", is skipped because eq is -1.
        if (eq <= 0 || item.left(eq).trimmed().compare(parameter, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray v = item.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

std::optional<QByteArray> MultipartPart::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

// A missing header or parameter gives an empty string here, while fileName() tells a missing
// parameter from filename="".
QString MultipartPart::name() const
{
    return QString::fromUtf8(
        headerParameter(header("content-disposition").value_or(QByteArray()), "name").value_or(QByteArray()));
}

std::optional<QString> MultipartPart::fileName() const
{
    const auto value = headerParameter(header("content-disposition").value_or(QByteArray()), "filename");
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    return typed(status, "application/json", body);
}

ScriptedReply ScriptedReply::typed(int status, const QByteArray &contentType, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", contentType});
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply reply;
    reply.framing = Framing::Drop;
    return reply;
}

// Appends without replacing, so json(...).header("Content-Type", ...) sends that header twice.
ScriptedReply &ScriptedReply::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

ScriptedReply &ScriptedReply::closeDelimited()
{
    framing = Framing::CloseDelimited;
    return *this;
}

ScriptedReply &ScriptedReply::truncated()
{
    framing = Framing::Truncated;
    return *this;
}

ScriptedReply &ScriptedReply::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::onConnection);
    // Port 0 lets the system choose a free port, so several fakes can run side by side.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("fake backend cannot listen: %s", qPrintable(m_server.errorString()));
}

FakeBackend::~FakeBackend()
{
    const QList<QTcpSocket *> sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket *socket : sockets) {
        // abort() can emit disconnected at once, and the sockets, being children, are deleted only
        // after m_buffers is gone. With the link cut first, that handler cannot reach the map
        // during teardown.
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl FakeBackend::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeBackend::enqueue(ScriptedReply reply)
{
    m_queue.append(std::move(reply));
}

quint16 FakeBackend::unusedPort()
{
    // The system picks a free port and close() releases it again, so a connection to it is refused
    // as long as nothing else takes it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void FakeBackend::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeBackend::onReadyRead(QTcpSocket *socket)
{
    // Ignores reads that come after answer() has given the connection up; m_buffers[socket] would
    // otherwise create the entry anew.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (auto request = takeRequest(buffer)) {
        m_requests.append(*request);
        emit requestRecorded();
        // The handler outranks the queue, and the default serves once the queue is empty: with one
        // reply queued and two requests, the second gets the default. The request is recorded and
        // signalled before this, so a directly connected slot can still queue its reply.
        ScriptedReply reply = m_handler ? m_handler(*request)
            : m_queue.isEmpty()         ? m_defaultReply
                                        : m_queue.takeFirst();
        if (reply.delayMs > 0) {
            // With the socket as context, the timer does nothing once the socket is deleted; the
            // lookup covers one that has closed but still awaits deleteLater(). The reply is
            // captured by value because the local is gone by then.
            QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] {
                if (m_buffers.contains(socket))
                    answer(socket, reply);
            });
            return;
        }
        answer(socket, reply);
        // A closed or dropped connection takes its buffer with it.
        if (reply.framing != ScriptedReply::Framing::ContentLength)
            return;
    }
}

// Parses from the start on each call and changes buffer only at the end, so an incomplete request
// is simply tried again when more bytes arrive. Target "/a?x=1" gives path "/a" and query "x=1";
// "/a?" gives a query that is set but empty. Neither is percent-decoded.
std::optional<RecordedRequest> FakeBackend::takeRequest(QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype question = request.target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? request.target : request.target.left(question));
    if (question >= 0)
        request.query = QString::fromLatin1(request.target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray value = line.mid(colon + 1);
        // Only the separator's leading blanks go: trailing ones stay, as sent.
        qsizetype start = 0;
        while (start < value.size() && (value[start] == ' ' || value[start] == '\t'))
            ++start;
        request.headers.append({line.left(colon), value.mid(start)});
    }

    qsizetype pos = headEnd + 4;
    if (request.header("Transfer-Encoding").value_or(QByteArray()).toLower().contains("chunked")) {
        QByteArray body;
        // Each round reads a hex size line, then the data and its CRLF. Counted from the start of
        // the body, "5\r\nhello\r\n0\r\n\r\n" moves pos to 3 after the size line, 10 after the
        // data, 13 after the zero size and 15 after the blank line.
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            const qsizetype size
                = buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            pos = lineEnd + 2;
            if (size == 0) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return std::nullopt;
                pos = trailerEnd + 2;
                break;
            }
            if (buffer.size() < pos + size + 2)
                return std::nullopt;
            body += buffer.mid(pos, size);
            pos += size + 2;
        }
        request.body = body;
    } else {
        // Without the header the length counts as 0, so a plain GET is whole as soon as its blank
        // line arrives.
        const qsizetype length
            = request.header("Content-Length").value_or(QByteArray("0")).trimmed().toLongLong();
        if (buffer.size() < pos + length)
            return std::nullopt;
        request.body = buffer.mid(pos, length);
        pos += length;
    }
    // Bytes past pos belong to the next request and stay for the next call.
    buffer.remove(0, pos);
    return request;
}

void FakeBackend::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    if (reply.framing == ScriptedReply::Framing::Drop) {
        m_buffers.remove(socket);
        socket->abort();
        return;
    }
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    const bool cut = reply.framing == ScriptedReply::Framing::Truncated;
    if (reply.framing == ScriptedReply::Framing::ContentLength || cut)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    else
        out += "Connection: close\r\n";
    // Truncated announces the full size but sends half, rounded down: a 5-byte body goes out as
    // Content-Length 5 and 2 bytes.
    out += "\r\n" + (cut ? reply.body.left(reply.body.size() / 2) : reply.body);
    socket->write(out);
    if (reply.framing == ScriptedReply::Framing::CloseDelimited || cut) {
        m_buffers.remove(socket);
        // Unlike abort(), this lets the bytes just written go out before the connection closes.
        socket->disconnectFromHost();
    }
}

QList<std::pair<QString, QString>> FakeBackend::parseForm(const QByteArray &body)
{
    QList<std::pair<QString, QString>> pairs;
    if (body.isEmpty())
        return pairs;
    for (QByteArray item : body.split('&')) {
        // Plus signs must become blanks before percent-decoding, or an encoded plus would be lost:
        // "a=1+2%2B3" gives the value "1 2+3".
        item.replace('+', ' ');
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

QList<MultipartPart> FakeBackend::parseMultipart(const RecordedRequest &request)
{
    QList<MultipartPart> parts;
    const auto boundary = headerParameter(request.header("Content-Type").value_or(QByteArray()), "boundary");
    if (!boundary || boundary->isEmpty())
        return parts;
    const QByteArray delimiter = "--" + *boundary;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    // At the top of each round pos stands on a delimiter; two dashes right after it mark the
    // closing one.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            break;
        MultipartPart part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            QByteArray l = line;
            if (l.endsWith('\r'))
                l.chop(1);
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                part.headers.append({l.left(colon), l.mid(colon + 1).trimmed()});
        }
        const qsizetype dataStart = headEnd + 4;
        // The CRLF before a delimiter belongs to the delimiter, not to the data. A part with no
        // delimiter after it is left out.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            break;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        pos = next + 2;
    }
    return parts;
}
