/*
 * Checks that a session refuses Apply and the world restore, and reports Minecraft as running, for
 * exactly the cases in the table below. Each case builds a fresh fixture home, a Machine with its
 * own /proc tree, and a harness whose process table is a real ProcessEnumerator over
 * LinuxProcessTable reading that tree. Each case first backs up worlds, or only discovers when
 * there is no instance. Then it adds its processes and compares the readiness flag and both
 * refusals with what the case expects.
 */
#include "session/CompanionSession.h"

#include "model/OrvaneError.h"
#include "platform/LinuxProcessTable.h"
#include "session/SessionHarness.h"
#include "support/ProcFixture.h"
#include "support/TempDir.h"
#include "technic/ProcessEnumerator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// What runs on the machine beside Orvane: a /proc tree the session's real process table reads.
struct Machine {
    TempDir dir;
    ProcFixture proc {dir.path()};
    // Every fixture process names this one executable, so only the arguments tell a game, a server
    // and the launcher apart.
    std::filesystem::path java = dir / "jre8" / "bin" / "java";

    // The game's command line as the launcher starts it, for the game folder `folder`.
    void game(std::int32_t pid, const std::filesystem::path& folder, std::int32_t parent = 1)
    {
        // The folder appears both in the classpath and after --gameDir; the game cases differ only
        // in this folder and the pid.
        proc.addProcess(pid, java,
                        {java.native(), "-Xmx4096m", "-cp", (folder / "bin" / "modpack.jar").native(),
                         "net.minecraft.launchwrapper.Launch", "--username", "Player", "--gameDir", folder.native(),
                         "--tweakClass", "net.minecraftforge.fml.common.launcher.FMLTweaker"},
                        std::nullopt, parent);
    }
    void localServer(std::int32_t pid)
    {
        // The server's command line names no game folder, so it ties to no instance.
        proc.addProcess(pid, java, {java.native(), "-Xmx2G", "-jar", "forge-1.12.2-14.23.5.2860-universal.jar", "nogui"});
    }
};

// Turns an OrvaneError into its description, so a refusal compares as an optional string; nullopt
// means the operation returned.
std::optional<QString> refusal(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const OrvaneError& error) {
        return error.description();
    }
    return std::nullopt;
}

} // namespace

TEST(RunningGame, OnlyThisInstancesGameRefusesChangesAndShowsAsRunning)
{
    const QString minecraft = OrvaneError::minecraftRunning().description();
    const QString technic = OrvaneError::technicRunning().description();
    using Setup = std::function<void(Machine&, const FixtureHome&)>;
    struct Case {
        const char* name;
        Setup running;
        // nullopt means both operations go ahead.
        std::optional<QString> refused; // of Apply and of the world restore alike
        bool minecraftRunning;
        // When false, the harness gets no lab instance and Apply is not tried.
        bool instanceFound = true;
    };
    const Case cases[] = {
        {"a local Forge 1.12.2 server", [](Machine& m, const FixtureHome&) { m.localServer(300); }, std::nullopt,
         false},
        {"a server by its main class",
         [](Machine& m, const FixtureHome&) {
             m.proc.addProcess(300, m.java, {"java", "-cp", "server.jar", "net.minecraft.server.MinecraftServer"});
         },
         std::nullopt, false},
        {"another pack's game",
         [](Machine& m, const FixtureHome& h) { m.game(300, h.dataRoot() / "modpacks" / "attack-of-the-b-team"); },
         std::nullopt, false},
        {"another pack's game whose folder begins like this one's",
         [](Machine& m, const FixtureHome& h) {
             // The folder has the instance folder's path as its text prefix, yet it is expected to
             // pass, so whole paths must match.
             m.game(300, std::filesystem::path(h.instanceRoot().native() + "-old"));
         },
         std::nullopt, false},
        {"the launcher kept in a folder named after the pack",
         [](Machine& m, const FixtureHome& h) {
             // Refused with the launcher's error even though minecraftRunning stays false.
             m.proc.addProcess(300, m.java, {"java", "-jar", (h.home() / "Games" / "Tekkit 2" / "TechnicLauncher.jar").native()});
         },
         technic, false},
        {"this instance's game", [](Machine& m, const FixtureHome& h) { m.game(300, h.instanceRoot()); }, minecraft,
         true},
        {"this instance's game named through a linked folder",
         [](Machine& m, const FixtureHome& h) {
             // The game names its folder through a symlink but is still refused, so folders are
             // compared after resolving links.
             std::filesystem::create_directory_symlink(h.dataRoot(), h.home() / "technic-link");
             m.game(300, h.home() / "technic-link" / "modpacks" / h.instanceRoot().filename());
         },
         minecraft, true},
        {"this instance's game among a server and another pack's",
         [](Machine& m, const FixtureHome& h) {
             m.localServer(300);
             m.game(310, h.dataRoot() / "modpacks" / "other");
             m.game(320, h.instanceRoot());
         },
         minecraft, true},
        {"this instance's game ended, its parent not reaping it",
         [](Machine& m, const FixtureHome& h) {
             m.game(300, h.instanceRoot());
             // As a zombie the process stays in the table but is expected not to count as running.
             m.proc.makeZombie(300);
         },
         std::nullopt, false},
        // Without an instance no game can be told from another pack's: any game Java refuses.
        {"no instance found, another pack's game",
         [](Machine& m, const FixtureHome& h) { m.game(300, h.dataRoot() / "modpacks" / "other"); }, minecraft, true,
         false},
        {"no instance found, a local server", [](Machine& m, const FixtureHome&) { m.localServer(300); },
         OrvaneError::tekkitMissing().description(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHome::Options options;
        options.instance = c.instanceFound;
        FixtureHome home(options);
        Machine machine;
        SessionHarness harness;
        if (c.instanceFound)
            harness.labInstance = home.instanceRoot();
        harness.processTable = std::make_shared<ProcessEnumerator>(std::make_shared<LinuxProcessTable>(machine.dir.path()),
                                                                   FileOperations::system(), QStringLiteral("x86_64"));
        const auto session = harness.build(home);
        // The backup runs while /proc is still empty, so it is not refused and the later restore
        // has something to restore.
        if (c.instanceFound)
            session->backUpWorlds(); // before anything runs
        else
            session->discoverAndInspect();
        // The processes are added after the session is built; the results below depend on the
        // table reading /proc when it is asked.
        c.running(machine, home);

        EXPECT_EQ(session->handoffReadiness(harness.environment).minecraftRunning, c.minecraftRunning);
        // Without an instance this is the only operation tried, and the error it gives depends on
        // what runs.
        EXPECT_EQ(refusal([&] { session->restoreWorlds(); }), c.refused);
        if (c.instanceFound) {
            EXPECT_EQ(refusal([&] { session->applyBalanced(); }), c.refused);
        }
    }
}
