/*
 * Runs OfficialTechnicLaunchProvider end to end against a fixture home, a FakeProcessInspector
 * that moves through a list of scripted answers, a recording opener and a fake clock. Launch wires
 * these together. Each clock sleep moves the script one step and then runs the hook keyed by that
 * sleep's number, so a test can write files or cancel at a set point of the watch. expectContract
 * checks the things every result must hold: matching identities, events equal to the live ones,
 * unique ids, dates in order, valid messages, and one terminal event that matches the state. The
 * tests cover the missing app, a launcher already running, opening it, timeouts, crash reports, a
 * started game, opener failures, cancellation, mismatched packs, removal of a Java link, a wall
 * clock set back, and a real jar started through a fake Java.
 */
#include "technic/OfficialTechnicLaunchProvider.h"

#include "json/DescribedError.h"
#include "model/LaunchContractLimits.h"
#include "model/LaunchProviderError.h"
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "technic/LaunchLogClassifier.h"
#include "technic/OpenCommandOpener.h"
#include "technic/TechnicJavaSafety.h"

#include "support/FakeJava.h"
#include "support/FakeLaunchClock.h"
#include "support/FakeProcessInspector.h"
#include "support/FaultyFileOperations.h"
#include "support/FixtureHome.h"
#include "support/LogFiles.h"
#include "support/PlatformFakes.h"
#include "support/RecordingOpener.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace orvane;
using namespace orvane::test;
using Kind = LaunchEventKind;
using Answers = FakeProcessInspector::Answers;

namespace {

// Appended to latest.log to make the watch end as gameLoaded with the translated Forge message.
const QByteArray forgeLine = "[Client thread/INFO] [FML]: Forge Mod Loader has successfully loaded 181 mods\n";

// Keeps only the kind of each event, so expected sequences can be written as lists of kinds.
std::vector<Kind> kinds(const std::vector<LaunchEvent>& events)
{
    std::vector<Kind> result;
    for (const auto& event : events)
        result.push_back(event.kind);
    return result;
}

// One launch through the provider, against a fixture home, a scripted process table, a recording
// opener and a clock that never waits; hooks run after the given poll's sleep.
struct Launch {
    // The default script is a single answer set in which nothing runs; the request gets a fresh
    // operation id and the fixture's paths.
    explicit Launch(std::vector<Answers> script = {FakeProcessInspector::nothing()},
                    FixtureHome::Options options = FixtureHome::Options())
        : home(std::move(options)),
          processes(std::make_shared<FakeProcessInspector>(std::move(script))),
          clock(std::make_shared<FakeLaunchClock>()),
          opener(std::make_shared<RecordingOpener>()),
          request{QUuid::createUuid(), PackDescriptor::tekkit2, home.launcherPath(), home.dataRoot(),
                  home.instanceRoot()}
    {
        // The script moves on before the hook runs, so a file the hook writes is seen by the poll
        // that uses the new answers.
        clock->onSleep = [this](int number) {
            processes->nextPoll();
            if (const auto hook = hooks.find(number); hook != hooks.end())
                hook->second();
        };
        // Once opened, the launcher shows up in the next answers.
        opener->onOpen = [this](const std::filesystem::path&) { processes->nextPoll(); };
    }

    // A new provider is built on each call from the current files, so a test can swap in faulty
    // file operations before calling; every event is also copied into handled.
    LaunchResult launch(double timeout = 180)
    {
        OfficialTechnicLaunchProvider provider(opener, processes, timeout, clock, files);
        return provider.launch(
            request, [this](const LaunchEvent& event) { handled.push_back(event); }, stop.get_token());
    }

