/*
 * Runs LaunchObserver against a scripted process table and a fake clock, one case for each way a
 * game start is decided. Each Case holds three things: a per-poll list of process answers, which
 * gameRuns builds; file writes made either before the watch or after a given number of sleeps; and
 * the expected results. watch() turns a Case into a Watch, lays down or schedules the writes with
 * modification dates taken from the fake clock, and returns the observation along with the sleep
 * count. The test then checks five things exactly: the outcome, its caption, the message's first
 * sentence, the number of sleeps taken before the decision, and the text in the log excerpt.
 */
#include "technic/LaunchObserver.h"

#include "support/LogFiles.h"
#include "LaunchObserverWatch.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::test::launchObserver;

namespace {

// The polls (one before the first sleep, then one after each) at `seconds` into the watch.
constexpr int at(double seconds)
{
    // Converts seconds to a count of 0.4 s polls, rounded to the nearest whole poll by adding 0.5
    // before truncating. For example, at(10) is int(25.5) = 25, at(11.6) is 29 and at(180) is 450.
    // Case times such as "gone at 10 s" therefore become poll indexes into the process script and
    // sleep counts for writes and decisions.
    return int(seconds / 0.4 + 0.5);
}

// The sentence a message opens with.
QString firstSentence(const QString& message)
{
    // Only a period followed by a space ends the first sentence. A message that is a single
    // sentence, like "Forge loaded." or the Intel-only LWJGL sentence, has no such pair and is
    // returned whole.
    const qsizetype end = message.indexOf(QStringLiteral(". "));
    // left(end + 1) keeps the period, so the result matches the full stop the expected sentences
    // end with.
    return end < 0 ? message : message.left(end + 1);
}

// The check line as the player reads it.
QString caption(LaunchOutcome outcome)
{
    // Only these three outcomes have a caption. Any other outcome maps to an empty string, so
    // statusLine would also have to give an empty string for it. Every case here expects one of
    // the three.
    switch (outcome) {
    case LaunchOutcome::crashDetected: return QStringLiteral("LAST CHECK \u00b7 STARTUP ISSUE DETECTED");
    case LaunchOutcome::forgeLoaded: return QStringLiteral("LAST CHECK \u00b7 FORGE LOADED");
    case LaunchOutcome::javaStarted: return QStringLiteral("LAST CHECK \u00b7 GAME JAVA STARTED");
    default: return QString();
    }
}

// Technic alone, except for the polls [from, until) in which the game's Java runs too (until -1:
// from `from` on, to the end).
std::vector<Answers> gameRuns(int from, int until, const Answers& game)
{
    // A script entry in which only Technic runs; it fills the polls before `from` and the poll
    // after `until`.
    const Answers technic = FakeProcessInspector::technicApp();
    // Negative `from` values are clamped to zero, giving an empty prefix. With `from` at 0 the
    // game is already listed at the first poll.
    std::vector<Answers> script(std::size_t(std::max(from, 0)), technic);
    // With a negative `until`, the script ends on a single game entry. Per the comment above, that
    // entry stands for every poll from `from` on, so the game never disappears.
    if (until < 0) {
        script.push_back(game);
        return script;
    }
    // Growing the script to `until` fills polls [from, until) with the game. For example,
    // gameRuns(1, at(10), linux) gives Technic at poll 0, the game at polls 1 to 24, and Technic
    // alone again at poll 25. When `until` is not past `from`, as in gameRuns(never, never, …),
    // nothing is added and the script is only Technic.
    script.resize(std::size_t(until), game);
    // This entry is the first poll in which the game's Java is gone, so cases that end on the game
    // exiting are decided here.
    script.push_back(technic);
    return script;
}

// What the launcher copies of the game's console into its log, line by line.
QByteArray console(const QByteArray& lines)
{
    QByteArray copied;
    // Splitting on '\n' leaves an empty piece after a trailing newline. That piece is skipped, so
    // "a\nb\n" becomes exactly two prefixed lines.
    for (const QByteArray& line : lines.split('\n')) {
        if (!line.isEmpty())
            copied += "[B#910] 2026-12-09 10:03:41 " + line + "\n";
    }
    return copied;
}

// The launcher-log lines that open a launch and show the game's Java command line. The /home/jo
// path in them is what the final excerpt check expects to see rewritten.
const QByteArray launching = "[B#910] 2026-12-09 10:03:40 Launching modpack tekkit-2 build 1.2.6\n"
                             "[B#910] 2026-12-09 10:03:41 Running java: /home/jo/.technic/runtimes/jre-legacy/bin/java "
                             "-Xmx4096m -Xms1024m -XX:+UseConcMarkSweepGC\n";
// An LWJGL log line that linkError follows in the natives cases, after the jvmDies sample.
const QByteArray lwjglVersion = "[10:03:51] [Client thread/INFO] [minecraft/Minecraft]: LWJGL Version: 2.9.4\n";
// The x86_64 native library path. The natives cases splice it into their UnsatisfiedLinkError
// text, once or twice.
const QByteArray nativesPath = "/home/jo/.technic/modpacks/tekkit-2/bin/natives/liblwjgl64.so";
// Ends without a newline, so each natives case completes the UnsatisfiedLinkError line with its
// own loader message.
const QByteArray linkError = "[10:03:51] [Client thread/ERROR] [minecraft/Minecraft]: Couldn't set pixel format\n"
                             "java.lang.UnsatisfiedLinkError: ";
// The FML line that counts the identified mods. Cases add it after cleanUpToMods, which was cut
// just before this line, so the game log reads on from where the first write stopped.
const QByteArray forgeError = "[10:03:55] [Client thread/INFO] [FML]: Forge Mod Loader has identified 184 mods to load\n";

// Selects the target path for a Write; watch() maps each value to a path in the Watch's fixture.
enum class File { gameLog, launcherLog, crashReport, fatalErrorLog };

// A single file change in a case's script, applied either before observation starts or from a
// callback after the given number of sleeps.
struct Write {
    int afterSleep; // 0: before the watch begins
    File file;
    QByteArray bytes;
    // Dated this many seconds from the clock when written; a file written before the watch is
    // dated a day back unless said otherwise.
    std::optional<int> dated = std::nullopt;
    // Saved anew under the name (another inode), as an editor or a sync tool saves.
    bool replace = false;
};

// One scripted start. `processes` is indexed by poll, and `writes` are applied in list order.
struct Case {
    const char* name;
    std::vector<Answers> processes;
    std::vector<Write> writes;
    LaunchOutcome outcome;
    QString sentence; // the message's first sentence
    // The exact number of fake-clock sleeps the observer takes before returning. It is compared
    // with equality, so deciding one poll early or late fails the case.
    int decidedAfterSleeps;
    // Substrings the observation's log excerpt must contain. The home folder must appear as $HOME,
    // as in the heap case.
    std::vector<const char*> excerptHas = {};
    // The machine architecture the watch reports. The aarch64 and Mac cases set it to arm64; every
    // other case keeps x86_64.
    QString hostArchitecture = QStringLiteral("x86_64");
};

LaunchObservation watch(const Case& c, int& sleeps)
{
    // The Watch is built from the per-poll script, and the host architecture is set before any
    // write is made or scheduled.
    Watch watch(c.processes);
    watch.hostArchitecture = c.hostArchitecture;
    const auto path = [&](File file) {
        switch (file) {
        case File::gameLog: return watch.latestLog();
        case File::launcherLog: return watch.launcherLog();
        // Every crash-report write goes to a single file name, so a later write with `replace`
        // hits the same path as the earlier one.
        case File::crashReport: return watch.crashReport("crash-2026-12-08_21.14.03-client.txt");
        case File::fatalErrorLog: return watch.home.instanceRoot() / "hs_err_pid4242.log";
        }
        // Reached only for a value outside the enum; it keeps every path through the lambda
        // returning a path.
        return std::filesystem::path();
    };
    const auto write = [&](const Write& w) {
        // Replacing creates a new file under the same name, which gets another inode. Appending
        // keeps the same file, so a log grows the way a running game writes it.
        if (w.replace)
            replaceFile(path(w.file), w.bytes);
        else
            appendFile(path(w.file), w.bytes);
        // The date offset defaults to one day back (-86400 s) for writes made before the watch and
        // to the clock's present for later ones. A case can override it: the fatal error log uses
        // -3600 even though it is written at poll 23, and the late crash report uses -7200.
        const int dated = w.dated.value_or(w.afterSleep == 0 ? -86400 : 0);
        // The modification time follows the fake clock rather than the real one, so a file's age
        // compared with the watch's start depends only on the case's numbers.
        setModified(path(w.file), watch.clock->currentDate().addSecs(dated));
    };
    // Writes for sleep 0 are applied immediately, in list order. Writes for later sleeps are
    // registered with watch.after before observe starts, so none of them can happen before the
    // watch begins.
    for (const Write& w : c.writes) {
        if (w.afterSleep == 0)
            write(w);
        else
            watch.after(w.afterSleep, [&write, &w] { write(w); });
    }
    const LaunchObservation seen = watch.observe();
    // The sleep count is read after observe returns, so it is the total number of sleeps that came
    // before the decision.
    sleeps = watch.clock->sleeps();
    return seen;
}

} // namespace

