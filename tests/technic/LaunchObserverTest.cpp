/*
 * Drives LaunchObserver through the Watch helper, which joins a fixture home folder, a fake clock,
 * a fake process inspector, a stop source and an optional fake launcher process. Tests write log
 * files, crash reports and launcher output either before the watch or in hooks. hooks[n] runs at
 * the nth sleep, before the next poll, so the sleep count shows which poll decided. observe takes
 * a timeout in seconds and returns a LaunchObservation with the outcome, its message, the process
 * facts seen and a redacted excerpt of the log text written during the watch.
 */
#include "technic/LaunchObserver.h"

#include "json/DescribedError.h"
#include "technic/LaunchLogClassifier.h"
#include "technic/LaunchWatch.h"
#include "technic/LauncherStartFailure.h"

#include "support/FakeLaunchClock.h"
#include "support/FakeProcessInspector.h"
#include "support/FakeStartedProcess.h"
#include "support/FixtureHome.h"
#include "support/LogFiles.h"
#include "LaunchObserverWatch.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::test::launchObserver;


TEST(LaunchObserver, ForgeLoadedUnderRosettaEndsTheWatch)
{
    // The inspector gives these answers in turn, one per poll. The game Java under translation
    // (x86_64, translated true) is seen at the second poll, when the copied sample log shows Forge
    // loaded.
    Watch watch({FakeProcessInspector::technicApp(), FakeProcessInspector::technicAndGame("x86_64", true)});
    watch.hooks[1] = [&] { watch.home.copySampleGameLog(); };
    const LaunchObservation seen = watch.observe();

    EXPECT_EQ(seen.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(seen.message, LaunchMessages::forgeLoadedTranslated);
    EXPECT_TRUE(seen.openedTechnic);
    EXPECT_TRUE(seen.technicRunning);
    EXPECT_TRUE(seen.javaRunning);
    EXPECT_EQ(seen.javaArchitecture, QStringLiteral("x86_64"));
    EXPECT_EQ(seen.translated, true);
    EXPECT_EQ(watch.clock->sleeps(), 1);
    // The sample names a user's folder: the excerpt never does.
    EXPECT_TRUE(seen.logExcerpt.contains(QStringLiteral("Forge Mod Loader has successfully loaded")));
    // A home folder in the text is replaced by $HOME, not dropped.
    EXPECT_TRUE(seen.logExcerpt.contains(QStringLiteral("$HOME/Library/Application Support/technic")));
    EXPECT_FALSE(seen.logExcerpt.contains(QStringLiteral("/Users/example")));
}

TEST(LaunchObserver, ForgeLoadedWithoutATranslatedGameReadsNative)
{
    // The default inspector reports no game Java, so neither an architecture nor a translation is
    // known.
    Watch watch;
    watch.hooks[2] = [&] { appendFile(watch.latestLog(), forgeLine); };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(seen.message, LaunchMessages::forgeLoadedNative);
    EXPECT_FALSE(seen.javaRunning);
    EXPECT_EQ(seen.javaArchitecture, std::nullopt);
    EXPECT_EQ(seen.translated, std::nullopt);
    EXPECT_EQ(watch.clock->sleeps(), 2);
}

TEST(LaunchObserver, OnlyTextWrittenAfterTheStartCounts)
{
    Watch watch;
    // Everything written before the start is ignored, even a crash report 5 seconds old. With only
    // an undecisive line appended at the first sleep, the 2-second watch ends waiting for the
    // player, and the excerpt holds that line alone.
    writeFile(watch.latestLog(), forgeLine);
    writeFile(watch.gameLog(), forgeLine);
    writeFile(watch.launcherLog(), "Cannot run program: error=86, Bad CPU type in executable\n");
    writeFile(watch.crashReport("crash-old.txt"), "---- Minecraft Crash Report ----\n");
    setModified(watch.crashReport("crash-old.txt"), watch.clock->currentDate().addSecs(-5));
    watch.hooks[1] = [&] { appendFile(watch.latestLog(), "[main/INFO] nothing decisive\n"); };

    const LaunchObservation seen = watch.observe(2);
    EXPECT_EQ(seen.outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
    EXPECT_EQ(seen.message, LaunchMessages::technicOpen);
    EXPECT_EQ(seen.logExcerpt, QStringLiteral("[main/INFO] nothing decisive\n"));
}

TEST(LaunchObserver, CrashReportNewerThanTheStartIsDetectedByItsHeader)
{
    // The sample is far longer than 8000 bytes and its header stands at the top.
    Watch watch;
    watch.hooks[1] = [&] {
        watch.home.copySampleCrashReport();
        // The report is given the watch's current time, so it counts as newer than the start.
        setModified(watch.crashReport(), watch.clock->currentDate());
    };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(seen.message, LaunchMessages::crashReport);
    EXPECT_TRUE(seen.logExcerpt.startsWith(QStringLiteral("---- Minecraft Crash Report ----")));
}

TEST(LaunchObserver, CrashReportFromTheSecondBeforeTheStartCounts)
{
    Watch watch;
    writeFile(watch.crashReport("crash-just-before.txt"), "---- Minecraft Crash Report ----\n");
    // A report 900 ms older than the start still counts and is found at the first poll, with no
    // sleep. One 1100 ms older does not count, so reports from up to a second before the start are
    // accepted.
    setModified(watch.crashReport("crash-just-before.txt"), watch.clock->currentDate().addMSecs(-900));
    EXPECT_EQ(watch.observe().outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(watch.clock->sleeps(), 0);

    Watch older;
    writeFile(older.crashReport("crash-older.txt"), "---- Minecraft Crash Report ----\n");
    setModified(older.crashReport("crash-older.txt"), older.clock->currentDate().addMSecs(-1100));
    EXPECT_EQ(older.observe(1).outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
}

TEST(LaunchObserver, ACrashReportStillBeingWrittenIsReadAgain)
{
    Watch watch;
    // First an empty report, then half its header, then the rest. The header is looked for again
    // at each poll until the fourth poll, after the third sleep, sees it whole.
    watch.hooks[1] = [&] { writeFile(watch.crashReport(), ""); };
    watch.hooks[2] = [&] { appendFile(watch.crashReport(), "---- Minecraft "); };
    watch.hooks[3] = [&] { appendFile(watch.crashReport(), "Crash Report ----\nTime: 12/9/26\n"); };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(watch.clock->sleeps(), 3);
    EXPECT_EQ(seen.logExcerpt, QStringLiteral("---- Minecraft Crash Report ----\nTime: 12/9/26\n"));
}

TEST(LaunchObserver, LauncherLogCrashLinesDecideFirst)
{
    Watch watch;
    watch.home.copySampleLauncherLog();
    watch.hooks[1] = [&] {
        appendFile(watch.gameLog(), forgeLine);
        // Forge's line and the launcher's failure arrive in the same poll. The launcher's crash
        // line wins, and it is matched though written in capitals.
        appendFile(watch.launcherLog(), "[B#910] java.io.IOException: Cannot run program: BAD CPU TYPE in executable\n");
    };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(seen.message, LaunchMessages::rosettaFailure);
    // The excerpt is the launcher's text of this watch only.
    EXPECT_EQ(seen.logExcerpt,
              QStringLiteral("[B#910] java.io.IOException: Cannot run program: BAD CPU TYPE in executable\n"));
}

TEST(LaunchObserver, ANewLauncherLogIsReadFromItsStart)
{
    Watch watch;
    watch.home.copySampleLauncherLog();
    // The old log is dated a minute back, so the file written at the second sleep is the newest.
    // It is read from its first byte, not from the old log's offset.
    setModified(watch.launcherLog(), watch.clock->currentDate().addSecs(-60));
    watch.hooks[2] = [&] {
        // The launcher starts the next day's log with the failure in its first lines.
        writeFile(watch.launcherLog("techniclauncher_2026-12-10.log"),
                  "[B#910] Launching modpack tekkit-2\n[B#910] error=86\n");
    };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(seen.logExcerpt, QStringLiteral("[B#910] Launching modpack tekkit-2\n[B#910] error=86\n"));
}

TEST(LaunchObserver, ARotatedGameLogIsReadFromItsStart)
{
    Watch watch;
    // The old file is long enough that reading the new one from the old offset would cut the marker.
    writeFile(watch.latestLog(), "[old] previous session" + QByteArray(40, '.') + "\n");
    // The replacing file begins with Forge's line, which is only found if reading restarts at the
    // file's beginning.
    watch.hooks[1] = [&] { replaceFile(watch.latestLog(), forgeLine + "[Client thread/INFO] more lines\n"); };
    EXPECT_EQ(watch.observe().outcome, LaunchOutcome::forgeLoaded);
}

TEST(LaunchObserver, LogTextSurvivesSplitCharactersAndInvalidBytes)
{
    Watch watch;
    const QByteArray accented = QStringLiteral("[FML]: Lade Welt \u00e9t\u00e9\n").toUtf8();
    watch.hooks[1] = [&] { appendFile(watch.gameLog(), accented.left(19)); }; // ends inside "é"
    // The 0xFF byte is not valid UTF-8 and comes out as U+FFFD; the text around it is kept.
    watch.hooks[2] = [&] { appendFile(watch.gameLog(), accented.mid(19) + "bad \xFF byte\n" + forgeLine); };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(seen.logExcerpt, QStringLiteral("[FML]: Lade Welt \u00e9t\u00e9\nbad \uFFFD byte\n")
                                   + QString::fromUtf8(forgeLine));
}

TEST(LaunchObserver, RedactsTheExcerpt)
{
    Watch watch;
    watch.hooks[1] = [&] {
        // The line holds a home folder, a password and a server address. The excerpt keeps the
        // line's shape, with markers in their place.
        appendFile(watch.gameLog(), "Loading /Users/alice/Library/x with password=hunter2 from 192.168.1.20:25565\n"
                                        + forgeLine);
    };
    const LaunchObservation seen = watch.observe();
    EXPECT_EQ(seen.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_TRUE(seen.logExcerpt.contains(QStringLiteral("$HOME/Library/x")));
    EXPECT_TRUE(seen.logExcerpt.contains(QStringLiteral("password=[REDACTED_TOKEN]")));
    EXPECT_TRUE(seen.logExcerpt.contains(QStringLiteral("[REDACTED_SERVER]")));
    EXPECT_FALSE(seen.logExcerpt.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(seen.logExcerpt.contains(QStringLiteral("alice")));
}

TEST(LaunchObserver, TimeoutWithTechnicOpen)
{
    Watch watch;
    watch.home.copySampleLauncherLog();
    watch.hooks[1] = [&] { appendFile(watch.launcherLog(), "[B#910] Launching modpack tekkit-2 build 1.2.6\n"); };
    watch.hooks[2] = [&] { appendFile(watch.latestLog(), "[main/INFO] Setting user: Player\n"); };
    // In this 2-second watch, launcher text comes at the first sleep and game text at the second.
    // Neither decides, so the watch ends waiting for the player.
    const LaunchObservation seen = watch.observe(2);
    EXPECT_EQ(seen.outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
    EXPECT_EQ(seen.message, LaunchMessages::technicOpen);
    EXPECT_TRUE(seen.technicRunning);
    // Game text first, then the launcher's; the excerpt is redacted, the player's name too.
    EXPECT_EQ(seen.logExcerpt, QStringLiteral("[main/INFO] Setting user: [REDACTED_USER]\n"
                                              "[B#910] Launching modpack tekkit-2 build 1.2.6\n"));
    // Polls at 0, 0.4, 0.8, 1.2 and 1.6 seconds, each followed by a 0.4-second sleep.
    EXPECT_EQ(watch.clock->sleeps(), 5);
    // Every sleep asks the clock for exactly pollInterval.
    for (const auto length : watch.clock->sleepLengths())
        EXPECT_EQ(length, std::chrono::steady_clock::duration(LaunchObserver::pollInterval));
}

TEST(LaunchObserver, TimeoutWithoutTechnic)
{
    // The inspector answers technicApp once and then nothing, so Technic is not running at the
    // deadline and the 1-second watch ends timedOut.
    Watch watch({FakeProcessInspector::technicApp(), FakeProcessInspector::nothing()});
    const LaunchObservation seen = watch.observe(1);
    EXPECT_EQ(seen.outcome, LaunchOutcome::timedOut);
    EXPECT_EQ(seen.message, LaunchMessages::technicOpen);
    EXPECT_FALSE(seen.technicRunning);
    EXPECT_TRUE(seen.openedTechnic);
}

TEST(LaunchObserver, JavaSeenOnceStillEndsAsJavaStarted)
{
    Watch watch({FakeProcessInspector::technicApp(), FakeProcessInspector::technicAndGame("arm64", false),
                 FakeProcessInspector::nothing()});
    // Java is seen at the second poll only. The outcome still names it, with the architecture and
    // translation from that one sighting.
    const LaunchObservation seen = watch.observe(2);
    EXPECT_EQ(seen.outcome, LaunchOutcome::javaStarted);
    EXPECT_EQ(seen.message, LaunchMessages::javaStarted);
    EXPECT_TRUE(seen.javaRunning);
    EXPECT_FALSE(seen.technicRunning);
    EXPECT_EQ(seen.javaArchitecture, QStringLiteral("arm64"));
    EXPECT_EQ(seen.translated, false);
}

TEST(LaunchObserver, ZeroOrNegativeTimeoutEndsAtOnceAfterOneTechnicTest)
{
    // Both a zero and a negative timeout give one pass of questions and no sleep. The launcher
    // log's earlier text stays out of the empty excerpt.
    for (const double timeout : {0.0, -3.0}) {
        Watch watch;
        watch.home.copySampleLauncherLog();
        const LaunchObservation seen = watch.observe(timeout);
        EXPECT_EQ(seen.outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
        EXPECT_EQ(seen.logExcerpt, QString());
        EXPECT_EQ(watch.clock->sleeps(), 0);
        // The processes present at the start first; then the launcher's Java, and the first yes ends
        // the Technic test.
        EXPECT_EQ(watch.processes->questions(),
                  (std::vector<QString>{QStringLiteral("processes"), QStringLiteral("launcherJava"), QStringLiteral("name:TechnicLauncher"),
                                        QStringLiteral("name:Technic Launcher")}));
    }
}

TEST(LaunchObserver, AsksTheTechnicQuestionsInOrderThenTheGame)
{
    // With an inspector that answers nothing, every Technic question of the first poll is asked,
    // the bundle one last, and then the process list is read for the game.
    Watch watch({FakeProcessInspector::nothing()});
    watch.observe(0.1);
    // The processes present at the start, then each poll's Technic questions and its look for the game.
    const std::vector<QString> expected{
        QStringLiteral("processes"),            QStringLiteral("launcherJava"),
        QStringLiteral("name:TechnicLauncher"), QStringLiteral("name:Technic Launcher"),
        QStringLiteral("bundle:net.technicpack"), QStringLiteral("processes"),
    };
    const auto asked = watch.processes->questions();
    // Only the first six questions are compared; later polls may add more.
    ASSERT_GE(asked.size(), expected.size());
    EXPECT_EQ(std::vector<QString>(asked.begin(), asked.begin() + qsizetype(expected.size())), expected);
}

TEST(LaunchObserver, WithoutAnInstanceOnlyTheLauncherLogAndProcessesCount)
{
    Watch watch;
    watch.hooks[1] = [&] {
        appendFile(watch.gameLog(), forgeLine);
        writeFile(watch.crashReport(), "---- Minecraft Crash Report ----\n");
    };
    // With the second argument false, neither Forge's line in the game log nor a new crash report
    // decides. The watch ends waiting, with an empty excerpt.
    const LaunchObservation seen = watch.observe(2, false, true);
    EXPECT_EQ(seen.outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
    EXPECT_EQ(seen.logExcerpt, QString());

    Watch launcherOnly;
    launcherOnly.home.copySampleLauncherLog();
    launcherOnly.hooks[1] = [&] { appendFile(launcherOnly.launcherLog(), "Unknown error: null\n"); };
    // The launcher log's unknown-error line decides the first call. The second call on the same
    // watch, with the third argument false, ends waiting.
    EXPECT_EQ(launcherOnly.observe(2, false, true).outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(launcherOnly.observe(2, false, false).outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
}

TEST(LaunchObserver, LatestLauncherLogIsTheNewestMatchingName)
{
    Watch watch;
    const auto logs = watch.home.dataRoot() / "logs";
    // A data folder that does not exist gives no log.
    EXPECT_EQ(LaunchWatch::latestLauncherLog(watch.home.root() / "nowhere"), std::nullopt);
    const QDateTime now = watch.clock->currentDate();
    writeFile(logs / "techniclauncher_2026-12-08.log", "a");
    setModified(logs / "techniclauncher_2026-12-08.log", now.addSecs(-100));
    writeFile(logs / "techniclauncher_2026-12-09.log", "b");
    setModified(logs / "techniclauncher_2026-12-09.log", now.addSecs(-50));
    writeFile(logs / "TechnicLauncher_newest.log", "c"); // letter case differs
    writeFile(logs / "techniclauncher_newest.txt", "d"); // other extension
    // Among lower-case names matching techniclauncher_*.log, the one modified last wins: the file
    // 50 seconds old beats the one 100 seconds old. The newer files differ in letter case or
    // extension.
    EXPECT_EQ(LaunchWatch::latestLauncherLog(watch.home.dataRoot()), logs / "techniclauncher_2026-12-09.log");
}

TEST(LaunchObserver, CancelDuringTheSleepEndsTheWatchWithTheCancellation)
{
    Watch watch;
    // A stop at the third sleep ends the watch with CancellationError, and no further sleep is
    // taken.
    watch.hooks[3] = [&] { watch.stop.request_stop(); };
    EXPECT_THROW(watch.observe(), CancellationError);
    EXPECT_EQ(watch.clock->sleeps(), 3);
}

TEST(LaunchObserver, CancelWakesTheRealSleepAtOnce)
{
    FixtureHome home;
    auto processes = std::make_shared<FakeProcessInspector>();
    const LaunchObserver observer(processes, 600);
    std::stop_source stop;
    // The canceller waits until the inspector is first asked, then 100 ms more, so the stop comes
    // while observe sleeps on the real clock. Finishing within 10 seconds shows that the stop ends
    // the sleep.
    std::jthread canceller([&] {
        while (processes->questions().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_THROW(observer.observe(home.instanceRoot(), home.dataRoot(), stop.get_token()), CancellationError);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

TEST(LaunchObserver, ALauncherThatFailsInItsFirstSecondsEndsTheWatchAsAStartupIssue)
{
    const QByteArray corrupt = "Error: Invalid or corrupt jarfile /home/jo/Applications/TechnicLauncher.jar\n";
    const QString corruptMessage = QStringLiteral("Technic did not start: Java exited 1. Error: Invalid or corrupt "
                                                  "jarfile $HOME/Applications/TechnicLauncher.jar");
    // The launcher's exit counts only early on: status 1 at the twelfth sleep still fails the
    // launch, but at the thirteenth the watch runs to its deadline (8 seconds, 20 sleeps of 0.4
    // seconds). Ending by a signal fails the launch too; status 0 never does.
    struct Case {
        const char* name;
        int endsAfterSleep; // 0: before the first poll
        ChildExit exit;
        QByteArray errorOutput;
        double timeout;
        std::optional<QString> failure; // absent: the watch goes on to its deadline
        int sleeps;
    } cases[] = {
        {"status 1 at once", 0, {1, false}, corrupt, 180, corruptMessage, 0},
        {"a signal a second in", 3, {9, true}, {}, 180,
         QStringLiteral("Technic did not start: Java was ended by signal 9."), 3},
        {"status 1 in the last poll of the window", 12, {1, false}, corrupt, 180, corruptMessage, 12},
        // Later ends are left to the watch: the launcher may have handed over.
        {"status 1 after the window", 13, {1, false}, corrupt, 8, std::nullopt, 20},
        // A clean exit is no failure: the launcher may have started a new process of its own.
        {"status 0 at once", 0, {0, false}, "updating\n", 2, std::nullopt, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        // The fake launcher is the started process whose early exit the watch checks; end() sets
        // its exit and its error output.
        watch.launcher = std::make_shared<FakeStartedProcess>();
        if (c.endsAfterSleep == 0)
            watch.launcher->end(c.exit, c.errorOutput);
        else
            watch.hooks[c.endsAfterSleep] = [&] { watch.launcher->end(c.exit, c.errorOutput); };
        const LaunchObservation seen = watch.observe(c.timeout);
        EXPECT_EQ(watch.clock->sleeps(), c.sleeps);
        if (c.failure) {
            EXPECT_EQ(seen.outcome, LaunchOutcome::crashDetected);
            EXPECT_EQ(seen.message, *c.failure);
            // The excerpt is made from the error output by LauncherStartFailure::excerpt, while
            // the message shows the home folder as $HOME.
            EXPECT_EQ(seen.logExcerpt, LauncherStartFailure::excerpt(c.errorOutput));
            EXPECT_TRUE(seen.openedTechnic);
            EXPECT_TRUE(seen.technicRunning); // as the process table answered
            EXPECT_FALSE(seen.javaRunning);
        } else {
            EXPECT_EQ(seen.outcome, LaunchOutcome::openedTechnicWaitingForPlayer);
            EXPECT_EQ(seen.message, LaunchMessages::technicOpen);
        }
    }
}
