#include "session/CompanionSession.h"

#include "session/SessionHarness.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

// A home copied to a new machine under another path (another user name): the world backup the window
// shows is the one Restore takes, onto the instance where it is now.
TEST(MovedHomeWorlds, TheBackupShownAfterTheMoveIsTheOneRestored)
{
    const FixtureHome before, after;
    const std::filesystem::path level = std::filesystem::path("saves/New World/level.dat");
    SessionHarness().build(before)->backUpWorlds();
    const QByteArray backedUp = readFile(before.instanceRoot() / level);
    writeFile(before.instanceRoot() / level, "played since");
    for (const auto& [from, to] : {std::pair(before.instanceRoot() / "saves", after.instanceRoot() / "saves"),
                                   std::pair(before.paths().backups, after.paths().backups)}) {
        std::filesystem::remove_all(to);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    }
    std::filesystem::remove_all(before.home());

    const auto session = SessionHarness().build(after);
    session->discoverAndInspect();
    const auto shown = session->latestBackups().world;
    ASSERT_TRUE(shown);
    EXPECT_EQ(session->restoreWorlds().backupId, shown->id);
    EXPECT_EQ(readFile(after.instanceRoot() / level), backedUp);
}