// Each case's decision is pinned to the exact poll at which its deciding line, file or process
// change shows up, and the test also checks the wording and log excerpt of that decision.
TEST(LaunchWatchStartupIssue, EachStartThatCannotGoOnIsDecidedWhenItShows)
{
    // The samples are split at the markers below, so a case can write part of a log first and the
    // rest later.
    const QByteArray clean = sample("instance/logs/latest.log.clean-start.sample");
    // The clean start split where Forge reports loading its mods; cases write cleanBeforeLoaded
    // first and cleanLoaded later to show a load finishing at a chosen poll.
    const auto [cleanBeforeLoaded, cleanLoaded] = splitAt(clean, "Forge Mod Loader has successfully loaded");
    const QByteArray cleanUpToMods = splitAt(clean, "Forge Mod Loader has identified").first;
    const QByteArray modCrash = sample("instance/logs/latest.log.mod-loading-crash.sample");
    // modStart is the mod-crash log up to the fatal-errors marker. modFailure is the text from
    // that marker up to "[STDOUT]", taken by dropping modStart's length from the front. Writing
    // the two pieces at different sleeps places the failure at a known poll.
    const QByteArray modStart = splitAt(modCrash, "Fatal errors were detected").first;
    const QByteArray modFailure = splitAt(modCrash, "[STDOUT]").first.mid(modStart.size());
    const QByteArray crashReport = sample("instance/crash-reports/crash-2026-12-09_10.05.12-client.txt.sample");
    const QByteArray fatalErrorLog = sample("instance/hs_err_pid4242.log.sample");
    const QByteArray jvmDies = sample("instance/logs/latest.log.jvm-dies.sample");

    // The sentences more than one case ends with.
    const QString wrongJava = QStringLiteral(
        "Tekkit 2 needs Java 8, but the game was started on another Java version; set Technic to run the game on "
        "Java 8 (Use Mojang Java on), then press Play in Technic again.");
    const QString modFailed = QStringLiteral(
        "Forge stopped because a mod failed while loading; remove or update the mod the log names, or use Restore, "
        "then press Play in Technic again.");
    const QString endedBeforeForge = QStringLiteral(
        "The game stopped before Forge finished loading; close other programs or lower the memory setting in "
        "Technic, press Play in Technic again, and send a redacted diagnostic if it stops again.");
    const QString downloadFailed = QStringLiteral(
        "Technic could not download the modpack; check the internet connection, then press Play in Technic again.");
    const QString crashReportAppeared = QStringLiteral("A crash report appeared in the instance logs.");
    // Process answers listing Technic and the game's Java. The Mac answer differs only in its last
    // argument, and the aarch64 answer only in the architecture it reports.
    const Answers linux = FakeProcessInspector::technicAndGame(QStringLiteral("x86_64"), false);
    const Answers aarch64 = FakeProcessInspector::technicAndGame(QStringLiteral("arm64"), false);
    const Answers mac = FakeProcessInspector::technicAndGame(QStringLiteral("x86_64"), true);
    // Used with gameRuns so that both bounds are zero, which yields a script of only Technic: the
    // game's Java is never seen.
    const int never = 0;
    using O = LaunchOutcome;
    // Every time in these cases is a poll count. For example, the fatal-transition case that waits
    // for a crash report is decided at 4 + 5 sleeps: the failure is written after sleep 4, and
    // five further 0.4 s polls make the two seconds. The deadline case writes at at(179.2), which
    // is 448, and is decided at at(180), which is 450.
    const Case cases[] = {
        // The JVM refuses to start: its reason is only in the launcher's copy of the console.
        {"the heap cannot be reserved (game Java gone at 10 s)",
         gameRuns(1, at(10), linux),
         {{1, File::launcherLog, launching},
          {at(10), File::launcherLog,
           console("Error occurred during initialization of VM\n"
                   "Could not reserve enough space for 4194304KB object heap\n")}},
         O::crashDetected, QStringLiteral("Java could not reserve the memory Technic asked for, so the game never "
                                          "started; close other programs or lower the memory setting in Technic, "
                                          "then press Play in Technic again."),
         at(10), {"Could not reserve enough space for 4194304KB object heap", "$HOME/.technic/runtimes"}},
        {"a newer Java refuses an option",
         gameRuns(never, never, linux),
         {{1, File::launcherLog, launching},
          {3, File::launcherLog,
           console("Unrecognized VM option 'UseConcMarkSweepGC'\nError: Could not create the Java Virtual Machine.\n"
                   "Error: A fatal exception has occurred. Program will exit.\n")}},
         O::crashDetected, QStringLiteral("The game\u2019s Java refused a Java option of Tekkit 2, as Java newer "
                                          "than 8 does; set Technic to run the game on Java 8 (Use Mojang Java on), "
                                          "then press Play in Technic again."),
         3, {"Unrecognized VM option 'UseConcMarkSweepGC'"}},
        {"a 32-bit Java refuses -Xmx4096m",
         gameRuns(never, never, linux),
         {{2, File::launcherLog,
           console("Invalid maximum heap size: -Xmx4096m\n"
                   "The specified size exceeds the maximum representable size.\n"
                   "Error: Could not create the Java Virtual Machine.\n")}},
         O::crashDetected, QStringLiteral("Java refused Technic\u2019s memory setting as too large, as a 32-bit "
                                          "Java does; use a 64-bit Java 8 for the game or a lower memory setting, "
                                          "then press Play in Technic again."),
         2, {"Invalid maximum heap size: -Xmx4096m"}},
        {"any other refusal to create the JVM",
         gameRuns(never, never, linux),
         {{2, File::launcherLog, console("Error: Could not create the Java Virtual Machine.\n")}},
         O::crashDetected, QStringLiteral("Java could not start the game; close other programs or lower the memory "
                                          "setting in Technic, make sure the game runs on Java 8, then press Play "
                                          "in Technic again."),
         2},
        {"LaunchWrapper on Java 9 or later (its line at 11.6 s, Java gone at 12 s)",
         gameRuns(1, at(12), linux),
         {{at(11.6), File::launcherLog,
           console("Exception in thread \"main\" java.lang.ClassCastException: class "
                   "jdk.internal.loader.ClassLoaders$AppClassLoader cannot be cast to class java.net.URLClassLoader "
                   "(jdk.internal.loader.ClassLoaders$AppClassLoader and java.net.URLClassLoader are in module "
                   "java.base of loader 'bootstrap')\n\tat net.minecraft.launchwrapper.Launch.<init>(Launch.java:34)\n")}},
         O::crashDetected, wrongJava, at(11.6), {"cannot be cast to class java.net.URLClassLoader"}},
        {"classes built for a newer Java",
         gameRuns(1, -1, linux),
         {{2, File::launcherLog,
           console("Exception in thread \"main\" java.lang.UnsupportedClassVersionError: "
                   "net/minecraft/launchwrapper/Launch : Unsupported major.minor version 52.0\n")}},
         O::crashDetected, wrongJava, 2},
        {"the heap runs out while mods load and the game hangs",
         gameRuns(1, -1, linux),
         {{2, File::gameLog, cleanUpToMods},
          {at(40), File::gameLog,
           forgeError + "[10:04:20] [Client thread/ERROR] [FML]: Exception caught during firing event\n"
                        "java.lang.OutOfMemoryError: Java heap space\n"
                        "\tat java.util.Arrays.copyOf(Arrays.java:3332) ~[?:1.8.0_402]\n"}},
         O::crashDetected, QStringLiteral("The game ran out of Java memory while starting; Apply Balanced again or "
                                          "raise the memory setting in Technic, close other programs, then press "
                                          "Play in Technic again."),
         at(40), {"java.lang.OutOfMemoryError: Java heap space"}},
        {"the kernel's out-of-memory killer ends the game at 56 s: its log simply stops",
         gameRuns(1, at(56), linux),
         {{1, File::launcherLog, launching}, {2, File::gameLog, cleanUpToMods}, {at(30), File::gameLog, forgeError}},
         O::crashDetected, endedBeforeForge,
         at(56), {"Forge Mod Loader has identified 184 mods to load", "[B#910] 2026-12-09 10:03:40 Launching"}},
        {"a JVM crash log dated before the watch by a file server's clock",
         gameRuns(1, at(9.6), linux),
         {{1, File::launcherLog, launching}, {2, File::gameLog, jvmDies},
          {at(9.2), File::fatalErrorLog, fatalErrorLog, -3600}},
         O::crashDetected, crashReportAppeared, at(9.2),
         {"SIGSEGV (0xb)"}},
        {"a crash report dated before the watch by a file server's clock",
         gameRuns(1, -1, linux),
         {{2, File::gameLog, cleanUpToMods}, {at(20), File::crashReport, crashReport, -7200}},
         O::crashDetected, crashReportAppeared, at(20),
         {"---- Minecraft Crash Report ----"}},
        {"an old crash report written again with another crash",
         gameRuns(1, -1, linux),
         {{0, File::crashReport, crashReport}, {at(20), File::crashReport, "---- Minecraft Crash Report ----\n// Oops.\n",
                                                 std::nullopt, true}},
         O::crashDetected, crashReportAppeared, at(20), {"// Oops."}},
        {"yesterday's crash report saved again unchanged while the game loads",
         gameRuns(1, -1, linux),
         {{0, File::crashReport, crashReport}, {0, File::fatalErrorLog, fatalErrorLog},
          {2, File::gameLog, cleanBeforeLoaded}, {3, File::crashReport, crashReport, std::nullopt, true},
          {3, File::fatalErrorLog, fatalErrorLog, std::nullopt, true}, {at(60), File::gameLog, cleanLoaded}},
         O::forgeLoaded, QStringLiteral("Forge loaded."), at(60), {"successfully loaded 184 mods"}},
        // Forge stops on its error screen: the game stays up and writes no crash report.
        {"a missing mod",
         gameRuns(1, -1, linux),
         {{2, File::gameLog, cleanUpToMods},
          {at(8), File::gameLog,
           forgeError + "[10:03:55] [Client thread/ERROR] [FML]: The mod examplemod042 (Example Mod 42) requires mods "
                        "[examplelib@[1.2,)] to be available\n"
                        "net.minecraftforge.fml.common.MissingModsException: Mod examplemod042 (Example Mod 42) "
                        "requires [examplelib@[1.2,)]\n"
                        "\tat net.minecraftforge.fml.common.Loader.sortModList(Loader.java:264) ~[Loader.class:?]\n"}},
         O::crashDetected, QStringLiteral("Forge stopped because a mod needs another mod that is missing; put the "
                                          "missing mod back or reinstall Tekkit 2 in Technic, then press Play in "
                                          "Technic again."),
         at(8), {"MissingModsException"}},
        {"a mod installed twice",
         gameRuns(1, -1, linux),
         {{at(7), File::gameLog,
           cleanUpToMods + "[10:03:54] [Client thread/FATAL] [FML]: Found a duplicate mod examplemod042 at "
                           "[/home/jo/.technic/modpacks/tekkit-2/mods/examplemod042-1.12.2-4.2.0.jar, "
                           "/home/jo/.technic/modpacks/tekkit-2/mods/examplemod042-1.12.2-4.1.0.jar]\n"}},
         O::crashDetected, QStringLiteral("Forge stopped because a mod is installed twice; remove the extra copy from "
                                          "the instance\u2019s mods folder, then press Play in Technic again."),
         at(7), {"$HOME/.technic/modpacks/tekkit-2/mods/examplemod042-1.12.2-4.1.0.jar"}},
        {"a mod for another Minecraft version",
         gameRuns(1, -1, linux),
         {{at(7), File::gameLog,
           cleanUpToMods + "[10:03:54] [Client thread/FATAL] [FML]: The mod examplemod042 does not wish to run in "
                           "Minecraft version 1.12.2. You will have to remove it to play.\n"}},
         O::crashDetected, QStringLiteral("Forge stopped because a mod is made for another Minecraft version; remove "
                                          "it from the instance\u2019s mods folder, then press Play in Technic again."),
         at(7)},
        {"a fatal transition without a crash report waits two seconds for one",
         gameRuns(1, -1, linux),
         {{1, File::gameLog, modStart}, {4, File::gameLog, modFailure}},
         O::crashDetected, modFailed,
         4 + 5, {"Fatal errors were detected during the transition from PREINITIALIZATION to INITIALIZATION"}},
        {"a fatal transition just before the deadline",
         gameRuns(1, -1, linux),
         {{1, File::gameLog, modStart}, {at(179.2), File::gameLog, modFailure}},
         O::crashDetected, modFailed, at(180)},
        {"a fatal transition whose game ends before a crash report follows",
         gameRuns(1, 6, linux),
         {{1, File::gameLog, modStart}, {4, File::gameLog, modFailure}},
         O::crashDetected, modFailed, 6},
        // The launcher cannot fetch the pack; no game ever starts.
        {"the pack's download host cannot be found",
         gameRuns(never, never, linux),
         {{2, File::launcherLog,
           "[B#910] 2026-12-09 10:03:40 Launching modpack tekkit-2 build 1.2.6\n"
           "[B#910] 2026-12-09 10:03:41 java.net.UnknownHostException: mirror.technicpack.net\n"
           "[B#910] 2026-12-09 10:03:41 \tat java.net.AbstractPlainSocketImpl.connect(AbstractPlainSocketImpl.java:184)\n"}},
         O::crashDetected, downloadFailed, 2, {"UnknownHostException: mirror.technicpack.net"}},
        {"the pack's download fails",
         gameRuns(never, never, linux),
         {{1, File::launcherLog, "[B#910] 2026-12-09 10:03:40 Download of https://mirror.technicpack.net/Technic/"},
          {2, File::launcherLog, "modpacks/tekkit-2/tekkit-2-1.2.6.zip Failed!\n"}},
         O::crashDetected, downloadFailed, 2},
        // LWJGL's natives: what is true on the machine that could not load them.
        {"an x86_64 PC without libXxf86vm",
         gameRuns(1, -1, linux),
         {{2, File::gameLog, jvmDies + linkError + nativesPath + ": libXxf86vm.so.1: cannot open shared object "
                                                                 "file: No such file or directory\n"}},
         O::crashDetected, QStringLiteral("Tekkit 2\u2019s LWJGL natives need the system library libXxf86vm.so.1, "
                                          "which the loader could not find; install the package that provides it "
                                          "with your distribution\u2019s package manager, then press Play in "
                                          "Technic again."),
         2},
        {"an x86_64 PC whose LWJGL library itself cannot load",
         gameRuns(1, -1, linux),
         {{2, File::gameLog, jvmDies + linkError + "Can't load library: " + nativesPath + "\n"}},
         O::crashDetected, QStringLiteral("Tekkit 2\u2019s LWJGL library liblwjgl64.so could not be loaded; reinstall "
                                          "Tekkit 2 in Technic so that its natives are unpacked again, then press "
                                          "Play in Technic again."),
         2},
        {"an aarch64 Linux machine",
         gameRuns(1, -1, aarch64),
         {{2, File::gameLog, jvmDies + linkError + nativesPath + ": " + nativesPath + ": cannot open shared object "
                              "file: No such file or directory (Possible cause: can't load AMD 64-bit .so on a "
                              "AARCH64-bit platform)\n"}},
         O::crashDetected, QStringLiteral("Tekkit 2\u2019s LWJGL natives are x86_64 only, so the game needs an x86_64 "
                                          "Java 8; set one as the game\u2019s Java in Technic, then press Play in "
                                          "Technic again."),
         2, {}, QStringLiteral("arm64")},
        {"a Mac keeps its Rosetta advice",
         gameRuns(1, -1, mac),
         {{2, File::gameLog, jvmDies + linkError + "/Users/example/Library/Application Support/technic/modpacks/"
                                                   "tekkit-2/bin/natives/liblwjgl.dylib: dlopen(liblwjgl.dylib, 1): "
                                                   "mach-o file, but is an incompatible architecture\n"}},
         O::crashDetected, QStringLiteral("Tekkit 2\u2019s LWJGL natives are Intel-only."), 2, {},
         QStringLiteral("arm64")},
        // What stays no problem.
        {"Play pressed, the game's process never seen and nothing failing",
         gameRuns(never, never, linux),
         {{1, File::launcherLog, launching}},
         O::javaStarted, QStringLiteral("Java started."), at(180), {"Running java:"}},
        {"the player closes the game before it loaded",
         gameRuns(1, at(20), linux),
         {{2, File::gameLog, cleanUpToMods},
          {at(19.6), File::gameLog,
           "[10:04:04] [Client thread/INFO] [minecraft/Minecraft]: Stopping!\n"
           "[10:04:04] [Client thread/INFO] [minecraft/SoundManager]: SoundSystem shutting down...\n"}},
         O::javaStarted, QStringLiteral("Java started."), at(180), {"Stopping!"}},
        {"the player closes the game, plays again, and this run is killed at 60 s",
         [&] {
             // The first run shows the game from poll 1 until poll 50, the point where the player
             // closes it.
             auto script = gameRuns(1, at(20), linux);
             // Polls 50 to 99 show only Technic, the gap before Play is pressed again.
             script.resize(std::size_t(at(40)), FakeProcessInspector::technicApp());
             // The second run shows the game at polls 100 to 149. The game log is saved anew at
             // poll 100, so the earlier "Stopping!" line is no longer in it.
             script.resize(std::size_t(at(60)), linux);
             // At poll 150, which is at(60), the second game is gone without Forge having loaded,
             // and the case expects endedBeforeForge to be decided at that poll.
             script.push_back(FakeProcessInspector::technicApp());
             return script;
         }(),
         {{2, File::gameLog, cleanUpToMods},
          {at(19.6), File::gameLog, "[10:04:04] [Client thread/INFO] [minecraft/Minecraft]: Stopping!\n"},
          {at(40), File::gameLog, cleanUpToMods, std::nullopt, true}},
         O::crashDetected, endedBeforeForge, at(60)},
        {"a harmless JVM warning before a normal load",
         gameRuns(1, -1, linux),
         {{1, File::launcherLog,
           console("OpenJDK 64-Bit Server VM warning: ignoring option MaxPermSize=256m; support was removed in 8.0\n")},
          {2, File::gameLog, cleanBeforeLoaded}, {at(70), File::gameLog, cleanLoaded}},
         O::forgeLoaded, QStringLiteral("Forge loaded."), at(70)},
        {"a game that loaded and then exits",
         gameRuns(1, at(30), linux),
         {{2, File::gameLog, cleanBeforeLoaded}, {at(30), File::gameLog, cleanLoaded}},
         O::forgeLoaded, QStringLiteral("Forge loaded."), at(30)},
    };
    // A fresh Watch and fixture are built for each case, so no files or scheduled writes carry
    // over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sleeps = 0;
        const LaunchObservation seen = watch(c, sleeps);
        EXPECT_EQ(seen.outcome, c.outcome);
        // The caption is derived from the case's expected outcome and compared with statusLine of
        // the observed outcome, so the status text is checked together with the outcome.
        EXPECT_EQ(statusLine(seen.outcome), caption(c.outcome));
        EXPECT_EQ(firstSentence(seen.message), c.sentence);
        // An exact match: deciding even one poll early or late fails the case.
        EXPECT_EQ(sleeps, c.decidedAfterSleeps);
        for (const char* part : c.excerptHas)
            EXPECT_TRUE(seen.logExcerpt.contains(QString::fromUtf8(part))) << part << "\n" << seen.logExcerpt.toStdString();
        // No excerpt may contain /home/jo, the home folder named in the launcher and natives
        // sample lines. The heap case expects $HOME/.technic/runtimes in the excerpt where the
        // launcher logged the /home/jo path.
        EXPECT_FALSE(seen.logExcerpt.contains(QStringLiteral("/home/jo")));
    }
}
