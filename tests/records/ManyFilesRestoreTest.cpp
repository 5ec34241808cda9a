// A world of many files in few folders, whose files are staged on several threads at once: every
// outcome is the one a file staged alone gives, whichever file of a batch fails and however.
#include "platform/SystemError.h"
#include "records/BackupStore.h"
#include "support/FaultyFileOperations.h"

#include "KilledChild.h"
#include "RestoreLayout.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <optional>

using namespace orvane;
using namespace orvane::test;
using Op = FaultyFileOperations::Op;

namespace {

// Each folder holds 300 files, so a full restore of the two folders reports 2 × 300 = 600 files.
// The kill test's stop points 2, 150 and 299 all fall inside this range.
constexpr int kFilesPerFolder = 300;

// Pads the number to three digits: 5 becomes "r.005.mca" and 277 becomes "r.277.mca". Hooks match
// files by this bare name, so the same name hits both folders unless the parent folders are also
// checked.
std::string regionFile(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "r.%03d.mca", i);
    return name;
}

// Two region folders of 300 files each, backed up; then every file changed, two deleted (put back
// by a move, between the others) and one given a second name outside the world (staged alone).
// In the manifest's order the nether's folder comes first.
struct ManyFiles {
    RestoreLayout layout;
    // The same object is handed to the store. A hook set later through files->beforeEach therefore
    // sees every operation the store makes.
    std::shared_ptr<FaultyFileOperations> files = std::make_shared<FaultyFileOperations>();
    BackupStore store{layout.worldStore, files, layout.tmp};
    std::filesystem::path region = layout.saves / "World/region";
    std::filesystem::path nether = layout.saves / "World/DIM-1/region";
    BackupManifest backup;
    // before is the tree a failed restore must leave. restored is the tree a successful one must
    // give.
    std::map<std::string, QByteArray> before, restored;

    ManyFiles()
    {
        writeFiles("backed up");
        backup = store.createWorldBackup(layout.instance, "Many files.");
        // This snapshot is taken right after the backup, so it holds exactly the backed-up bytes.
        restored = treeOf(layout.instance);
        writeFiles("played since, longer");
        std::filesystem::remove(region / regionFile(100));
        std::filesystem::remove(region / regionFile(200));
        // twin.mca shares r.150's file but lies outside the saves. It must keep its newer bytes
        // after the restore while r.150 gets the backed-up ones, so the restore has to replace
        // r.150 by name rather than rewrite it in place.
        std::filesystem::create_hard_link(region / regionFile(150), layout.instance / "twin.mca");
        before = treeOf(layout.instance);
        restored["twin.mca"] = before["twin.mca"];
    }

    // Each file's bytes name the state, the folder and the index. For example, state "backed up"
    // and i = 7 give "backed up nether 7".
    void writeFiles(const QByteArray& state)
    {
        for (int i = 0; i < kFilesPerFolder; ++i) {
            writeFile(region / regionFile(i), state + " region " + QByteArray::number(i));
            writeFile(nether / regionFile(i), state + " nether " + QByteArray::number(i));
        }
    }

    RestoreResult restore() { return store.restoreLatestBackup(layout.instance, std::nullopt, BackupKind::saves); }

    // Maps a world path to its copy in the store: nether/r.250.mca becomes worldStore/<backup
    // id>/saves/World/DIM-1/region/r.250.mca.
    std::filesystem::path copyInBackup(const std::filesystem::path& file) const
    {
        return layout.worldStore / backup.id.toStdString() / file.lexically_relative(layout.instance);
    }

    void expectNothingLeftBehind() const
    {
        EXPECT_EQ(entriesOf(layout.tmp), std::vector<std::filesystem::path>{});
        EXPECT_EQ(restoreLeftovers(layout.technicRoot), std::vector<std::filesystem::path>{});
    }
};

// Fails `op` on the file named `name` (in the backup or the world) with `error`, on every thread.
std::function<void(Op, const std::filesystem::path&)> failing(Op op, std::string name, int error)
{
    // Only the file name is compared, so a matching path in either the backup or the world fails.
    // The values are captured by copy because the lambda outlives this call.
    return [=](Op called, const std::filesystem::path& path) {
        if (called == op && path.filename() == name)
            throwSystemError(error, "act on", path);
    };
}

} // namespace

