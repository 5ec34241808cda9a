#include "app/SingleInstance.h"
#include "app/UnansweredInstanceNotice.h"
#include "app/support/EventLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane {
namespace {

using test::TempDir;

sockaddr_un addressOf(const std::filesystem::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.native().size(), sizeof address.sun_path);
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// A listener at `path` that takes in connections as the kernel does for a stopped process, and
// serves none until the test does; `backlog` 0 makes room for one waiting connection only.
int listenWithoutServing(const std::filesystem::path& path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, backlog), 0);
    return fd;
}

int connectTo(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const sockaddr_un address = addressOf(path);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// A socket file whose listener is gone, as an Orvane killed with -9 leaves it.
void leaveDeadSocket(const std::filesystem::path& path) { ::close(listenWithoutServing(path, 1)); }

bool isSocket(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

TEST(SingleInstance, AStartBecomesTheFirstUnlessALiveOrvaneListensWhichItAsksToComeToTheFront)
{
    struct Case {
        const char* name;
        // What an earlier Orvane left in the folder; may keep a live one in `running`.
        std::function<void(const std::filesystem::path& socket, std::unique_ptr<SingleInstance>& running)> before;
        SingleInstance::Claim expected;
    };
    const Case cases[] = {
        {"nothing there", [](const std::filesystem::path&, std::unique_ptr<SingleInstance>&) {},
         SingleInstance::Claim::first},
        {"a live Orvane",
         [](const std::filesystem::path& socket, std::unique_ptr<SingleInstance>& running) {
             running = std::make_unique<SingleInstance>(socket.parent_path());
             ASSERT_EQ(running->claim(), SingleInstance::Claim::first);
         },
         SingleInstance::Claim::handedOver},
        {"the socket of an Orvane killed with -9",
         [](const std::filesystem::path& socket, std::unique_ptr<SingleInstance>&) { leaveDeadSocket(socket); },
         SingleInstance::Claim::first},
        {"a plain file at the socket's name",
         [](const std::filesystem::path& socket, std::unique_ptr<SingleInstance>&) { test::writeFile(socket, "x"); },
         SingleInstance::Claim::first},
        {"an Orvane that has quit",
         [](const std::filesystem::path& socket, std::unique_ptr<SingleInstance>&) {
             SingleInstance earlier(socket.parent_path());
             ASSERT_EQ(earlier.claim(), SingleInstance::Claim::first);
         },
         SingleInstance::Claim::first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::unique_ptr<SingleInstance> running;
        SingleInstance later(dir.path());
        c.before(later.socketPath(), running);
        std::unique_ptr<QSignalSpy> raised;
        if (running)
            raised = std::make_unique<QSignalSpy>(running.get(), &SingleInstance::activationRequested);

        EXPECT_EQ(later.claim(), c.expected);

        if (c.expected == SingleInstance::Claim::first) {
            EXPECT_TRUE(isSocket(later.socketPath()));
            // Now the first in turn: a further start hands over to it.
            QSignalSpy laterRaised(&later, &SingleInstance::activationRequested);
            SingleInstance further(dir.path());
            EXPECT_EQ(further.claim(), SingleInstance::Claim::handedOver);
            EXPECT_TRUE(test::runEventsUntil([&] { return laterRaised.count() == 1; }));
        } else {
            ASSERT_TRUE(raised);
            EXPECT_TRUE(test::runEventsUntil([&] { return raised->count() == 1; }));
        }
    }
}

TEST(SingleInstance, AListenerThatDoesNotAnswerIsReportedByItsProcessAndNeverTakenOverButOneThatEndsIs)
{
    struct Case {
        const char* name;
        int backlog;    // of a listener that serves no one
        bool queueFull; // a start waits in its queue already
        std::optional<qint64> process;
    };
    const Case cases[] = {
        {"takes the request and stays silent, as a stopped Orvane", 4, false, ::getpid()},
        {"takes in no one, its queue full", 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SingleInstance later(dir.path(), nullptr, std::chrono::milliseconds(300));
        const int listener = listenWithoutServing(later.socketPath(), c.backlog);
        const int waiting = c.queueFull ? connectTo(later.socketPath()) : -1;
        EXPECT_EQ(later.claim(), SingleInstance::Claim::unanswered);
        EXPECT_EQ(later.silentProcess(), c.process);

        // The player closes the notice: the start ends without a window, and not with 0.
        QTimer::singleShot(0, [] {
            if (auto* notice = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                notice->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(UnansweredInstanceNotice::show(later), 1);
        if (waiting >= 0)
            ::close(waiting);
        ::close(listener);
    }

    // One that closes the request unanswered is ending: the start takes its place.
    TempDir dir;
    SingleInstance later(dir.path());
    QLocalServer ending;
    ASSERT_TRUE(ending.listen(QString::fromStdString(later.socketPath().native())));
    QObject::connect(&ending, &QLocalServer::newConnection, [&ending] {
        delete ending.nextPendingConnection();
        ending.close();
    });
    EXPECT_EQ(later.claim(), SingleInstance::Claim::first);
    EXPECT_TRUE(isSocket(later.socketPath()));
}

} // namespace
} // namespace orvane