    FixtureHome home;
    std::shared_ptr<FakeProcessInspector> processes;
    std::shared_ptr<FakeLaunchClock> clock;
    std::shared_ptr<RecordingOpener> opener;
    PackLaunchRequest request;
    std::shared_ptr<FileOperations> files = FileOperations::system();
    std::stop_source stop;
    std::vector<LaunchEvent> handled;
    // Keyed by the number the clock passes to onSleep; sleeps without an entry run no hook.
    std::map<int, std::function<void()>> hooks;
};

// A message must be non-empty, fit in maxBytes as UTF-8, and hold no C0 control or DEL. Example:
// "a\nb" fails on the newline (0x0A), which is why multi-line JVM output is expected joined on one
// line.
bool isContractMessage(const QString& message, qsizetype maxBytes)
{
    if (message.isEmpty() || message.toUtf8().size() > maxBytes)
        return false;
    for (const char32_t scalar : message.toUcs4())
        if (scalar < 0x20 || scalar == 0x7F)
            return false;
    return true;
}

// What the session will demand of the result: identities, live events equal to the result's,
// unique ids, dates in order within the launch, valid messages and a matching terminal event.
void expectContract(const LaunchResult& result, const Launch& launch)
{
    EXPECT_EQ(result.operationID, launch.request.operationID);
    EXPECT_EQ(result.pack, launch.request.pack);
    EXPECT_EQ(result.providerID, LaunchProviderID::officialTechnic);
    EXPECT_EQ(result.mode, LaunchMode::companionHandoff);
    EXPECT_LE(result.startedAt, result.finishedAt);
    EXPECT_TRUE(isContractMessage(result.message, LaunchContractLimits::maximumResultMessageBytes));
    EXPECT_EQ(result.events, launch.handled);
    ASSERT_FALSE(result.events.empty());
    // Set insertion fails for a repeated id, which catches duplicate event ids.
    std::set<QUuid> ids;
    // Starting from startedAt also requires the first event not to come before the launch began.
    QDateTime previous = result.startedAt;
    for (const auto& event : result.events) {
        EXPECT_EQ(event.operationID, launch.request.operationID);
        EXPECT_EQ(event.providerID, LaunchProviderID::officialTechnic);
        EXPECT_EQ(event.packID, launch.request.pack.id);
        EXPECT_TRUE(isContractMessage(event.message, LaunchContractLimits::maximumEventMessageBytes));
        EXPECT_TRUE(ids.insert(event.id).second);
        EXPECT_LE(previous, event.occurredAt);
        EXPECT_LE(event.occurredAt, result.finishedAt);
        previous = event.occurredAt;
    }
    // Only the last event may be terminal.
    for (std::size_t i = 0; i + 1 < result.events.size(); ++i)
        EXPECT_FALSE(isTerminal(result.events[i].kind));
    EXPECT_TRUE(terminalKindMatches(result.events.back().kind, result.state));
}

} // namespace

TEST(OfficialTechnicLaunchProvider, WithoutTheTechnicAppReportsAFailedResult)
{
    Launch launch;
    // Without the app path, the launch has to fail right after preparing.
    launch.request.providerApplication.reset();
    const LaunchResult result = launch.launch();
    const QString missing = OrvaneError::technicAppMissing().description();

    EXPECT_EQ(kinds(result.events), (std::vector{Kind::preparing, Kind::failed}));
    EXPECT_EQ(result.events[0].message, OfficialTechnicLaunchProvider::preparingMessage);
    EXPECT_EQ(result.events[1].message, missing);
    EXPECT_EQ(result.state, LaunchResultState::failed);
    EXPECT_EQ(result.message, missing);
    // Nothing was seen, so only the outcome and message are filled in.
    EXPECT_EQ(result.legacyObservation, (LaunchObservation{false, false, false, std::nullopt, std::nullopt, QString(),
                                                           LaunchOutcome::technicMissing, missing}));
    EXPECT_TRUE(launch.opener->opened().empty());
    // The process table is never queried when there is no app to watch for.
    EXPECT_TRUE(launch.processes->questions().empty());
    expectContract(result, launch);
}

