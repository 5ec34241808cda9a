/*
 * Tests that BackupStore's snapshot checks refuse a backup whose copies, paths or byte counts
 * disagree with its manifest, and that each refusal carries one fixed message. failureOf turns
 * each call into a single string: the text of the backupCorrupt OrvaneError thrown, or
 * "<accepted>" when nothing is thrown. VerificationFixture makes a two-file manual backup in a
 * fresh layout and keeps its snapshot folder. Each case then damages that folder, or a copy of the
 * manifest, before calling verifySnapshot. The static checks for byte bounds, relative paths and
 * symbolic links are tested on their own, without a store.
 */
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/BackupStore.h"
#include "records/WorldBackupLimits.h"

#include "support/QtPrinters.h"

#include "BackupLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Exceptions other than OrvaneError leave this helper and fail the test. An OrvaneError of another
// kind fails the expectation, but its text is still returned so the mismatch shows in the
// comparison too.
template <class F>
QString failureOf(F&& f)
{
    try {
        f();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e.kind(), OrvaneError::Kind::backupCorrupt);
        return e.text();
    }
    // The sentinel lets an accepted call be compared the same way as a refused one.
    return QStringLiteral("<accepted>");
}

// Members start in declaration order, so layout exists before store is built over layout.backups.
struct VerificationFixture : ::testing::Test {
    BackupLayout layout;
    BackupStore store{layout.backups, FileOperations::system()};
    BackupManifest manifest;
    std::filesystem::path folder;

    // Backs up two instance files as a manual backup. folder is the snapshot directory, named
    // after the new manifest's id.
    VerificationFixture()
    {
        writeFile(layout.instance / "options.txt", "a=1\n");
        writeFile(layout.instance / "bin/runData", "{}");
        manifest = store.createBackup({layout.instance / "options.txt", layout.instance / "bin/runData"}, layout.instance,
                                      BackupKind::manual, "n", {});
        folder = layout.backups / manifest.id.toStdString();
    }

    // Always checks against the fixture's folder, so an edited manifest is tested against the
    // untouched copies.
    QString verify(const BackupManifest& m) { return failureOf([&] { store.verifySnapshot(m, folder); }); }
};

// The digest is 64 zero characters and is never matched against bytes; these entries are used only
// with checkByteBounds, where nothing but the byte count varies.
BackupFile record(std::int64_t bytes, QString relative = "f")
{
    return BackupFile{relative, "/i/" + relative, QString(64, u'0'), bytes};
}

} // namespace

TEST_F(VerificationFixture, ChangedMissingOrMiscountedCopiesFail)
{
    EXPECT_EQ(verify(manifest), QStringLiteral("<accepted>"));

    // The copy grows from 2 to 3 bytes, yet the default check reports a hash mismatch rather than
    // a byte-count one.
    writeFile(folder / "bin/runData", "{ }");
    EXPECT_EQ(verify(manifest), QStringLiteral("hash mismatch bin/runData"));
    std::filesystem::remove(folder / "bin/runData");
    EXPECT_EQ(verify(manifest), QStringLiteral("missing bin/runData"));

    // After pop_back only options.txt is left; its copy holds 4 bytes, so both 5 and -4 disagree
    // with it. A negative count gets the same mismatch message here, unlike checkByteBounds.
    BackupManifest m = manifest;
    m.files.pop_back();
    m.files[0].byteCount = 5;
    EXPECT_EQ(verify(m), QStringLiteral("byte count mismatch options.txt"));
    m.files[0].byteCount = -4;
    EXPECT_EQ(verify(m), QStringLiteral("byte count mismatch options.txt"));
}

TEST_F(VerificationFixture, UnsafeOrLinkedPathsFailBeforeAnythingIsRead)
{
    BackupManifest m = manifest;
    m.files.pop_back();
    // Each bad path is refused with itself appended to the message, before any copy is opened.
    for (const char* bad : {"../options.txt", "/etc/passwd", "a//b", "./options.txt", ""}) {
        m.files[0].relativePath = bad;
        EXPECT_EQ(verify(m), QStringLiteral("unsafe relative path ") + bad);
    }

    // A copy replaced by a link to identical bytes still fails.
    std::filesystem::rename(folder / "options.txt", layout.home / "outside");
    // The link's target holds the same bytes as the copy, so only the link check can refuse it.
    std::filesystem::create_symlink(layout.home / "outside", folder / "options.txt");
    m.files[0].relativePath = "options.txt";
    EXPECT_EQ(verify(m), QStringLiteral("backup path contains a symbolic link"));

    std::filesystem::remove_all(folder / "bin");
    // The instance's bin folder holds the same runData bytes; the link sits in a parent piece of
    // the copy's path, not at the copy itself.
    std::filesystem::create_directory_symlink(layout.instance / "bin", folder / "bin");
    EXPECT_EQ(verify(manifest), QStringLiteral("backup path contains a symbolic link"));
}

