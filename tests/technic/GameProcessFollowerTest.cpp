/*
 * Checks which process GameProcessFollower takes for the game of one instance folder. A follower
 * is built from the processes running beforehand, the instance folder and optionally a launcher's
 * pid. Each update gets the whole current process list and reports whether a game started or
 * ended, while game() returns the record being followed. The tests feed hand-made ProcessRecord
 * lists, holding pid, parent, start time, name and command line, through a table of cases, a
 * sequence of updates and real symbolic links on disk.
 */
#include "technic/GameProcessFollower.h"

#include "platform/PathText.h"

#include "support/TempDir.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::TempDir;

namespace {

// The folder name holds a space, and the command lines below carry it unquoted.
const std::filesystem::path instance = "/home/jo/.technic/modpacks/tekkit 2";

// The command line names the game folder twice, in the class path and after --gameDir; by default
// that folder is the instance folder.
QString game(const QString& folder = QStringLiteral("/home/jo/.technic/modpacks/tekkit 2"))
{
    return QStringLiteral("/home/jo/.technic/runtimes/jre8/bin/java -Xmx4096m -cp %1/bin/modpack.jar "
                          "net.minecraft.launchwrapper.Launch --username Player --gameDir %1 --assetsDir "
                          "/home/jo/.technic/assets --tweakClass net.minecraftforge.fml.common.launcher.FMLTweaker")
        .arg(folder);
}

ProcessRecord java(std::int32_t pid, std::int32_t parent, std::uint64_t start, const QString& commandLine)
{
    return {pid, parent, start, QStringLiteral("java"), commandLine};
}

// What every machine runs: init, a terminal's shell, and the launcher from its JAR.
const ProcessRecord init{1, 0, 1, QStringLiteral("systemd"), QString()};
const ProcessRecord shell{40, 1, 5, QStringLiteral("bash"), QString()};
// The launcher's pid, 100, is the parent of most games below. Its command line names a folder
// ending in the pack's name, but outside the modpacks folder.
const ProcessRecord launcher =
    java(100, 1, 50, QStringLiteral("java -jar /home/jo/Games/Tekkit 2/TechnicLauncher.jar"));

} // namespace