TEST(ManyFilesRestore, EachFilesFailureStopsTheRestoreAsItWouldAloneAndReplacesNothing)
{
    const QString stopped = QStringLiteral("The drive that holds %1 stopped answering (Input/output error) while Orvane "
                                           "prepared the restore. Nothing was replaced; what Orvane put on the drive "
                                           "is removed when Orvane next starts. Try again once the drive is back.");
    // The hook runs on several threads at once, so inserts into copyingThreads are serialized by
    // this mutex.
    std::mutex mutex;
    std::set<std::thread::id> copyingThreads;
    struct Case {
        const char* name;
        std::function<void(ManyFiles&)> arrange;
        // An error whose text is empty gets its expected message filled in per run.
        std::optional<std::pair<OrvaneError::Kind, QString>> error; // none: restored
    } cases[] = {
        {"nothing goes wrong, the copies made on several threads",
         [&](ManyFiles& w) {
             w.files->beforeEach = [&](Op op, const std::filesystem::path&) {
                 const std::lock_guard lock(mutex);
                 if (op == Op::cloneOrCopy)
                     copyingThreads.insert(std::this_thread::get_id());
             };
         },
         std::nullopt},
        {"a second name refused, as protected hard links refuse another user's file: copied instead",
         [](ManyFiles& w) { w.files->beforeEach = failing(Op::hardLink, regionFile(40), EPERM); }, std::nullopt},
        {"two copies in the backup that lost their bytes: the first in the manifest's order is named",
         [](ManyFiles& w) {
             // The replacement bytes are the same length as the originals ("backed up nether 250"
             // is 20 characters, as is the new text), so only the hash can tell them apart. Since
             // 250 is written first, the expected error naming r.120 rests on manifest order, not
             // on write order.
             writeFile(w.copyInBackup(w.nether / regionFile(250)), "backed up nether 25X");
             writeFile(w.copyInBackup(w.nether / regionFile(120)), "backed up nether 12X");
         },
         corruptError("hash mismatch saves/World/DIM-1/region/r.120.mca")},
        {"the drive failing one copy", [](ManyFiles& w) { w.files->beforeEach = failing(Op::cloneOrCopy, regionFile(77), EIO); },
         std::pair(OrvaneError::Kind::io, QString())},
        {"the drive failing one second name", [](ManyFiles& w) { w.files->beforeEach = failing(Op::hardLink, regionFile(277), EIO); },
         std::pair(OrvaneError::Kind::io, QString())},
        {"out of open files for one copy", [](ManyFiles& w) { w.files->beforeEach = failing(Op::cloneOrCopy, regionFile(5), EMFILE); },
         std::pair(OrvaneError::Kind::io, QString())},
        {"a world file replaced right after its undo file was made",
         [](ManyFiles& w) {
             w.files->beforeEach = [&w](Op op, const std::filesystem::path& path) {
                 // The grandparent folder is checked so that only the nether's r.123 matches and
                 // not the overworld file of the same name.
                 if (op == Op::cloneOrCopy && path.filename() == regionFile(123) && path.parent_path().filename() == "region"
                     && path.parent_path().parent_path().filename() == "DIM-1") {
                     writeFile(w.nether / "fresh", "played again");
                     std::filesystem::rename(w.nether / "fresh", w.nether / regionFile(123));
                 }
             };
             // The world now really holds the new bytes, so a restore that refuses must leave them
             // there.
             w.before["saves/World/DIM-1/region/r.123.mca"] = "played again";
         },
         ioError("A world file changed while Orvane prepared restore. Nothing was replaced.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManyFiles w;
        c.arrange(w);
        std::optional<std::pair<OrvaneError::Kind, QString>> expected = c.error;
        // The EMFILE hook matches r.005 in both folders. The message names the nether copy in the
        // backup because the nether comes first in the manifest.
        if (expected && expected->second.isEmpty())
            expected->second = std::string_view(c.name).find("open files") != std::string_view::npos
                ? QStringLiteral("Orvane ran out of open files while reading ")
                    + text(w.copyInBackup(w.nether / regionFile(5))) + QStringLiteral(". Nothing was changed.")
                : stopped.arg(text(w.layout.instance));
        if (expected) {
            EXPECT_EQ(orvaneErrorOf([&] { w.restore(); }), *expected);
            EXPECT_EQ(treeOf(w.layout.instance), w.before);
        } else {
            EXPECT_EQ(w.restore().restoredFiles.size(), std::size_t(2 * kFilesPerFolder));
            EXPECT_EQ(treeOf(w.layout.instance), w.restored);
        }
        // The case's hook is dropped so that nothing done after the restore can fail or rewrite a
        // world file through it.
        w.files->beforeEach = nullptr;
        w.expectNothingLeftBehind();
    }
    // Only on hardware with more than one thread must the copies have spread over more than one
    // thread.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(copyingThreads.size(), 1u);
    }
}

TEST(ManyFilesRestore, ARestoreKilledWhileItsThreadsStageLeavesTheWorldAsItWasForTheNextToFinish)
{
    for (const int killAt : {2, 150, 299}) {
        SCOPED_TRACE(killAt);
        ManyFiles w;
        ASSERT_TRUE(killedWhen(
            [&](Op op, const std::filesystem::path& path) {
                // Killed outright, its other threads in the middle of their calls.
                if (op == Op::cloneOrCopy && path.filename() == regionFile(killAt)
                    && path.parent_path().parent_path().filename() == "DIM-1")
                    ::kill(::getpid(), SIGKILL);
                return false;
            },
            [&](const auto& files) {
                // In the forked child the store uses the faulty files object handed in, not
                // w.files.
                BackupStore(w.layout.worldStore, files, w.layout.tmp)
                    .restoreLatestBackup(w.layout.instance, std::nullopt, BackupKind::saves);
            }));
        EXPECT_EQ(treeOf(w.layout.instance), w.before);
        // A normal restore in the parent must finish over whatever the killed child left, and then
        // leave nothing behind.
        w.restore();
        EXPECT_EQ(treeOf(w.layout.instance), w.restored);
        w.expectNothingLeftBehind();
    }
}