TEST(OfficialTechnicLaunchProvider, TechnicAlreadyRunningIsNotOpenedAgain)
{
    // The first poll already sees Technic, so no openingProvider event is expected; the second
    // poll also shows a game.
    Launch launch({FakeProcessInspector::technicApp(), FakeProcessInspector::technicAndGame("x86_64", true)});
    // Written after the second sleep, so the following poll reads the Forge line.
    launch.hooks[2] = [&] { appendFile(launch.home.instanceRoot() / "logs" / "latest.log", forgeLine); };
    const LaunchResult result = launch.launch();

    EXPECT_TRUE(launch.opener->opened().empty());
    EXPECT_EQ(kinds(result.events),
              (std::vector{Kind::preparing, Kind::waitingForPlayer, Kind::gameLoaded, Kind::completed}));
    EXPECT_EQ(result.events[1].message, OfficialTechnicLaunchProvider::readyMessage);
    EXPECT_EQ(result.events[2].message, LaunchMessages::forgeLoadedTranslated);
    EXPECT_EQ(result.events[3].message, OfficialTechnicLaunchProvider::completedMessage);
    EXPECT_EQ(result.state, LaunchResultState::gameLoaded);
    EXPECT_EQ(result.message, LaunchMessages::forgeLoadedTranslated);
    ASSERT_TRUE(result.legacyObservation);
    EXPECT_EQ(result.legacyObservation->javaArchitecture, QStringLiteral("x86_64"));
    // The provider asks in the launcher adapter's order: the bundle first.
    EXPECT_EQ(launch.processes->questions().front(), QStringLiteral("bundle:net.technicpack"));
    expectContract(result, launch);
}

TEST(OfficialTechnicLaunchProvider, OpensTechnicAndHandsOver)
{
    Launch launch({FakeProcessInspector::nothing(), FakeProcessInspector::technicApp()});
    // The launcher appears on the first poll after opening; with a timeout of 2 the watch ends in
    // a hand-off, not a timeout.
    const LaunchResult result = launch.launch(2);

    EXPECT_EQ(launch.opener->opened(), std::vector{launch.home.launcherPath()});
    EXPECT_EQ(kinds(result.events), (std::vector{Kind::preparing, Kind::openingProvider, Kind::waitingForPlayer,
                                                 Kind::waitingForPlayer, Kind::completed}));
    EXPECT_EQ(result.events[1].message, OfficialTechnicLaunchProvider::openingMessage);
    EXPECT_EQ(result.events[3].message, LaunchMessages::technicOpen);
    EXPECT_EQ(result.state, LaunchResultState::handoffReady);
    EXPECT_EQ(result.message, LaunchMessages::technicOpen);
    expectContract(result, launch);
}

TEST(OfficialTechnicLaunchProvider, OutcomesMapToEventsAndStates)
{
    {
        Launch timedOut({FakeProcessInspector::nothing()});
        // With no step at opening, the script stays at nothing, so the launcher never shows up.
        timedOut.opener->onOpen = nullptr;
        const LaunchResult result = timedOut.launch(1);
        EXPECT_EQ(kinds(result.events),
                  (std::vector{Kind::preparing, Kind::openingProvider, Kind::waitingForPlayer, Kind::timedOut}));
        EXPECT_EQ(result.state, LaunchResultState::timedOut);
        expectContract(result, timedOut);
    }
    {
        Launch crashed({FakeProcessInspector::technicApp()});
        // A crash report that appears after the first sleep ends the launch as failed.
        crashed.hooks[1] = [&] {
            writeFile(crashed.home.instanceRoot() / "crash-reports" / "crash-new.txt",
                      "---- Minecraft Crash Report ----\n");
        };
        const LaunchResult result = crashed.launch();
        EXPECT_EQ(kinds(result.events), (std::vector{Kind::preparing, Kind::waitingForPlayer, Kind::failed}));
        EXPECT_EQ(result.events.back().message, LaunchMessages::crashReport);
        EXPECT_EQ(result.state, LaunchResultState::failed);
        expectContract(result, crashed);
    }
    {
        // A game started after the watch began (one already running never counts).
        Launch started({FakeProcessInspector::technicApp(), FakeProcessInspector::technicAndGame("arm64", false)});
        // The game appears only on the second poll, so it counts as started during the watch.
        const LaunchResult result = started.launch(1);
        EXPECT_EQ(kinds(result.events),
                  (std::vector{Kind::preparing, Kind::waitingForPlayer, Kind::gameDetected, Kind::completed}));
        EXPECT_EQ(result.events[2].message, LaunchMessages::javaStarted);
        EXPECT_EQ(result.state, LaunchResultState::gameStarted);
        expectContract(result, started);
    }
}

