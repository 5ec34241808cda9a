// The watch over the live process table and the real clock, with real child processes: a launcher
// stand-in (tests/helpers/fake_launcher.cpp) that logs "Running …" when Play is pressed and starts a
// short-lived game (tests/helpers/fake_java.cpp), both named java as players' are, among the Java
// processes a player's machine holds besides: an earlier game of the same instance, the launcher
// kept in a folder named after the pack, and a local Forge server.

#include "technic/LaunchObserver.h"

#include "technic/LaunchLogClassifier.h"
#include "technic/ProcessEnumerator.h"
#include "technic/StartupFailureLines.h"

#include "support/FakeJava.h"
#include "support/FixtureHome.h"
#include "support/LogFiles.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <map>
#include <string>
#include <mutex>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

using Environment = std::map<std::string, std::string>;

// A program started in a process group of its own; the group is killed and the program reaped when
// this goes, so nothing outlives the test.
class RunningProgram final {
public:
    RunningProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                   const Environment& environment)
    {
        std::vector<std::string> argv{executable.native()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> envp;
        for (const auto& [name, value] : environment)
            envp.push_back(name + "=" + value);
        std::vector<char*> argvPointers;
        for (std::string& argument : argv)
            argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);
        std::vector<char*> envPointers;
        for (std::string& entry : envp)
            envPointers.push_back(entry.data());
        envPointers.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
            ::_exit(127);
        }
        ::setpgid(m_pid, m_pid);
    }
    ~RunningProgram()
    {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

private:
    pid_t m_pid = -1;
};

// `program` copied to <folder>/bin/java: a process is named after its executable's file.
std::filesystem::path javaCopy(const std::filesystem::path& program, const std::filesystem::path& folder)
{
    const auto java = folder / "bin" / "java";
    std::filesystem::create_directories(java.parent_path());
    std::filesystem::copy_file(program, java);
    std::filesystem::permissions(java, std::filesystem::perms::owner_all);
    return java;
}

// The command line Technic starts the game of `instance` with.
std::vector<std::string> gameArguments(const std::filesystem::path& instance, const std::filesystem::path& data)
{
    return {"-Xmx4096m", "-Djava.library.path=" + (instance / "bin" / "natives").native(), "-cp",
            (instance / "bin" / "modpack.jar").native() + ":" + (instance / "bin" / "minecraft.jar").native(),
            "net.minecraft.launchwrapper.Launch", "--username", "Player", "--version", "1.12.2", "--gameDir",
            instance.native(), "--assetsDir", (data / "assets").native(), "--tweakClass",
            "net.minecraftforge.fml.common.launcher.FMLTweaker"};
}

// The live table, telling when the watch took its first look (the processes present at its start).
class FirstLookSignalling final : public ProcessInspecting {
public:
    bool isProcessRunning(const QString& text) const override { return m_table.isProcessRunning(text); }
    bool isApplicationRunning(const QString& prefix) const override { return m_table.isApplicationRunning(prefix); }
    bool isGameJavaRunning() const override { return m_table.isGameJavaRunning(); }
    bool isTechnicLauncherJavaRunning() const override { return m_table.isTechnicLauncherJavaRunning(); }
    std::optional<GameJavaArchitecture> gameJavaArchitecture() const override
    {
        return m_table.gameJavaArchitecture();
    }
    std::vector<ProcessRecord> processSnapshot() const override
    {
        auto snapshot = m_table.processSnapshot();
        std::call_once(m_once, [this] { m_firstLook.set_value(); });
        return snapshot;
    }
    GameJavaArchitecture processArchitecture(std::int32_t pid) const override
    {
        return m_table.processArchitecture(pid);
    }

    std::future<void> firstLook() { return m_firstLook.get_future(); }

private:
    ProcessEnumerator m_table;
    mutable std::once_flag m_once;
    mutable std::promise<void> m_firstLook;
};

const std::string launchWrapperLine =
    "[10:03:44] [main/INFO] [LaunchWrapper]: Loading tweak class name net.minecraftforge.fml.common.launcher.FMLTweaker\n";

} // namespace