TEST_F(VerificationFixture, ASpecialFileAtACopyPathFailsWithoutHanging)
{
    std::filesystem::remove(folder / "options.txt");
    ASSERT_EQ(::mkfifo((folder / "options.txt").c_str(), 0600), 0);
    // A FIFO would block a plain read without a writer. Here it is reported as a hash mismatch, so
    // the check returns instead of waiting.
    EXPECT_EQ(verify(manifest), QStringLiteral("hash mismatch options.txt"));
}

TEST_F(VerificationFixture, TheFolderMustLieInsideTheStoreWithoutLinks)
{
    // The instance folder lies outside the store, and the store root itself is refused too: a
    // snapshot must lie strictly below it.
    EXPECT_EQ(failureOf([&] { store.verifySnapshot(manifest, layout.instance); }),
              QStringLiteral("snapshot directory escapes the backup store"));
    EXPECT_EQ(failureOf([&] { store.verifySnapshot(manifest, layout.backups); }),
              QStringLiteral("snapshot directory escapes the backup store"));
    // The path leaves the store through "x/.." and comes back to the snapshot, and it is accepted,
    // so the path is judged after its dot-dot pieces are resolved.
    EXPECT_EQ(failureOf([&] { store.verifySnapshot(manifest, layout.backups / "x/../.." / layout.backups.filename() / manifest.id.toStdString()); }),
              QStringLiteral("<accepted>"));
    // The alias lies inside the store and leads to the real snapshot, but it is still refused
    // because it is a link.
    std::filesystem::create_directory_symlink(folder, layout.backups / "alias");
    EXPECT_EQ(failureOf([&] { store.verifySnapshot(manifest, layout.backups / "alias"); }),
              QStringLiteral("snapshot directory escapes the backup store"));
}

TEST_F(VerificationFixture, ALinkAtAnyLevelOfADeepSnapshotFailsBothChecks)
{
    writeFile(layout.saves / "World/DIM-1/region/r.0.0.mca", "region");
    writeFile(layout.saves / "World/DIM-1/region/r.0.1.mca", "other");
    writeFile(layout.saves / "World/level.dat", "level");
    BackupStore worlds(layout.worldStore, FileOperations::system());
    const BackupManifest world = worlds.createWorldBackup(layout.instance, "w");
    const auto snapshot = layout.worldStore / world.id.toStdString();
    const std::filesystem::path elsewhere = layout.home / "elsewhere";
    // elsewhere gives each link an identical target, and pristine restores the snapshot before
    // every case.
    std::filesystem::copy(snapshot, elsewhere, std::filesystem::copy_options::recursive);
    const std::filesystem::path pristine = layout.home / "pristine";
    std::filesystem::copy(snapshot, pristine, std::filesystem::copy_options::recursive);

    struct Case {
        const char* linked; // replaced by a link to the same item elsewhere
        const char* failure;
    };
    // The empty entry is the control case: an undamaged snapshot is accepted.
    const Case cases[] = {
        {"", "<accepted>"},
        {"saves", "backup path contains a symbolic link"},
        {"saves/World", "backup path contains a symbolic link"},
        {"saves/World/DIM-1", "backup path contains a symbolic link"},
        {"saves/World/DIM-1/region", "backup path contains a symbolic link"},
        {"saves/World/DIM-1/region/r.0.1.mca", "backup path contains a symbolic link"},
        {"saves/World/level.dat", "backup path contains a symbolic link"},
    };
    // Links are refused in both modes, so the cheaper sizes check does not skip the link test.
    for (const auto check : {BackupStore::SnapshotCheck::digests, BackupStore::SnapshotCheck::sizes}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.linked) + (check == BackupStore::SnapshotCheck::sizes ? " (sizes)" : " (digests)"));
            std::filesystem::remove_all(snapshot);
            std::filesystem::copy(pristine, snapshot, std::filesystem::copy_options::recursive);
            if (*c.linked) {
                std::filesystem::remove_all(snapshot / c.linked);
                // The target matches the replaced item byte for byte, so only link detection can
                // fail the check.
                std::filesystem::create_symlink(elsewhere / c.linked, snapshot / c.linked);
            }
            EXPECT_EQ(failureOf([&] { worlds.verifySnapshot(world, snapshot, check); }), QString::fromUtf8(c.failure));
        }
    }
}

