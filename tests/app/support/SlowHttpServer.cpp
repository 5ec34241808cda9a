#include "app/support/SlowHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace orvane::test {

SlowHttpServer::SlowHttpServer(Mode mode, int intervalMs)
    : m_mode(mode)
    , m_intervalMs(intervalMs)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
                head->append(socket->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                head->clear(); // the next request on a kept connection starts afresh
                ++m_requests;
                answer(socket);
            });
        }
    });
}

void SlowHttpServer::answer(QTcpSocket* socket)
{
    const QPointer<QTcpSocket> peer(socket);
    if (m_mode == Mode::redirects) {
        const QByteArray response = "HTTP/1.1 302 Found\r\nLocation: /hop/" + QByteArray::number(m_requests)
                                    + "\r\nContent-Length: 0\r\n\r\n";
        QTimer::singleShot(m_intervalMs, this, [peer, response] {
            if (peer)
                peer->write(response);
        });
        return;
    }
    // The head at once, then a body far longer than the deadline lets through at this pace.
    constexpr int bodyBytes = 200;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(bodyBytes)
                  + "\r\n\r\n");
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
        socket->write(" ");
        if (++*sent == bodyBytes)
            timer->stop();
    });
    timer->start(m_intervalMs);
}

} // namespace orvane::test
