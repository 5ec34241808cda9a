#pragma once

#include <QLoggingCategory>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace orvane {

// What the one-Orvane rule tells about itself ("orvane.instance"; info lines are off unless asked
// for, e.g. QT_LOGGING_RULES="orvane.instance.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)

// One Orvane per user session. The first start listens on a local socket in a private folder of this
// user; a later start finds it there, asks it to come to the front and steps aside once it answers. A
// socket left by an Orvane that died, or one whose Orvane closes it unanswered while it ends, is taken
// over. An Orvane that listens but does not answer (stopped, frozen) is reported, never taken over:
// it still holds the session and may come back. A lock file around the look-and-listen keeps two
// starts at the same moment from both becoming the first.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,      // this process is the session's Orvane and now listens for later starts
        handedOver, // another Orvane runs, was asked to come to the front and answered that it did
        unanswered, // another Orvane listens but did not answer within the patience (silentProcess())
    };

    // How long a later start waits for the running Orvane's answer: it answers from its event loop at
    // once, unless it is stopped or stuck.
    static constexpr std::chrono::milliseconds defaultAnswerPatience{3000};

    // `folder` is private to this user (userRuntimeFolder()); the socket and the lock file live in it.
    explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr,
                            std::chrono::milliseconds answerPatience = defaultAnswerPatience);
    ~SingleInstance() override;

    // This user's folder for it, made when missing; throws std::system_error when none can be trusted.
    static std::filesystem::path sessionFolder();

    // Becomes the session's Orvane, hands over to the running one, or finds it does not answer. Throws
    // std::system_error or std::runtime_error when it can do none of these. Called once.
    Claim claim();

    std::filesystem::path socketPath() const;

    // After Claim::unanswered: the process id of the Orvane that did not answer, as the kernel names
    // the socket's other end; nothing when it could not be told (its queue was full, so no connection).
    std::optional<qint64> silentProcess() const { return m_silentProcess; }

Q_SIGNALS:
    // A later start asked this one to bring its window to the front.
    void activationRequested();
    // After Claim::unanswered: the running Orvane answered after all (it came to the front).
    void answeredLate();

private:
    // What a look at the socket found: nobody listening, a listener asked to come to the front, or one
    // that takes in no one (its queue full).
    enum class Reach { nobody, asked, queueFull };
    // What the asked listener did: answered, closed the connection unanswered, or neither in time.
    enum class Answer { given, closed, none };

    Reach reachRunning();
    Answer awaitAnswer();
    bool takeAnswer();
    void listen();
    void serve();

    std::filesystem::path m_folder;
    std::chrono::milliseconds m_answerPatience;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_asked = nullptr; // the connection to a running Orvane that has not answered yet
    std::optional<qint64> m_silentProcess;
};

} // namespace orvane