// A saves-kind manifest needs at least one file and no created paths; breaking either rule gives
// the same bounds message.
TEST_F(VerificationFixture, WorldManifestsNeedFilesAndNoCreatedPaths)
{
    BackupManifest m = manifest;
    m.kind = BackupKind::saves;
    m.files.clear();
    EXPECT_EQ(verify(m), QStringLiteral("world backup has invalid manifest bounds"));
    m = manifest;
    m.kind = BackupKind::saves;
    m.createdPaths = {pathText(layout.instance / "new")};
    EXPECT_EQ(verify(m), QStringLiteral("world backup has invalid manifest bounds"));

    // An overlay snapshot of nothing is fine.
    m = manifest;
    // The same empty file list is accepted for a manual backup.
    m.files.clear();
    EXPECT_EQ(verify(m), QStringLiteral("<accepted>"));
}

// checkByteBounds returns the sum of the byte counts as an unsigned 64-bit total, and 0 for no
// files.
TEST(ByteBounds, NegativeOverflowAndWorldLimits)
{
    BackupManifest m;
    m.kind = BackupKind::manual;
    EXPECT_EQ(BackupStore::checkByteBounds(m), 0u);
    m.files = {record(3), record(-1, "minus")};
    EXPECT_EQ(failureOf([&] { BackupStore::checkByteBounds(m); }), QStringLiteral("negative byte count minus"));
    // Two INT64_MAX values sum to 2^64 - 2. Adding 2 would reach 2^64 and overflow, while adding 1
    // gives exactly UINT64_MAX, which is accepted.
    m.files = {record(INT64_MAX), record(INT64_MAX), record(2)};
    EXPECT_EQ(failureOf([&] { BackupStore::checkByteBounds(m); }), QStringLiteral("backup byte count overflow"));
    m.files = {record(INT64_MAX), record(INT64_MAX), record(1)};
    EXPECT_EQ(BackupStore::checkByteBounds(m), UINT64_MAX);

    // Other kinds have no size limit; world backups stop at 64 GiB per file and 2 TiB in all.
    m.files = {record(WorldBackupLimits::maxFileBytes + 1)};
    EXPECT_NO_THROW(BackupStore::checkByteBounds(m));
    m.kind = BackupKind::saves;
    EXPECT_EQ(failureOf([&] { BackupStore::checkByteBounds(m); }), QStringLiteral("world backup exceeds its byte limits"));
    // 32 files at the per-file limit reach exactly the total limit and are accepted, so both
    // limits include their bound; one more byte is refused.
    m.files.assign(32, record(WorldBackupLimits::maxFileBytes));
    EXPECT_EQ(BackupStore::checkByteBounds(m), std::uint64_t(WorldBackupLimits::maxTotalBytes));
    m.files.push_back(record(1));
    EXPECT_EQ(failureOf([&] { BackupStore::checkByteBounds(m); }), QStringLiteral("world backup exceeds its byte limits"));
}

TEST(RelativePathSafety, RefusesEmptyAbsoluteAndDotPieces)
{
    for (const char* bad : {"", "/a", "a/", "a//b", "./a", "a/../b", "..", "a/."})
        EXPECT_FALSE(BackupStore::isSafeRelativeBackupPath(bad)) << bad;
    // Only whole "." or ".." pieces are refused, so "a..b" and ".hidden" pass. A backslash is not
    // a separator, so "a\\..\\b" is a single piece.
    for (const char* good : {"saves/World/level.dat", "technic-root/settings.json", "a..b", "x.y/z", ".hidden", "a\\..\\b"})
        EXPECT_TRUE(BackupStore::isSafeRelativeBackupPath(good)) << good;
}

