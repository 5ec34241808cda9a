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
    // The whole home, Technic's data and Orvane's store with it, as a copy to a new machine takes it.
    std::filesystem::remove_all(after.home());
    std::filesystem::copy(before.home(), after.home(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    std::filesystem::remove_all(before.home());

    const auto session = SessionHarness().build(after);
    session->discoverAndInspect();
    const auto shown = session->latestBackups();
    ASSERT_TRUE(shown.world);
    EXPECT_EQ(session->restoreWorlds().backupId, shown.world->id);
    EXPECT_EQ(readFile(after.instanceRoot() / level), backedUp);
}
