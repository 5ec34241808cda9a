// A world restore ended by a signal, then Orvane started again over the real session: the start puts
// the world right before anything offers to open Technic, or refuses naming the world.
#include "app/CompanionSessionPort.h"
#include "app/support/ModelHarness.h"
#include "app/support/TestSeams.h"
#include "model/AppModel.h"
#include "session/SessionHarness.h"
#include "support/FaultyFileOperations.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

using Op = test::FaultyFileOperations::Op;
using World = std::map<std::filesystem::path, QByteArray>;

const QString kFinished = QStringLiteral("An interrupted restore of New World was finished.");
const QString kUndone =
    QStringLiteral("An interrupted restore of New World was undone; the world is as it was before.");
const QString kReadOnly = QStringLiteral(
    "A restore of New World was interrupted and is not finished, so Orvane will not open Technic for this "
    "instance. The drive that holds it is read-only: make it writable, then start Orvane again.");

World worldOf(const std::filesystem::path& saves)
{
    World world;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(saves)) {
        const std::string relative = entry.path().lexically_relative(saves).native();
        if (entry.is_regular_file() && relative.find("orvane-restore") == std::string::npos)
            world[entry.path().lexically_relative(saves)] = test::readFile(entry.path());
    }
    return world;
}

// Runs the player's world restore in a child process and ends it with `signal` right before its
// `nthSwap`-th swap, as the desktop ends a program at logout or the kernel at a power cut.
void endRestoreBySignal(const test::FixtureHome& home, int nthSwap, int signal)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        test::SessionHarness rig;
        auto files = std::make_shared<test::FaultyFileOperations>();
        int swaps = 0;
        files->beforeEach = [&](Op op, const std::filesystem::path&) {
            if (op == Op::swap && ++swaps == nthSwap) {
                const char at = 'x';
                if (::write(ready[1], &at, 1) == 1)
                    ::pause(); // the signal ends it here
                ::_exit(1);
            }
        };
        rig.files = files;
        try {
            rig.build(home)->restoreWorlds();
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char at = 0;
    const bool reached = ::read(ready[0], &at, 1) == 1;
    ::close(ready[0]);
    if (reached)
        ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(reached);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
}

// Orvane's start-up path over the real session on `files`: the model's first inspection.
struct Start {
    std::shared_ptr<CompanionSession> session;
    std::unique_ptr<AppModel> model;
};
Start startOrvane(const test::FixtureHome& home, std::shared_ptr<FileOperations> files)
{
    test::SessionHarness rig;
    rig.files = std::move(files);
    Start start;
    start.session = rig.build(home);
    start.model = std::make_unique<AppModel>(std::make_shared<CompanionSessionPort>(start.session),
                                             test::testSeams(home.home()));
    EXPECT_TRUE(test::runToEnd(*start.model, [](AppModel& m) { return m.performInitialInspection(); }));
    return start;
}

std::shared_ptr<FileOperations> readOnlyDrive()
{
    auto files = std::make_shared<test::FaultyFileOperations>();
    for (const Op op : {Op::writeAtomically, Op::cloneOrCopy, Op::swap, Op::moveNoReplace, Op::rename, Op::removeFile,
                        Op::createDirectories, Op::hardLink})
        files->failFrom(op, 1, EROFS);
    return files;
}

TEST(InterruptedRestoreStart, ARestoreEndedBySignalIsPutRightAtTheNextStartBeforeTechnicIsOffered)
{
    struct Case {
        const char* name;
        int nthSwap;
        int signal;
        bool readOnlyFirst; // the drive is read-only at the first start after the signal
        bool backupGone = false; // deleted after the signal: the restore is undone
    };
    const Case cases[] = {
        {"logout after the first swap", 2, SIGTERM, false},
        {"killed midway", 4, SIGKILL, false},
        {"killed before the last swap", 6, SIGKILL, false},
        {"killed midway, the drive read-only at restart", 3, SIGKILL, true},
        {"logout, the drive read-only at restart", 5, SIGTERM, true},
        {"killed midway, the backup deleted since", 3, SIGKILL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::FixtureHome home;
        const std::filesystem::path saves = home.instanceRoot() / "saves";
        {
            test::SessionHarness rig;
            rig.build(home)->backUpWorlds();
        }
        const World backedUp = worldOf(saves);
        for (const auto& [relative, bytes] : backedUp)
            test::writeFile(saves / relative, bytes + "played since");
        const World before = worldOf(saves);
        endRestoreBySignal(home, c.nthSwap, c.signal);
        const World mixed = worldOf(saves);
        ASSERT_NE(mixed, backedUp);
        ASSERT_NE(mixed, before);
        if (c.backupGone)
            std::filesystem::remove_all(home.paths().backups / "saves");

        if (c.readOnlyFirst) {
            const Start refused = startOrvane(home, readOnlyDrive());
            EXPECT_EQ(worldOf(saves), mixed);
            ASSERT_TRUE(refused.model->handoffReadiness());
            const HandoffReadinessReport& report = *refused.model->handoffReadiness();
            EXPECT_FALSE(report.canOpenTechnic);
            EXPECT_EQ(report.setupKind, HandoffSetupKind::finishInterruptedRestore);
            ASSERT_FALSE(report.requiredActions.empty());
            EXPECT_EQ(report.requiredActions.front(), kReadOnly);
            EXPECT_EQ(refused.model->primaryActionTitle(), QStringLiteral("RESTORE UNFINISHED"));
            EXPECT_EQ(refused.model->primaryActionDetail(), kReadOnly);
            EXPECT_THROW(refused.session->openTechnic(), OrvaneError);
        }
        const Start start = startOrvane(home, FileOperations::system());
        EXPECT_EQ(worldOf(saves), c.backupGone ? before : backedUp);
        EXPECT_EQ(start.model->status(), c.backupGone ? kUndone : kFinished);
        ASSERT_TRUE(start.model->handoffReadiness());
        EXPECT_TRUE(start.model->handoffReadiness()->canOpenTechnic);
        EXPECT_NE(start.model->handoffReadiness()->setupKind, HandoffSetupKind::finishInterruptedRestore);
        EXPECT_EQ(start.model->primaryActionTitle(), QStringLiteral("PREPARE & OPEN TECHNIC"));

        // Started once more, nothing is left to tell.
        const Start again = startOrvane(home, FileOperations::system());
        EXPECT_EQ(again.model->status(), QStringLiteral("Certified Tekkit 2 1.2.6 found. Nothing was changed."));
    }
}

} // namespace
} // namespace orvane