TEST(SymbolicLinkTest, AnyLinkBelowTheRootOrAPathOutsideIt)
{
    TempDir dir;
    writeFile(dir / "root/a/b/file", "x");
    std::filesystem::create_directory_symlink(dir / "root/a", dir / "root/link");
    std::filesystem::create_directory_symlink(dir / "root", dir / "rootLink");

    EXPECT_FALSE(BackupStore::pathContainsSymbolicLink(dir / "root/a/b/file", dir / "root"));
    // A missing piece below the root counts as no link.
    EXPECT_FALSE(BackupStore::pathContainsSymbolicLink(dir / "root/a/missing/deeper", dir / "root"));
    EXPECT_TRUE(BackupStore::pathContainsSymbolicLink(dir / "root/link/b/file", dir / "root"));
    EXPECT_TRUE(BackupStore::pathContainsSymbolicLink(dir / "root/link", dir / "root"));
    // The root itself, a sibling whose name merely starts with the root's, and a path that leaves
    // through ".." all count as outside. Containment is judged piece by piece, not as a string
    // prefix.
    EXPECT_TRUE(BackupStore::pathContainsSymbolicLink(dir / "root", dir / "root"));
    EXPECT_TRUE(BackupStore::pathContainsSymbolicLink(dir / "rootx/a", dir / "root"));
    EXPECT_TRUE(BackupStore::pathContainsSymbolicLink(dir / "root/../other", dir / "root"));
    // The root itself is not tested.
    EXPECT_FALSE(BackupStore::pathContainsSymbolicLink(dir / "rootLink/a/b/file", dir / "rootLink"));
}

// Many copies are checked on several threads: the difference told is still that of the earliest
// copy in the manifest's order, wherever the others lie.
TEST(ManyCopiesVerification, TheEarliestDifferenceInTheManifestsOrderIsTold)
{
    // Spreads 400 copies over four region folders (i % 4), each with distinct bytes.
    BackupLayout layout;
    BackupStore worlds{layout.worldStore, FileOperations::system()};
    for (int i = 0; i < 400; ++i)
        writeFile(layout.saves / "World" / ("region" + std::to_string(i % 4)) / ("r." + std::to_string(i) + ".mca"),
                  "bytes " + QByteArray::number(i));
    const BackupManifest world = worlds.createWorldBackup(layout.instance, "Many copies.");
    // Points at saves/World inside the snapshot; the verify call climbs two levels back to the
    // snapshot root.
    const std::filesystem::path snapshot = layout.worldStore / world.id.toStdString() / "saves/World";
    using Check = BackupReader::SnapshotCheck;
    // In the digest case each new text is as long as the old one ("bytes 39X" against "bytes
    // 398"), so only digests can see the change. The sizes cases grow or remove copies instead.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, QByteArray>> changes; // copy, its new bytes (empty: removed)
        Check check;
        const char* failure;
    } cases[] = {
        {"none", {}, Check::digests, "<accepted>"},
        {"a late copy grown, an early one gone",
         {{"region3/r.399.mca", "bytes 399 and more"}, {"region1/r.5.mca", ""}},
         Check::sizes,
         "missing saves/World/region1/r.5.mca"},
        {"an early copy grown, a late one gone",
         {{"region0/r.4.mca", "bytes 4 and more"}, {"region3/r.3.mca", ""}},
         Check::sizes,
         "byte count mismatch saves/World/region0/r.4.mca"},
        {"two copies changed in place", {{"region2/r.398.mca", "bytes 39X"}, {"region2/r.10.mca", "bytes 1X"}},
         Check::digests,
         "hash mismatch saves/World/region2/r.10.mca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // kept holds the original bytes of each changed copy, so they can be written back after
        // the case and later cases start from an intact snapshot.
        std::map<std::string, QByteArray> kept;
        for (const auto& [copy, bytes] : c.changes) {
            kept[copy] = readFile(snapshot / copy);
            if (bytes.isEmpty())
                std::filesystem::remove(snapshot / copy);
            else
                writeFile(snapshot / copy, bytes);
        }
        EXPECT_EQ(failureOf([&] { worlds.verifySnapshot(world, snapshot.parent_path().parent_path(), c.check); }),
                  QString::fromUtf8(c.failure));
        for (const auto& [copy, bytes] : kept)
            writeFile(snapshot / copy, bytes);
    }
}
