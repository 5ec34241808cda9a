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
    // A whole record's worth, far more than the deadline lets through at this pace.
    const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n"
                                + QByteArray(200, ' ');
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, response, sent] {
        socket->write(response.mid(*sent, 1));
        if (++*sent == response.size())
            timer->stop();
    });
    timer->start(m_intervalMs);
}

} // namespace orvane::test
