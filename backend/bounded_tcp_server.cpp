/*
 * Counts the bytes arriving on each accepted connection in a property of its socket and aborts the
 * socket once the count passes the limit; resetCount starts that count again at zero.
 */
#include "backend/bounded_tcp_server.h"

#include <QTcpSocket>

namespace backend {

namespace {
constexpr char countProperty[] = "pos_backend_bytes";
}

BoundedTcpServer::BoundedTcpServer(qint64 maxRequestBytes, QObject *parent)
    : QTcpServer(parent)
    , m_max(maxRequestBytes)
{ }

void BoundedTcpServer::resetCount(QObject *socket)
{
    if (socket)
        socket->setProperty(countProperty, qint64(0));
}

void BoundedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer's own handler, so it sees each chunk before it is read.
    connect(socket, &QTcpSocket::readyRead, socket, [socket, max = m_max] {
        const qint64 seen = socket->property(countProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(countProperty, seen);
        if (seen > max) {
            // Every readyRead handler goes first, so a slot connected later does not run for this
            // chunk on a socket about to be aborted.
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            socket->abort();
        }
    });
    addPendingConnection(socket);
}

} // namespace backend
