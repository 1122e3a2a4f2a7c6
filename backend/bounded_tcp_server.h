#pragma once

#include <QTcpServer>

namespace backend {

// Drops a connection whose request grows past a bound before the HTTP layer buffers all of it:
// QHttpServer keeps a whole body in memory before any handler sees it.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit BoundedTcpServer(qint64 maxRequestBytes, QObject *parent = nullptr);

    // Called once a reply has gone out, so the next request on the connection starts from zero.
    static void resetCount(QObject *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    qint64 m_max;
};

} // namespace backend