TEST(OfficialTechnicLaunchProvider, AnOpenerThatThrowsEndsTheLaunchWithItsError)
{
    Launch launch;
    const OrvaneError failure = OrvaneError::launchObservationFailed(QStringLiteral("open exited 1 for /x.app"));
    // Thrown from inside the provider's call to the opener.
    launch.opener->onOpen = [&](const std::filesystem::path&) { throw failure; };
    try {
        launch.launch();
        FAIL() << "the launch should have failed";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, failure);
    }
    // The error ends the launch without any terminal event.
    EXPECT_EQ(kinds(launch.handled), (std::vector{Kind::preparing, Kind::openingProvider}));
}

TEST(OfficialTechnicLaunchProvider, CancelDuringTheSleepReportsCancelledAndThrows)
{
    Launch launch({FakeProcessInspector::technicApp()});
    // Stop is requested after the second sleep, so a cancelled event is emitted before
    // CancellationError is thrown.
    launch.hooks[2] = [&] { launch.stop.request_stop(); };
    EXPECT_THROW(launch.launch(), CancellationError);
    EXPECT_EQ(kinds(launch.handled),
              (std::vector{Kind::preparing, Kind::waitingForPlayer, Kind::cancelled}));
    EXPECT_EQ(launch.handled.back().message, OfficialTechnicLaunchProvider::cancelledMessage);
}

TEST(OfficialTechnicLaunchProvider, RefusesAnotherProviderOrModeBeforeAnyEvent)
{
    Launch otherProvider;
    // The mismatch is raised before the preparing event.
    otherProvider.request.pack.providerID = LaunchProviderID::orvaneDirect;
    try {
        otherProvider.launch();
        FAIL() << "a pack of another provider must be refused";
    } catch (const LaunchProviderError& error) {
        EXPECT_EQ(error, LaunchProviderError::providerMismatch(LaunchProviderID::orvaneDirect,
                                                               LaunchProviderID::officialTechnic,
                                                               LaunchMode::companionHandoff,
                                                               LaunchMode::companionHandoff));
    }
    EXPECT_TRUE(otherProvider.handled.empty());

    Launch direct;
    direct.request.pack.launchMode = LaunchMode::direct;
    try {
        direct.launch();
        FAIL() << "a direct pack must be refused";
    } catch (const LaunchProviderError& error) {
        // As in the first case, the pack's provider and mode are shown as expected, and the
        // provider's own as received.
        EXPECT_EQ(error.description(), QStringLiteral("Launch provider mismatch: expected "
                                                      "official-technic/direct, received "
                                                      "official-technic/companionHandoff."));
    }
    EXPECT_TRUE(direct.handled.empty());
    EXPECT_TRUE(direct.opener->opened().empty());
    // The refusal comes before any opening or process query.
    EXPECT_TRUE(direct.processes->questions().empty());
}

TEST(OfficialTechnicLaunchProvider, CancelledBeforeTheStartEmitsNothing)
{
    Launch launch;
    // With stop already requested, the launch throws before emitting anything.
    launch.stop.request_stop();
    EXPECT_THROW(launch.launch(), CancellationError);
    EXPECT_TRUE(launch.handled.empty());
}

