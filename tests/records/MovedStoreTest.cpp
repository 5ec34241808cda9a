/*
 * These tests check whether a world backup made in one home is found again after the home is
 * changed. A backup is made, level.dat is changed to v2, and then the home is renamed, moved,
 * reached through a directory symlink, or the instance is copied or renamed. A store is then
 * opened at the home's new place. For cases marked own, the test expects the same backup to be
 * listed, its instanceRoot to be the instance's new path, and a restore to bring level v1 back
 * with no leftovers. For the other cases, nothing may be listed and the restore must fail with
 * backupMissing.
 */
#include "records/BackupStore.h"

#include "support/QtPrinters.h"

#include "RestoreLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// One home as Orvane finds it: the instance and the world store inside it.
struct Home {
    std::filesystem::path root;
    // All paths derive from root, so the store and its tmp folder move together with the instance
    // whenever the home moves.
    std::string folder = "tekkit-2"; // the instance's
    std::filesystem::path instance() const { return root / ".technic/modpacks" / folder; }
    std::filesystem::path store() const { return root / ".local/share/Orvane/backups/saves"; }
    std::filesystem::path temporary() const { return root / ".local/share/Orvane/tmp"; }
};

} // namespace

// A backup the store lists for an instance is the one its restore takes, wherever the home with the
// store and the worlds now is; a backup of another instance is neither.
TEST(MovedStore, AListedWorldBackupIsTheOneTheRestoreTakesWhereverTheHomeNowIs)
{
    const struct Case {
        const char* name;
        const char* madeAt;   // the home the backup was made in
        const char* openedAt; // the home it is listed and restored in
        std::function<void(const TempDir&)> move;
        // Tells whether the opened instance should see the backup as its own.
        bool own;
    } cases[] = {
        {"a home copied to a new machine for another user", "home/alice", "home/bob",
         [](const TempDir& dir) { std::filesystem::rename(dir / "home/alice", dir / "home/bob"); }, true},
        {"a home moved to another folder", "home/alice", "data/home/alice",
         [](const TempDir& dir) {
             std::filesystem::create_directories(dir / "data/home");
             std::filesystem::rename(dir / "home/alice", dir / "data/home/alice");
         },
         true},
        {"a home reached through a linked folder (/home to /usr/home)", "home/alice", "usr/home/alice",
         [](const TempDir& dir) {
             std::filesystem::create_directories(dir / "usr");
             std::filesystem::rename(dir / "home", dir / "usr/home");
             // The old path home/alice still resolves through the link, but the store is opened at
             // the real usr/home/alice.
             std::filesystem::create_directory_symlink(dir / "usr/home", dir / "home");
         },
         true},
        {"a home backed up where it is and opened through a link to it", "usr/home/alice", "home/alice",
         [](const TempDir& dir) { std::filesystem::create_directory_symlink(dir / "usr/home", dir / "home"); }, true},
        {"a copy of the instance beside the one backed up, which is still there", "home/alice", "home/alice",
         [](const TempDir& dir) {
             // The original instance stays in place while the store is opened at the copy beside
             // it.
             std::filesystem::copy(dir / "home/alice/.technic/modpacks/tekkit-2",
                                   dir / "home/alice/.technic/modpacks/tekkit-2-copy",
                                   std::filesystem::copy_options::recursive);
         },
         false},
        {"a home moved whose instance folder has another name now", "home/alice", "home/bob",
         [](const TempDir& dir) {
             std::filesystem::rename(dir / "home/alice", dir / "home/bob");
             std::filesystem::rename(dir / "home/bob/.technic/modpacks/tekkit-2",
                                     dir / "home/bob/.technic/modpacks/tekkit-2-copy");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const Home made{dir / c.madeAt};
        // Own cases open "tekkit-2"; all others open "tekkit-2-copy".
        const Home opened{dir / c.openedAt, c.own ? "tekkit-2" : "tekkit-2-copy"};
        writeFile(made.instance() / "saves/W/level.dat", "level v1");
        writeFile(made.instance() / "saves/W/region/r.0.0.mca", QByteArray(5000, 'a'));
        const BackupManifest backup
            = BackupStore(made.store(), FileOperations::system(), made.temporary()).createWorldBackup(made.instance(), "w");
        // Changing the level after the backup is what lets the restore be seen bringing back
        // "level v1".
        writeFile(made.instance() / "saves/W/level.dat", "level v2");
        c.move(dir);

        BackupStore store(opened.store(), FileOperations::system(), opened.temporary());
        const auto listed = store.latestBackup(opened.instance(), BackupKind::saves);
        if (!c.own) {
            EXPECT_FALSE(listed);
            EXPECT_EQ(orvaneErrorOf([&] { store.restoreLatestBackup(opened.instance(), std::nullopt, BackupKind::saves); }),
                      std::make_pair(OrvaneError::Kind::backupMissing, QStringLiteral("No Orvane backup exists for this instance.")));
            continue;
        }
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->manifest.id, backup.id);
        // Its paths are where the instance is now, so the window and the restore name the same files.
        EXPECT_EQ(listed->manifest.instanceRoot, text(opened.instance()));
        EXPECT_EQ(store.restoreLatestBackup(opened.instance(), std::nullopt, BackupKind::saves).backupId, backup.id);
        EXPECT_EQ(readFile(opened.instance() / "saves/W/level.dat"), "level v1");
        // Leftovers are looked for across the whole temporary tree, both the old and the new home
        // places.
        EXPECT_TRUE(restoreLeftovers(dir.path()).empty());
    }
}
