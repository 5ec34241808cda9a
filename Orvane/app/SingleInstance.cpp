#include "app/SingleInstance.h"

#include "platform/PathText.h"
#include "platform/ProcessEnvironment.h"
#include "platform/SocketPeer.h"
#include "platform/StoreLock.h"
#include "platform/UserRuntimeFolder.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <stdexcept>
#include <system_error>

namespace orvane {

Q_LOGGING_CATEGORY(lcSingleInstance, "orvane.instance", QtWarningMsg)

namespace {

// The one request a later start sends. Anything else on the socket is ignored.
const QByteArray activateRequest = QByteArrayLiteral("activate\n");
// What the running Orvane sends back once its window came to the front. The kernel takes a
// connection and the request for a stopped process too, so only this shows that it runs.
const QByteArray activatedAnswer = QByteArrayLiteral("activated\n");
// Bounds for reaching the running Orvane's socket: the kernel accepts at once unless nobody listens
// or the listener's queue is full.
constexpr int connectTimeoutMs = 1000;
constexpr int writeTimeoutMs = 1000;
// Looks at the socket before a start gives up on one that keeps closing requests unanswered.
constexpr int maximumLooks = 5;

} // namespace

SingleInstance::SingleInstance(std::filesystem::path folder, QObject* parent, std::chrono::milliseconds answerPatience)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_answerPatience(answerPatience)
{
}

SingleInstance::~SingleInstance() = default;

std::filesystem::path SingleInstance::sessionFolder()
{
    return userRuntimeFolder(currentProcessEnvironment(), QStringLiteral("orvane"));
}

std::filesystem::path SingleInstance::socketPath() const { return m_folder / "instance"; }

SingleInstance::Claim SingleInstance::claim()
{
    // An Orvane that closes the request unanswered is ending; the next look finds it gone.
    for (int look = 1; look <= maximumLooks; ++look) {
        // Held only while looking and listening: the socket itself marks the running Orvane. Bounded:
        // a start that hangs holding it must not keep every later start from opening a window.
        StoreLock::Patience patience;
        patience.limit = std::chrono::seconds(10);
        std::optional<StoreLock> lock = StoreLock::acquire(m_folder / "instance.lock", patience);
        if (!lock)
            throw std::system_error(ETIMEDOUT, std::generic_category(), "another start holds instance.lock");
        const Reach reach = reachRunning();
        if (reach == Reach::nobody) {
            listen();
            lock.reset();
            qCInfo(lcSingleInstance) << "listening at" << pathText(socketPath());
            return Claim::first;
        }
        // A start that reached one waits for its answer without the lock, so that starts during a
        // freeze each wait their own few seconds, not one after the other.
        lock.reset();
        const Answer answer = reach == Reach::queueFull ? Answer::none : awaitAnswer();
        if (answer == Answer::given) {
            qCInfo(lcSingleInstance) << "handed over to the running Orvane at" << pathText(socketPath());
            return Claim::handedOver;
        }
        if (answer == Answer::none) {
            qCWarning(lcSingleInstance).noquote()
                << QStringLiteral("the running Orvane at %1 (process %2) did not answer")
                       .arg(pathText(socketPath()),
                            m_silentProcess ? QString::number(*m_silentProcess) : QStringLiteral("unknown"));
            return Claim::unanswered;
        }
    }
    throw std::runtime_error("the Orvane at the socket closed every request unanswered");
}

SingleInstance::Reach SingleInstance::reachRunning()
{
    auto* socket = new QLocalSocket(this);
    socket->connectToServer(pathText(socketPath()));
    if (!socket->waitForConnected(connectTimeoutMs)) {
        // Refused or absent: nobody listens, or the socket is one its Orvane left when it died. Still
        // connecting: an Orvane listens but has taken in no one for long (stopped with a full queue).
        const bool listening =
            socket->state() == QLocalSocket::ConnectingState || socket->error() == QLocalSocket::SocketTimeoutError;
        delete socket;
        m_silentProcess.reset();
        return listening ? Reach::queueFull : Reach::nobody;
    }
    m_asked = socket;
    // The kernel names the listener, whatever the folder says.
    m_silentProcess.reset();
    try {
        m_silentProcess = socketPeerProcess(int(socket->socketDescriptor()));
    } catch (const std::system_error& error) {
        qCWarning(lcSingleInstance) << "cannot tell which process listens:" << error.what();
    }
    socket->write(activateRequest);
    if (!socket->waitForBytesWritten(writeTimeoutMs))
        qCWarning(lcSingleInstance) << "the running Orvane did not take the request to come to the front:"
                                    << socket->errorString();
    return Reach::asked;
}

SingleInstance::Answer SingleInstance::awaitAnswer()
{
    QLocalSocket* socket = m_asked;
    // Waited for in an event loop of its own, so that an Orvane served by this thread answers too.
    const auto settled = [socket] {
        return socket->bytesAvailable() >= activatedAnswer.size() || socket->state() != QLocalSocket::ConnectedState;
    };
    if (!settled()) {
        QEventLoop loop;
        QTimer::singleShot(m_answerPatience, &loop, &QEventLoop::quit);
        connect(socket, &QLocalSocket::readyRead, &loop, [&loop, settled] {
            if (settled())
                loop.quit();
        });
        connect(socket, &QLocalSocket::stateChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (takeAnswer())
        return Answer::given;
    if (socket->state() != QLocalSocket::ConnectedState) {
        m_asked = nullptr;
        socket->deleteLater();
        return Answer::closed;
    }
    // Kept open: should that Orvane come back, it still serves the request and answers.
    connect(socket, &QLocalSocket::readyRead, this, [this] {
        if (takeAnswer())
            Q_EMIT answeredLate();
    });
    return Answer::none;
}

bool SingleInstance::takeAnswer()
{
    if (!m_asked || m_asked->bytesAvailable() < activatedAnswer.size())
        return false;
    const bool answered = m_asked->read(activatedAnswer.size()) == activatedAnswer;
    m_asked->disconnectFromServer();
    m_asked->deleteLater();
    m_asked = nullptr;
    return answered;
}

void SingleInstance::listen()
{
    const QString name = pathText(socketPath());
    // Whatever is left at the name belongs to no running Orvane (the lock and the failed connection
    // say so), and the folder is ours alone.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    if (!server->listen(name)) {
        const QString reason = server->errorString();
        delete server;
        throw std::runtime_error(QStringLiteral("cannot listen at %1: %2").arg(name, reason).toStdString());
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

void SingleInstance::serve()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            // A request is one short line; a peer that sends anything else is not one of ours.
            if (socket->bytesAvailable() < activateRequest.size())
                return;
            const bool asked = socket->read(activateRequest.size()) == activateRequest;
            if (asked) {
                // Answered once the window came to the front, which shows the asking start that this
                // Orvane runs; the answer goes out before the connection closes.
                Q_EMIT activationRequested();
                socket->write(activatedAnswer);
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}

} // namespace orvane