TEST(OfficialTechnicLaunchProvider, RemovesALauncherJavaLinkIntoAUserJdkOnlyWithADataRoot)
{
    FixtureHome::Options linked;
    // The fixture makes the launcher's Java bundle path a link into a user JDK.
    linked.jreLegacyLinkIntoUserJDK = true;
    const auto isLink = [](const std::filesystem::path& path) {
        return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
    };

    Launch withData({FakeProcessInspector::technicApp()}, linked);
    // Even with a timeout of 0 the link is removed, because that happens while preparing.
    withData.launch(0);
    EXPECT_FALSE(isLink(TechnicJavaSafety::jreBundlePath(withData.home.dataRoot())));

    // Without a data root the link stays and the launcher log is not read either.
    Launch withoutData({FakeProcessInspector::technicApp()}, linked);
    withoutData.request.providerDataRoot.reset();
    withoutData.home.copySampleLauncherLog();
    withoutData.hooks[1] = [&] {
        // Written after the first sleep; the result stays handoffReady, as expected when the
        // launcher log is not read.
        appendFile(withoutData.home.dataRoot() / "logs" / "techniclauncher_2026-12-09.log", "error=86\n");
    };
    const LaunchResult result = withoutData.launch(2);
    EXPECT_TRUE(isLink(TechnicJavaSafety::jreBundlePath(withoutData.home.dataRoot())));
    EXPECT_EQ(result.state, LaunchResultState::handoffReady);
}

TEST(OfficialTechnicLaunchProvider, AFailedLinkRemovalEndsTheLaunchAfterPreparing)
{
    FixtureHome::Options linked;
    linked.jreLegacyLinkIntoUserJDK = true;
    Launch launch({FakeProcessInspector::nothing()}, linked);
    auto faulty = std::make_shared<FaultyFileOperations>();
    // Failing the first removal makes the link removal throw.
    faulty->failOn(FaultyFileOperations::Op::removeFile, 1);
    launch.files = faulty;
    EXPECT_THROW(launch.launch(), std::system_error);
    // The file error escapes after preparing, with no terminal event and nothing opened.
    EXPECT_EQ(kinds(launch.handled), std::vector{Kind::preparing});
    EXPECT_TRUE(launch.opener->opened().empty());
}

TEST(OfficialTechnicLaunchProvider, EventDatesStayInOrderWhenTheWallClockIsSetBack)
{
    Launch launch({FakeProcessInspector::technicApp()});
    // The fake clock goes back an hour after the first sleep, and expectContract still requires
    // event dates that never decrease.
    launch.hooks[1] = [&] { launch.clock->setDate(launch.clock->currentDate().addSecs(-3600)); };
    launch.hooks[2] = [&] { appendFile(launch.home.instanceRoot() / "logs" / "latest.log", forgeLine); };
    const LaunchResult result = launch.launch();
    EXPECT_EQ(result.state, LaunchResultState::gameLoaded);
    expectContract(result, launch);
}

