/*
 * Tests world restores through BackupStore when a FaultyFileOperations acts as a quirky or failing
 * drive, and tests the text that refuses another user's item. Each case builds worlds A and B,
 * backs them up with the system operations, changes them, then restores through the faulty drive.
 * A restore that goes through must match the backup. A failed one must give the expected message
 * and leave each file with its earlier or backed-up bytes. Afterwards a BackupStore on the system
 * operations calls endInterruptedRestores, then restores again, and both must leave no temporary,
 * journal or leftover files. statesOf builds the per-world part of the message from the files as
 * they are.
 */
#include "records/BackupStore.h"
#include "records/RestoreDriveTexts.h"
#include "support/FaultyFileOperations.h"

#include "support/QtPrinters.h"

#include "RestoreLayout.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;
using Op = FaultyFileOperations::Op;
using Quirks = FaultyFileOperations::DriveQuirks;

namespace {

// What a failed restore says about each world must be what its files hold.
QString statesOf(const std::map<std::string, QByteArray>& now, const std::map<std::string, QByteArray>& backedUp)
{
    // For each world, counts its backed-up files and how many now hold the backup's bytes;
    // "saves/A/added.dat" is skipped because both sides hold it alike. For example, A with 1 of 3
    // files restored gives "holds the backup’s bytes in 1 of its 3 files".
    QStringList states;
    for (const char* world : {"A", "B"}) {
        int files = 0, restored = 0;
        for (const auto& [path, bytes] : backedUp) {
            // rfind with position 0 only matches at the start, so this is a starts-with test on
            // "saves/<world>/".
            if (path.rfind(std::string("saves/") + world + "/", 0) != 0 || path == "saves/A/added.dat")
                continue;
            ++files;
            const auto found = now.find(path);
            restored += found != now.end() && found->second == bytes ? 1 : 0;
        }
        const QString name = QString::fromLatin1(world);
        if (restored == 0)
            states.push_back(QStringLiteral("world “%1” is as it was").arg(name));
        else if (restored == files)
            states.push_back(QStringLiteral("world “%1” holds the backup’s bytes").arg(name));
        else
            states.push_back(QStringLiteral("world “%1” holds the backup’s bytes in %2 of its %3 files and its earlier "
                                            "bytes in the others")
                                 .arg(name)
                                 .arg(restored)
                                 .arg(files));
    }
    return states.join(QStringLiteral("; "));
}

} // namespace

