#include "platform/PathText.h"
#include "records/BackupStore.h"
#include "support/FaultyFileOperations.h"
#include "support/FlushRecordingFileOperations.h"

#include "InterruptedWorld.h"
#include "KilledChild.h"
#include "RestoreLayout.h"
#include "SeparateVolumes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;
using Op = FaultyFileOperations::Op;

namespace {

using RecoveryDurability = InterruptedWorld;

// What a power cut may lose: everything no flush covered, or only the world's own folders' changes
// (the undo folders' and the private folder's reached the disk first).
enum class Lost { everything, worldOnly };

bool changesEntries(Op op)
{
    switch (op) {
    case Op::writeAtomically:
    case Op::cloneOrCopy:
    case Op::swap:
    case Op::moveNoReplace:
    case Op::rename:
    case Op::removeFile:
    case Op::createDirectories:
    case Op::hardLink:
        return true;
    default:
        return false;
    }
}

} // namespace

// Recovery cut at each of its own steps, and at its end, with what it had not flushed lost: whenever no
// record is left the world is wholly one side, and the next recovery leaves it so, with no record.
TEST_F(RecoveryDurability, ARecoveryCutAtAnyStepWithItsUnflushedChangesLostLeavesWhatTheNextOneCompletes)
{
    struct Case {
        const char* name;
        int interruptedAtSwap;
        bool backupGone; // undone from the undo folders, else finished from the backup
        Lost lost;
        std::vector<std::filesystem::path> volumes;
    };
    const std::filesystem::path regionFolder = region.parent_path();
    const std::vector<Case> cases{
        {"finished, everything unflushed lost", 2, false, Lost::everything, {}},
        {"finished, the world's changes lost", 3, false, Lost::worldOnly, {}},
        {"undone, everything unflushed lost", 3, true, Lost::everything, {}},
        {"undone, the world's changes lost", 2, true, Lost::worldOnly, {}},
        {"undone over two work areas", 3, true, Lost::worldOnly, {layout.tmp, regionFolder}},
        {"finished over two work areas", 3, false, Lost::worldOnly, {layout.tmp, regionFolder}},
    };
    const std::filesystem::path stash = layout.home / "stash";
    for (const auto& c : cases) {
        bool cut = true;
        for (int step = 1; cut && step < 400; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", cut at step " + std::to_string(step));
            const auto volumes = std::make_shared<SeparateVolumes>(c.volumes);
            startCase();
            killRestoreAtSwap(c.interruptedAtSwap, volumes);
            if (c.backupGone)
                std::filesystem::remove_all(layout.worldStore / backup.id.toStdString());
            const pid_t pid = ::fork();
            if (pid == 0) {
                auto recorder = std::make_shared<FlushRecordingFileOperations>(stash, volumes);
                auto files = std::make_shared<FaultyFileOperations>(recorder);
                const auto lose = [&] {
                    recorder->dropUnflushed([&](const std::filesystem::path& folder) {
                        return c.lost == Lost::worldOnly && !isSameOrContained(folder, layout.saves);
                    });
                };
                int steps = 0;
                files->beforeEach = [&](Op op, const std::filesystem::path&) {
                    if (changesEntries(op) && ++steps == step) {
                        lose();
                        ::_exit(kKilled);
                    }
                };
                try {
                    store(files).endInterruptedRestores(layout.instance, std::nullopt);
                } catch (...) {
                }
                lose(); // the power fails right after it ended
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            cut = WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
            std::filesystem::remove_all(stash);
            const auto records = [&] {
                auto found = namedBelow(layout.tmp, ".orvane-restore-commit");
                for (const auto& record : namedBelow(layout.instance, ".orvane-restore-commit"))
                    found.push_back(record);
                return found;
            };
            if (records().empty()) {
                EXPECT_TRUE(world() == backedUp || world() == changed) << "no record, and a mixed world";
            }
            store(volumes).endInterruptedRestores(layout.instance, std::nullopt);
            EXPECT_TRUE(c.backupGone ? world() == changed : world() == backedUp);
            EXPECT_TRUE(records().empty());
        }
        EXPECT_FALSE(cut) << c.name << ": the recovery never ended";
    }
}