TEST(OfficialTechnicLaunchProvider, ALauncherJarThatFailsToStartEndsTheLaunchAsFailedWithItsLastErrorLine)
{
    // Prefix expected on every failure message in the table below.
    const QString lead = QStringLiteral("Technic did not start: Java exited 1. ");
    struct Case {
        const char* name;
        ProcessEnvironment environment; // for the fake Java
        bool corruptJar;
        std::optional<QString> message; // absent: the watch goes on
    } cases[] = {
        {"a JAR that is no zip", {{"FAKE_JAVA_CHECK_JAR", "1"}}, true,
         lead + "Error: Invalid or corrupt jarfile "},
        {"a Java that exits 1 at once",
         {{"FAKE_JAVA_STDERR", "Error occurred during initialization of VM\nToo small initial heap\n"},
          {"FAKE_JAVA_EXIT", "1"}},
         false, lead + QStringLiteral("Error occurred during initialization of VM \u00B7 Too small initial heap")},
        // The launcher may hand over to a process of its own: Technic shows up and the watch goes on.
        {"a Java that exits 0 at once", {{"FAKE_JAVA_CHECK_JAR", "1"}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHome::Options options;
        options.launcher = FixtureHome::Launcher::jar;
        // Technic shows up only on the third poll, after the real launcher process has ended.
        Launch launch({FakeProcessInspector::nothing(), FakeProcessInspector::nothing(),
                       FakeProcessInspector::technicApp()},
                      options);
        if (c.corruptJar)
            writeFile(launch.home.launcherPath(), "this is not a zip");
        // The fake Java stands in as the JDK's own bin/java: it is of this host's architecture.
        const auto jdk = launch.home.root() / "jdk8";
        // A fixture JDK with a release version file, whose bin/java is then replaced by the fake
        // Java.
        FixtureHome::writeJdk(jdk, FixtureHome::JavaBinary::elfX86_64, QByteArray("JAVA_VERSION=\"1.8.0_402\""));
        std::filesystem::copy_file(fakeJavaPath(), jdk / "bin" / "java",
                                   std::filesystem::copy_options::overwrite_existing);
        ProcessEnvironment environment = c.environment;
        // The environment given to the opener points JAVA_HOME at the fixture JDK.
        environment[QStringLiteral("JAVA_HOME")] = pathText(jdk);
        const auto opener = std::make_shared<OpenCommandOpener>(environment, launch.home.home(),
                                                                std::make_shared<RecordingOpenTool>());
        // The first sleep lasts until the real launcher has ended, so the next poll sees it.
        launch.hooks[1] = [&] {
            // Waits up to ten seconds for the started process to have an exit status; an ASSERT
            // inside the lambda leaves only the lambda.
            ASSERT_TRUE(waitUntil(std::chrono::seconds(10), [&] {
                const auto started = opener->startedProcess();
                return started && started->exitStatus().has_value();
            }));
        };

        // Built directly so that OpenCommandOpener starts a real process, instead of
        // Launch::launch's recording opener.
        OfficialTechnicLaunchProvider provider(opener, launch.processes, 2, launch.clock, launch.files);
        const LaunchResult result = provider.launch(
            launch.request, [&](const LaunchEvent& event) { launch.handled.push_back(event); },
            launch.stop.get_token());

        expectContract(result, launch);
        if (c.message) {
            EXPECT_EQ(kinds(result.events),
                      (std::vector{Kind::preparing, Kind::openingProvider, Kind::waitingForPlayer, Kind::failed}));
            // Seen at the first poll after the end, or at once when Java ended before the watch first looked.
            EXPECT_LE(launch.clock->sleeps(), 1);
            EXPECT_EQ(result.state, LaunchResultState::failed);
            // Only a prefix is checked, because the rest of the message depends on the run.
            EXPECT_TRUE(result.message.startsWith(*c.message)) << result.message.toStdString();
            EXPECT_EQ(result.events.back().message, result.message);
            ASSERT_TRUE(result.legacyObservation);
            EXPECT_EQ(result.legacyObservation->outcome, LaunchOutcome::crashDetected);
            EXPECT_FALSE(result.legacyObservation->logExcerpt.isEmpty());
        } else {
            // When Java exits 0, the watch runs its full length: five sleeps with a timeout of 2.
            EXPECT_EQ(launch.clock->sleeps(), 5);
            EXPECT_EQ(result.state, LaunchResultState::handoffReady);
            EXPECT_EQ(result.events.back().kind, Kind::completed);
        }
        // In every case the process the opener started has to be gone by the end of the launch.
        EXPECT_TRUE(processGone(opener->startedProcess()->pid()));
    }
}