TEST(DriveQuirks, EachRestoreGoesThroughWhereTheDriveAllowsAndTellsTheTruthAndCleansUpWhereItFails)
{
    // Far more than the roughly 100 KB the worlds hold, so with this much free the expected text
    // blames inodes rather than space.
    const std::uint64_t fiftyFiveMiB = 55ull << 20;
    const struct Case {
        const char* name;
        Quirks quirks;
        // Arms the drive's failure, with the hook that runs right before the commit's first file.
        std::function<void(FaultyFileOperations&, std::function<void()>&)> arrange;
        int error; // 0: the restore goes through
        bool staging = false; // the drive stops before the commit
    } cases[] = {
        {"sshfs: second names are other files, exclusive and exchanging renames refused", {true, true, true}, {}, 0},
        {"gocryptfs: second names show as other files", {true, false, false}, {}, 0},
        {"FAT, exFAT or NTFS through FUSE: no second names, both rename forms refused", {false, true, true},
         [](FaultyFileOperations& files, auto&) { files.failFrom(Op::hardLink, 1, EPERM); }, 0},
        {"a disk returning EIO from the sixth change of the commit", {},
         [](FaultyFileOperations& files, auto& atCommit) { atCommit = [&files] { files.failChangesFrom(6, EIO); }; },
         EIO},
        {"sshfs whose daemon is gone from the sixth change of the commit", {true, true, true},
         [](FaultyFileOperations& files, auto& atCommit) { atCommit = [&files] { files.failChangesFrom(6, ENOTCONN); }; },
         ENOTCONN},
        {"a drive turning read-only at the third change of the commit", {},
         [](FaultyFileOperations& files, auto& atCommit) { atCommit = [&files] { files.failChangesFrom(3, EROFS); }; },
         EROFS},
        {"a disk returning EIO from the fourth change while the restore stages, and staying so", {},
         [](FaultyFileOperations& files, auto&) { files.failChangesFrom(4, EIO); }, EIO, true},
        {"sshfs whose daemon is gone from the sixth change while the restore stages", {true, true, true},
         [](FaultyFileOperations& files, auto&) { files.failChangesFrom(6, ENOTCONN); }, ENOTCONN, true},
        {"a drive that stops answering as the restore removes the probe it made beside a new file", {},
         [](FaultyFileOperations& files, auto&) {
             // Once a probe file whose name starts with ".orvane-restore-probe-" is about to be
             // removed, every change from then on fails.
             files.beforeEach = [&files](Op op, const std::filesystem::path& path) {
                 if (op == Op::removeFile && path.filename().native().rfind(".orvane-restore-probe-", 0) == 0)
                     files.failChangesFrom(1, ENOTCONN);
             };
         },
         ENOTCONN, true},
        {"no room for files with 55 MiB free", {},
         [&](FaultyFileOperations& files, auto&) {
             // Copies fail from the third one on, while 55 MiB is reported free.
             files.failFrom(Op::cloneOrCopy, 3, ENOSPC);
             files.reportAvailableBytes(fiftyFiveMiB);
         },
         ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreLayout layout;
        const auto world = [&](const char* path) { return layout.saves / path; };
        writeFile(world("A/level.dat"), "A level v1");
        writeFile(world("A/region/r.0.0.mca"), QByteArray(70000, 'a'));
        writeFile(world("A/region/r.0.1.mca"), QByteArray(30000, 'c'));
        writeFile(world("B/level.dat"), "B level v1");
        writeFile(world("B/data/raids.dat"), "B raids v1");
        // The backup is made with the system operations, so only the restore meets the faulty
        // drive.
        BackupStore(layout.worldStore, FileOperations::system(), layout.tmp).createWorldBackup(layout.instance, "w");
        auto backedUp = treeOf(layout.instance);
        writeFile(world("A/level.dat"), "A level v2");
        writeFile(world("A/region/r.0.0.mca"), QByteArray(60000, 'b'));
        std::filesystem::remove(world("A/region/r.0.1.mca"));
        writeFile(world("A/added.dat"), "added later");
        writeFile(world("B/level.dat"), "B level v2");
        writeFile(world("B/data/raids.dat"), "B raids v2");
        const auto before = treeOf(layout.instance);
        // The restore keeps a file the backup does not hold, so the expected result includes it.
        backedUp["saves/A/added.dat"] = "added later";

        auto files = std::make_shared<FaultyFileOperations>();
        files->behaveAs(c.quirks);
        BackupStore store(layout.worldStore, files, layout.tmp);
        std::function<void()> atCommit;
        if (c.arrange)
            c.arrange(*files, atCommit);
        bool armed = false;
        store.setRestoreCheckpoint([&](const RestoreCheckpoint& point) {
            // armed makes the hook fire only once, even if the restore reaches the checkpoint
            // again.
            if (point.kind == RestoreCheckpoint::Kind::beforeCommit && !armed && atCommit) {
                armed = true;
                atCommit();
            }
        });
        const auto restore = [&](BackupStore& on) {
            return on.restoreLatestBackup(layout.instance, std::nullopt, BackupKind::saves);
        };

        if (c.error == 0) {
            // Five files are verified, one for each file in the backup; added.dat is not among
            // them.
            EXPECT_EQ(restore(store).verification.verifiedFileCount, 5);
            EXPECT_EQ(treeOf(layout.instance), backedUp);
            EXPECT_TRUE(entriesOf(layout.tmp).empty());
            EXPECT_TRUE(restoreLeftovers(layout.technicRoot).empty());
            continue;
        }
        const auto error = orvaneErrorOf([&] { restore(store); });
        // The world files; what Orvane could not remove from a drive that stopped is looked at below.
        auto now = treeOf(layout.instance);
        // Files the restore itself named are left out here; restoreLeftovers checks them after the
        // next start.
        std::erase_if(now, [](const auto& item) { return item.first.find("/.orvane-restore-") != std::string::npos; });
        for (const auto& [path, bytes] : now) // every file holds its prior or its backed-up bytes
            EXPECT_TRUE((before.count(path) && before.at(path) == bytes) || (backedUp.count(path) && backedUp.at(path) == bytes))
                << path;
        if (c.error == ENOSPC) {
            EXPECT_EQ(error, ioError("The disk that holds " + text(layout.instance) + " has no room left for more files "
                                     "(it has run out of inodes), although it has free space. Delete files you no "
                                     "longer need on that disk, then try again. Nothing was replaced."));
            // Running out of room must be found before the commit, so nothing changed.
            EXPECT_EQ(now, before);
        } else if (c.staging) {
            EXPECT_EQ(error, ioError("The drive that holds " + text(layout.instance) + " stopped answering ("
                                     + QString::fromStdString(std::generic_category().message(c.error))
                                     + ") while Orvane prepared the restore. Nothing was replaced; what Orvane put on "
                                       "the drive is removed when Orvane next starts. Try again once the drive is "
                                       "back."));
            EXPECT_EQ(now, before);
        } else {
            // A read-only drive is worded on its own, while other errors quote the system's
            // message for the code.
            const QString happened = c.error == EROFS ? QStringLiteral("turned read-only")
                                                      : QStringLiteral("stopped answering (%1)")
                                                            .arg(QString::fromStdString(std::generic_category().message(c.error)));
            EXPECT_EQ(error, ioError("The drive that holds " + text(layout.instance) + " " + happened
                                     + " while Orvane was restoring the worlds. As far as Orvane knows, "
                                     + statesOf(now, backedUp)
                                     + ". Orvane finishes or undoes this restore when it next starts, once the drive "
                                       "is back; until then, do not launch the instance."));
        }
        // The drive back, the next start ends what the restore left: each world wholly one side, and
        // nothing of Orvane's left on the drive.
        BackupStore started(layout.worldStore, FileOperations::system(), layout.tmp);
        // A new store on working operations plays the part of the next start and must leave each
        // world entirely before or entirely restored.
        started.endInterruptedRestores(layout.instance, std::nullopt);
        const auto recovered = treeOf(layout.instance);
        EXPECT_TRUE(recovered == before || recovered == backedUp) << statesOf(recovered, backedUp).toStdString();
        EXPECT_TRUE(entriesOf(layout.tmp).empty());
        EXPECT_TRUE(restoreLeftovers(layout.technicRoot).empty());
        // The only entry left in the world store is the backup, so no restore journal remains.
        EXPECT_EQ(entriesOf(layout.worldStore).size(), 1u); // the backup only: no journal left
        // Then a restore goes through and leaves nothing of Orvane's.
        BackupStore next(layout.worldStore, FileOperations::system(), layout.tmp);
        EXPECT_EQ(restore(next).verification.verifiedFileCount, 5);
        EXPECT_EQ(treeOf(layout.instance), backedUp);
        EXPECT_TRUE(entriesOf(layout.tmp).empty());
        EXPECT_TRUE(restoreLeftovers(layout.technicRoot).empty());
        EXPECT_EQ(entriesOf(layout.worldStore).size(), 1u); // the backup only: no journal left
    }
}

// The refusal names the other user's folder or file once where it is and once in the command, whatever
// the paths hold. It needs no refused permission, so it runs for any user, root included.
TEST(DriveQuirks, TheRefusalForAnotherUsersItemNamesItAndTheCommand)
{
    // Uses the owner of "/" as the other user, so the case needs no folder it cannot read and runs
    // for root as well.
    struct stat own {};
    ASSERT_EQ(::lstat("/", &own), 0);
    const passwd* me = ::getpwuid(::geteuid());
    // Without a password entry, the name is "user" and the numeric ID.
    const QString myName = me ? QString::fromLocal8Bit(me->pw_name) : QStringLiteral("user %1").arg(::geteuid());
    const passwd* rootUser = ::getpwuid(own.st_uid);
    const QString owner = rootUser ? QString::fromLocal8Bit(rootUser->pw_name) : QStringLiteral("user %1").arg(own.st_uid);
    const struct Case {
        std::filesystem::path destination, item;
        bool isFolder;
        QString expected;
    } cases[] = {
        {"/w/saves/A/level.dat", "/", true,
         "Orvane cannot restore /w/saves/A/level.dat: the folder / belongs to " + owner + ", not to you, so Orvane "
         "may not put files in it. Make it yours, for example with: sudo chown -R " + myName + " \"/\", then try "
         "again. Nothing was replaced."},
        {"/", "/", false,
         "Orvane cannot restore /: the file / belongs to " + owner + ", not to you, so Orvane may not read or "
         "replace it. Make it yours, for example with: sudo chown " + myName + " \"/\", then try again. Nothing "
         "was replaced."},
        {"/w/saves/100%1 %2/level.dat", "/", true,
         "Orvane cannot restore /w/saves/100%1 %2/level.dat: the folder / belongs to " + owner + ", not to you, so "
         "Orvane may not put files in it. Make it yours, for example with: sudo chown -R " + myName + " \"/\", then "
         "try again. Nothing was replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.native());
        EXPECT_EQ(restoreDriveTexts::belongsToAnotherUser(c.destination, c.item, c.isFolder), c.expected);
    }
}
