/*
 * Runs a loopback HTTP server on a port the system picks. Each readyRead on an accepted socket
 * discards the bytes, counts one request and starts a timer owned by the socket, so the timer goes
 * when the socket is deleted after disconnect. In redirects mode the timer fires once with a 302
 * to /hop/<count>. In trickle mode the 200 head goes out at once and each tick writes one space.
 */
#include "app/support/SlowHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace orvane::test {

SlowHttpServer::SlowHttpServer(Mode mode, int intervalMs)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this, mode, intervalMs] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Each request's head comes in one piece over the loopback.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, mode, intervalMs] {
                socket->readAll();
                ++m_requests;
                auto* timer = new QTimer(socket);
                if (mode == Mode::redirects) {
                    timer->setSingleShot(true);
                    // The hop is the running request count, so the first request is sent to
                    // /hop/1, the second to /hop/2, and so on.
                    const QByteArray hop = QByteArray::number(m_requests);
                    connect(timer, &QTimer::timeout, socket, [socket, hop] {
                        socket->write("HTTP/1.1 302 Found\r\nLocation: /hop/" + hop + "\r\nContent-Length: 0\r\n\r\n");
                    });
                } else {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n");
                    connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                }
                timer->start(intervalMs);
            });
        }
    });
}

} // namespace orvane::test
