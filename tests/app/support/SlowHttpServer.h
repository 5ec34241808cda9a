#pragma once

#include <QTcpServer>

namespace orvane::test {

// An HTTP server on 127.0.0.1 that is never idle for long and never done: `trickle` sends the head of
// a 200 answer and then its body one byte per interval; `redirects` answers each request after one
// interval with a redirect to a further path of the same origin.
class SlowHttpServer final : public QObject {
    Q_OBJECT

public:
    enum class Mode { trickle, redirects };

    SlowHttpServer(Mode mode, int intervalMs);

    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    int m_requests = 0;
};

} // namespace orvane::test