TEST(LaunchWatchRealProcesses, FollowsTheGameThisPlayStartedAmongOtherJavaProcesses)
{
    using Clock = std::chrono::steady_clock;
    // When the launcher presses Play, after the watch has begun.
    constexpr double playAfter = 0.5;
    struct Case {
        const char* name;
        Environment game; // how the game behaves (fake_java's variables)
        bool reaped;
        LaunchOutcome outcome;
        QString message;
        // Seconds after Play by which the deciding line or end has happened.
        double decisive;
    } cases[] = {
        {"the JVM cannot find the game's main class and ends within milliseconds",
         {{"FAKE_JAVA_STDERR", "Error: Could not find or load main class net.minecraft.launchwrapper.Launch\n"},
          {"FAKE_JAVA_EXIT", "1"}},
         true, LaunchOutcome::crashDetected,
         LaunchMessages::jvmSaid.arg(LaunchMessages::jvmStartFailed,
                                     QStringLiteral("Error: Could not find or load main class "
                                                    "net.minecraft.launchwrapper.Launch")),
         0},
        {"a 64-bit Java refuses a heap size it cannot read",
         {{"FAKE_JAVA_STDERR", "Invalid maximum heap size: -Xmx8gb\nError: Could not create the Java Virtual "
                               "Machine.\nError: A fatal exception has occurred. Program will exit.\n"},
          {"FAKE_JAVA_EXIT", "1"}},
         true, LaunchOutcome::crashDetected,
         LaunchMessages::jvmSaid.arg(LaunchMessages::jvmHeapSizeUnreadable,
                                     QStringLiteral("Invalid maximum heap size: -Xmx8gb")),
         0},
        {"the game killed while loading",
         {{"FAKE_JAVA_STDOUT", launchWrapperLine}, {"FAKE_JAVA_SLEEP", "1.2"}, {"FAKE_JAVA_SIGNAL", "9"}},
         true, LaunchOutcome::crashDetected, LaunchMessages::gameEndedBeforeForge, 1.2},
        {"the game killed while loading, left a zombie by its launcher",
         {{"FAKE_JAVA_STDOUT", launchWrapperLine}, {"FAKE_JAVA_SLEEP", "1.2"}, {"FAKE_JAVA_SIGNAL", "9"}},
         false, LaunchOutcome::crashDetected, LaunchMessages::gameEndedBeforeForge, 1.2},
        {"a game that loads",
         {{"FAKE_JAVA_STDOUT", launchWrapperLine}, {"FAKE_JAVA_APPEND_AFTER", "0.6"},
          {"FAKE_JAVA_APPEND_TEXT", "[10:04:31] [Client thread/INFO] [FML]: Forge Mod Loader has successfully "
                                    "loaded 184 mods\n"},
          {"FAKE_JAVA_SLEEP", "30"}},
         true, LaunchOutcome::forgeLoaded, LaunchMessages::forgeLoadedNative, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHome home;
        const auto instance = home.instanceRoot();
        const auto data = home.dataRoot();
        const auto launcherLog = data / "logs" / "techniclauncher_2026-12-09.log";
        writeFile(launcherLog, "[B#910] 2026-12-09 10:03:02 Launcher build 910 (stable)\n");
        const auto gameJava = javaCopy(fakeJavaPath(), home.root() / "runtimes" / "jre8");
        const auto launcherJava = javaCopy(fakeJavaPath().parent_path() / "fake_launcher", home.root() / "jdk");
        const Environment sleeper{{"FAKE_JAVA_SLEEP", "60"}};

        // Running when the watch begins: an earlier game of this instance, and the launcher from a
        // folder named after the pack, about to press Play.
        const RunningProgram earlierGame(gameJava, gameArguments(instance, data), sleeper);
        Environment launcher = c.game;
        if (launcher.contains("FAKE_JAVA_APPEND_TEXT"))
            launcher["FAKE_JAVA_APPEND"] = (instance / "logs" / "latest.log").native();
        launcher["FAKE_LAUNCHER_LOG"] = launcherLog.native();
        launcher["FAKE_LAUNCHER_DELAY"] = std::to_string(playAfter);
        std::string play = gameJava.native();
        for (const std::string& argument : gameArguments(instance, data))
            play += "\n" + argument;
        launcher["FAKE_LAUNCHER_PLAY"] = play;
        if (!c.reaped)
            launcher["FAKE_LAUNCHER_NO_REAP"] = "1";
        const auto packFolder = home.home() / "Games" / "Tekkit 2";
        const Clock::time_point opened = Clock::now();
        const RunningProgram technic(launcherJava, {"-jar", (packFolder / "TechnicLauncher.jar").native()}, launcher);

        auto processes = std::make_shared<FirstLookSignalling>();
        auto watchBegan = processes->firstLook();
        const LaunchObserver observer(processes, 8);
        std::stop_source stop;
        auto watching = std::async(std::launch::async, [&] {
            const LaunchObservation seen = observer.observe(instance, data, stop.get_token());
            return std::pair(seen, Clock::now());
        });
        // A local server started after the watch began.
        watchBegan.wait();
        const RunningProgram server(
            gameJava, {"-Xmx2G", "-jar", (home.home() / "server" / "forge-1.12.2-14.23.5.2860-universal.jar").native(),
                       "nogui"},
            sleeper);

        const auto [seen, decidedAt] = watching.get();
        EXPECT_EQ(seen.outcome, c.outcome);
        EXPECT_EQ(seen.message, c.message);
        const double afterDecisive =
            std::chrono::duration<double>(decidedAt - opened).count() - playAfter - c.decisive;
        EXPECT_LT(afterDecisive, 1.0);
    }
}