TEST(GameProcessFollower, OnlyAJavaThisPlayStartedForThisInstanceIsTheGame)
{
    // A reused pid is told apart by its start time: 700 before, 900 after. Of two new games, the
    // one that started earlier (900 over 905) is taken, though it is listed second.
    struct Case {
        const char* name;
        std::vector<ProcessRecord> present; // besides init, the shell and the launcher
        std::vector<ProcessRecord> now;     // the same
        std::optional<std::int32_t> game;
        // A launcher pid handed to the follower. In its case that launcher is named
        // launcher-wrapper, and its child still counts as the game.
        std::optional<std::int32_t> ownLauncher = std::nullopt;
    } cases[] = {
        {"the launcher's child", {}, {java(300, 100, 900, game())}, 300},
        {"through a wrapper script", {},
         {{290, 100, 899, QStringLiteral("sh"), QString()}, java(300, 290, 900, game())}, 300},
        {"an earlier game still running", {java(250, 100, 700, game())}, {java(250, 100, 700, game())}, std::nullopt},
        {"an earlier game and this Play's", {java(250, 100, 700, game())},
         {java(250, 100, 700, game()), java(300, 100, 900, game())}, 300},
        {"an id given again to a new process", {java(300, 100, 700, game())}, {java(300, 100, 900, game())}, 300},
        {"the launcher relaunching itself from a pack-named folder", {},
         {java(300, 100, 900, QStringLiteral("java -Xmx1G -cp /home/jo/Games/Tekkit 2/TechnicLauncher.jar "
                                             "net.technicpack.launcher.LauncherMain"))},
         std::nullopt},
        {"a local Forge server, even one the launcher started", {},
         {java(300, 100, 900, QStringLiteral("java -Xmx2G -jar forge-1.12.2-14.23.5.2860-universal.jar nogui")),
          java(301, 40, 901, QStringLiteral("java -jar /srv/tekkit/minecraft_server.1.12.2.jar"))},
         std::nullopt},
        {"another pack's game", {}, {java(300, 100, 900, game(QStringLiteral("/home/jo/.technic/modpacks/other")))},
         std::nullopt},
        {"a folder that only begins like the instance's", {},
         {java(300, 1, 900, QStringLiteral("java -cp /home/jo/.technic/modpacks/tekkit 2-old/bin/modpack.jar "
                                           "net.minecraft.launchwrapper.Launch"))},
         std::nullopt},
        {"handed off by the launcher, naming this game folder", {}, {java(300, 1, 900, game())}, 300},
        {"handed off, the folder only in the class path", {},
         {java(300, 1, 900, QStringLiteral("java -cp /home/jo/.technic/modpacks/tekkit 2/bin/modpack.jar "
                                           "net.minecraft.launchwrapper.Launch"))},
         300},
        {"a game-like Java neither started by the launcher nor naming the folder", {},
         {java(300, 40, 900, QStringLiteral("java -jar /home/jo/Tekkit/tools.jar"))}, std::nullopt},
        {"the launcher Orvane started, whatever its name", {},
         {{120, 1, 60, QStringLiteral("launcher-wrapper"), QString()},
          java(300, 120, 900, QStringLiteral("java net.minecraft.launchwrapper.Launch"))},
         300, 120},
        {"a process of another name", {},
         {{300, 100, 900, QStringLiteral("javaw"), QString()}}, std::nullopt},
        {"of two new games, the earlier", {}, {java(310, 100, 905, game()), java(300, 100, 900, game())}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Init, the shell and the launcher are in both lists, so each case differs only in what it
        // adds.
        std::vector<ProcessRecord> present{init, shell, launcher};
        present.insert(present.end(), c.present.begin(), c.present.end());
        std::vector<ProcessRecord> now{init, shell, launcher};
        now.insert(now.end(), c.now.begin(), c.now.end());
        // A process present here with the same pid and start time is not taken as this Play's
        // game, as the case of an earlier game still running shows.
        GameProcessFollower follower(present, instance, c.ownLauncher);
        const auto change = follower.update(now);
        // One update from no followed game can report a start but never an end.
        EXPECT_EQ(change.started, c.game.has_value());
        EXPECT_FALSE(change.ended);
        EXPECT_EQ(follower.game() ? std::optional(follower.game()->pid) : std::nullopt, c.game);
    }
}

TEST(GameProcessFollower, FollowsTheGameToItsEndAndANewRunAfterIt)
{
    const ProcessRecord first = java(300, 100, 900, game());
    const ProcessRecord second = java(300, 100, 990, game()); // the same id, a later process
    const ProcessRecord other = java(250, 100, 700, game());  // running at the start
    // The shell is left out here. The other game runs from the start, so it is never followed,
    // though it matches the instance.
    GameProcessFollower follower({init, launcher, other}, instance);
    struct Step {
        std::vector<ProcessRecord> now;
        bool started;
        bool ended;
        std::optional<std::uint64_t> followed; // start time of the game followed after the step
    } steps[] = {
        {{init, launcher, other}, false, false, std::nullopt},
        {{init, launcher, other, first}, true, false, 900},
        {{init, launcher, other, first}, false, false, 900},
        // Its end is known though another game of the instance runs on.
        {{init, launcher, other}, false, true, std::nullopt},
        {{init, launcher, other}, false, false, std::nullopt},
        {{init, launcher, other, second}, true, false, 990},
        // Ended and started again between two looks.
        {{init, launcher, other, java(301, 100, 995, game())}, true, true, 995},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++number);
        // Trace: step 4 drops the first game (start 900) and reports ended while the other game
        // runs on. Step 7 finds pid 301 (start 995) in place of the second game (start 990), so
        // the same update reports both ended and started.
        const auto change = follower.update(step.now);
        EXPECT_EQ(change.started, step.started);
        EXPECT_EQ(change.ended, step.ended);
        EXPECT_EQ(follower.game() ? std::optional(follower.game()->startTime) : std::nullopt, step.followed);
    }
}

TEST(GameProcessFollower, TheInstanceFolderCountsAsGivenAndThroughItsLinks)
{
    TempDir dir;
    const auto real = dir / "data" / "modpacks" / "tekkit-2";
    std::filesystem::create_directories(real);
    // The link must exist on disk: technic-link points at data, so linked and real name the same
    // folder by two paths.
    std::filesystem::create_directory_symlink(dir / "data", dir / "technic-link");
    const auto linked = dir / "technic-link" / "modpacks" / "tekkit-2";
    struct Case {
        const char* name;
        std::filesystem::path watched;
        std::filesystem::path named;
    } cases[] = {
        {"the launcher names the folder the links lead to", linked, real},
        {"the launcher names it through a link", real, linked},
        {"both alike", linked, linked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes which path is watched and which one the game's command line names.
        // Parent 1 makes it a handed-off game, found only by the folder it names.
        GameProcessFollower follower({init, shell}, c.watched);
        follower.update({init, shell, java(300, 1, 900, game(pathText(c.named)))});
        ASSERT_TRUE(follower.game());
        EXPECT_EQ(follower.game()->pid, 300);
    }
}
