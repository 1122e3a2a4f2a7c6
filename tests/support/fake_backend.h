#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // the request target exactly as sent
    QString path; // target up to "?"
    std::optional<QString> query; // after "?", none when the target has no "?"
    RawHeaders headers; // names and values as sent, in order
    QByteArray body; // de-chunked when sent chunked

    // The first header of that name (case-insensitive), or none.
    std::optional<QByteArray> header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const { return header(name).has_value(); }
};

// What the fake answers with.
struct ScriptedReply
{
    enum class Framing {
        ContentLength, // adds "Content-Length"
        CloseDelimited, // no "Content-Length"; the connection is closed after the body
        Drop, // the connection is dropped without any answer
        Truncated // "Content-Length" of the whole body, then half of it and the connection closed
    };

    int status = 200;
    RawHeaders headers;
    QByteArray body;
    Framing framing = Framing::ContentLength;
    int delayMs = 0; // the answer waits this long; the connection then carries nothing else

    static ScriptedReply json(const QByteArray &body, int status = 200);
    static ScriptedReply typed(int status, const QByteArray &contentType, const QByteArray &body);
    static ScriptedReply drop();
    ScriptedReply &header(const QByteArray &name, const QByteArray &value);
    ScriptedReply &closeDelimited();
    ScriptedReply &truncated();
    ScriptedReply &delayed(int ms);
};

// One part of a multipart/form-data body.
struct MultipartPart
{
    RawHeaders headers; // in order, as sent
    QByteArray data;

    std::optional<QByteArray> header(QByteArrayView name) const;
    // The "name" and "filename" parameters of its content-disposition line.
    QString name() const;
    std::optional<QString> fileName() const;
};

// A loopback HTTP/1.1 server on a raw socket: records each request in order and answers each with
// the next scripted reply (or the default reply, or the handler's). Keeps connections alive.
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    QUrl url() const; // "http://127.0.0.1:<port>"
    quint16 port() const { return m_server.serverPort(); }

    void enqueue(ScriptedReply reply);
    void setDefaultReply(ScriptedReply reply) { m_defaultReply = std::move(reply); }
    // Answers every request when set; the queue and the default are then unused.
    void setHandler(std::function<ScriptedReply(const RecordedRequest &)> handler)
    {
        m_handler = std::move(handler);
    }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // Ordered, decoded pairs of an application/x-www-form-urlencoded body.
    static QList<std::pair<QString, QString>> parseForm(const QByteArray &body);
    // The parts of a multipart/form-data request (boundary taken from its Content-Type).
    static QList<MultipartPart> parseMultipart(const RecordedRequest &request);
    // A loopback port with nothing listening on it.
    static quint16 unusedPort();

signals:
    void requestRecorded();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    // Takes one whole request off the front of buffer, or none while it is incomplete.
    static std::optional<RecordedRequest> takeRequest(QByteArray &buffer);
    void answer(QTcpSocket *socket, const ScriptedReply &reply);

    QTcpServer m_server;
    QList<RecordedRequest> m_requests;
    QList<ScriptedReply> m_queue;
    ScriptedReply m_defaultReply = ScriptedReply::json(R"({"success":true,"message":"ok"})");
    std::function<ScriptedReply(const RecordedRequest &)> m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
