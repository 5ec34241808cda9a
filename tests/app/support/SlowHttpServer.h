#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

namespace orvane::test {

// An HTTP server on 127.0.0.1 that is never quite idle and never done, for the fetcher's deadline:
// `trickle` sends the head of a 200 answer at once and then its body one byte per interval; `redirects`
// waits one interval before each answer, and every answer is a redirect to a further path on the
// same origin. Runs on the thread's event loop.
class SlowHttpServer final : public QObject {
    Q_OBJECT

public:
    enum class Mode { trickle, redirects };

    SlowHttpServer(Mode mode, int intervalMs);

    quint16 port() const { return m_server.serverPort(); }
    // Requests taken so far.
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    Mode m_mode;
    int m_intervalMs;
    int m_requests = 0;
};

} // namespace orvane::test
