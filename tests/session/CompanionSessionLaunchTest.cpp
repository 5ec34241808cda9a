/*
 * Tests of CompanionSession's pack launch, each built on a LaunchRig whose provider is either a
 * ScriptedProvider or, when given nullptr, the official Technic provider. Events reach the caller
 * through an EventSink handler, and the result, the last observation and a receipt on disk are
 * checked afterwards. A launch that must be interrupted runs on its own thread. The test first
 * waits on the provider's `watching` signal, then selects, cancels or launches again while the
 * script blocks. Finally it sets `release` or stops a token so the script can end. Cancelled and
 * stale launches must leave nothing stored and the session idle.
 */
#include "session/CompanionSession.h"

#include "platform/LinuxProcessTable.h"
#include "records/LaunchReceiptStore.h"
#include "technic/OfficialTechnicLaunchProvider.h"
#include "technic/ProcessEnumerator.h"

#include "session/LaunchChecks.h"
#include "session/LaunchRig.h"
#include "support/ExecutableSamples.h"
#include "support/FakeStartedProcess.h"
#include "support/LogFiles.h"
#include "support/ProcFixture.h"
#include "support/TempDir.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <thread>

using namespace orvane;
using namespace orvane::test;
using Kind = LaunchEventKind;
using State = LaunchResultState;

namespace {

// Returns the permission bits, including setuid, setgid and sticky, so a comparison with 0700
// checks the exact mode. lstat does not follow a symlink. If the call fails, the expectation
// records it and the zeroed struct gives 0.
mode_t permissions(const std::filesystem::path& path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A launch on its own thread, as the application runs one on its pool while other calls arrive.
std::future<LaunchResult> launchInBackground(CompanionSession& session, EventSink& sink,
                                             std::stop_token callerStop = {})
{
    // std::launch::async forces a new thread. The future's destructor waits for it, so the session
    // and sink, captured by reference, must outlive the future. The token is copied into the
    // lambda.
    return std::async(std::launch::async, [&session, &sink, callerStop] {
        return session.launchSelectedPack(sink.handler(), callerStop);
    });
}

// The exact error texts the session raises, compared through errorText.
const QString inProgress = QStringLiteral("A pack launch is already in progress.");
const QString stale =
    QStringLiteral("Launch finished after the selected pack or instance changed; its result was discarded.");
const QString cancelled = QStringLiteral("The operation was cancelled.");

} // namespace

TEST(CompanionSessionLaunch, DeliversEveryEventInOrderStoresTheResultAndWritesAPrivateReceipt)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    // Set before the launch, so the script's wait for release returns at once and the launch
    // completes on the test thread.
    provider->release.set();
    LaunchRig rig(provider);
    EventSink sink;

    const LaunchResult result = rig.session->launchSelectedPack(sink.handler());

    EXPECT_EQ(kinds(sink.events()), (std::vector{Kind::preparing, Kind::waitingForPlayer, Kind::completed}));
    // The handler received exactly the events that the result lists, in the same order.
    EXPECT_EQ(sink.events(), result.events);
    EXPECT_EQ(result.state, State::gameLoaded);
    EXPECT_EQ(rig.session->lastLaunchResult(), result);
    EXPECT_EQ(rig.session->lastLaunch(), result.legacyObservation);

    // The request names the inspected install and a fresh operation.
    const PackLaunchRequest request = provider->requests().at(0);
    // Each launch gets its own operation ID, and the provider must see the one that the result
    // carries.
    EXPECT_EQ(request.operationID, result.operationID);
    EXPECT_EQ(request.pack, PackDescriptor::tekkit2);
    EXPECT_EQ(request.providerApplication, rig.home.launcherPath());
    EXPECT_EQ(request.providerDataRoot, rig.home.dataRoot());
    EXPECT_EQ(request.instanceRoot, rig.home.instanceRoot());

    const auto receiptFile = rig.session->lastLaunchReceipt();
    ASSERT_TRUE(receiptFile);
    const auto folder = rig.paths().diagnostics / "launch-receipts";
    EXPECT_EQ(receiptFile->parent_path(), folder);
    // Owner-only access: 0700 on the receipts folder and 0600 on each receipt file.
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(*receiptFile), 0600u);
    // A separate store reads the folder back, so the checks see what was written to disk, not what
    // the session holds in memory.
    const auto stored = LaunchReceiptStore(folder).latest();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->receipt.instanceIdentity, QStringLiteral("tekkit-2@1.2.6"));
    EXPECT_EQ(stored->receipt.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(stored->receipt.appVersion, QStringLiteral("1.4.0"));
    EXPECT_EQ(stored->receipt.rosettaInstalled, true);
    // The rig's clock reads a minute after the scripted start.
    EXPECT_EQ(stored->receipt.elapsedObservationMilliseconds, 60000);

    // Idle again: the next launch is accepted.
    EXPECT_NO_THROW(rig.session->launchSelectedPack({}));
    // Two provider calls show that the second launch got past the in-progress check.
    EXPECT_EQ(provider->calls, 2);
}

TEST(CompanionSessionLaunch, ASelectionChangeDuringTheWatchIsServedAtOnceAndMakesTheResultStale)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    LaunchRig rig(provider);
    EventSink sink;
    auto launch = launchInBackground(*rig.session, sink);
    // Blocks until the script reaches its watch; ASSERT ends the test if that never happens.
    ASSERT_TRUE(provider->watching.wait());

    // Served while the watch runs: the lock is not held by the launch.
    rig.session->setLabInstance(rig.home.instanceRoot());
    // The generation starts at 0, and one selection change makes it 1, which no longer matches the
    // running launch.
    EXPECT_EQ(rig.session->stateGeneration(), 1u);
    // Releasing the watch lets the launch finish, and its result then meets the changed
    // generation.
    provider->release.set();

    // get() rethrows the error that the session raised on the launch's thread.
    EXPECT_EQ(errorText([&] { launch.get(); }), stale);
    expectNothingStored(*rig.session);

    // A new launch is accepted and stored.
    const LaunchResult next = rig.session->launchSelectedPack({});
    EXPECT_EQ(rig.session->lastLaunchResult(), next);
}

TEST(CompanionSessionLaunch, ASecondLaunchDuringTheFirstIsRefusedAndTheFirstCompletes)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    LaunchRig rig(provider);
    EventSink sink;
    auto first = launchInBackground(*rig.session, sink);
    ASSERT_TRUE(provider->watching.wait());

    EventSink secondSink;
    // Refused on the test thread before the provider is called: the call count stays 1 and the
    // second handler gets no events.
    EXPECT_EQ(errorText([&] { rig.session->launchSelectedPack(secondSink.handler()); }), inProgress);
    EXPECT_TRUE(secondSink.events().empty());
    EXPECT_EQ(provider->calls, 1);

    provider->release.set();
    const LaunchResult result = first.get();
    EXPECT_EQ(rig.session->lastLaunchResult(), result);
    EXPECT_EQ(sink.events(), result.events);
}

TEST(CompanionSessionLaunch, CancelStopsTheWatchAtOnceStoresNothingAndDropsLaterEvents)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    // After the stop the provider still reports one event, then gives up.
    provider->script = [&provider](ScriptedPlay& play, std::stop_token stop) {
        play.report(Kind::preparing);
        provider->watching.set();
        // The wait returns false once the stop is requested, so the script reports one more event
        // and throws.
        if (!provider->release.wait(stop)) {
            play.report(Kind::cancelled);
            throw CancellationError();
        }
        play.report(Kind::completed);
        return play.result(State::handoffReady);
    };
    LaunchRig rig(provider);
    // With no launch active, there is nothing to cancel and the answer is false.
    EXPECT_FALSE(rig.session->cancelActiveLaunch());

    EventSink sink;
    auto launch = launchInBackground(*rig.session, sink);
    ASSERT_TRUE(provider->watching.wait());
    EXPECT_TRUE(rig.session->cancelActiveLaunch());
    // The one-second bound shows that the cancel ends the watch itself rather than waiting for a
    // release that never comes.
    ASSERT_EQ(launch.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_EQ(errorText([&] { launch.get(); }), cancelled);

    // The cancelled event reported after the stop is dropped, so only preparing reaches the
    // handler.
    EXPECT_EQ(kinds(sink.events()), std::vector{Kind::preparing});
    expectNothingStored(*rig.session);
    // One token is kept for the launch that cancelActiveLaunch stopped.
    EXPECT_EQ(rig.session->cancelledLaunchCount(), 1u);
    expectIdle(*rig.session);
}

TEST(CompanionSessionLaunch, AProviderThatReportsFromItsStopCallbackIsCancelledWithoutADeadlock)
{
    // Where the stop is requested from: the test's own thread, or the caller's handler on the provider's
    // thread (which then holds the session's delivery of the event it is handling).
    enum class From { cancelOnAnotherThread, cancelInTheHandler, callerTokenInTheHandler };
    struct Case {
        const char* name;
        From from;
        // The number of tokens the session keeps afterwards: a stop through the caller's token
        // bypasses cancelActiveLaunch, so that case expects 0.
        std::size_t cancelledTokens;
    };
    const Case cases[] = {
        {"cancelActiveLaunch on another thread", From::cancelOnAnotherThread, 1},
        {"cancelActiveLaunch in the handler", From::cancelInTheHandler, 1},
        {"the caller's token in the handler", From::callerTokenInTheHandler, 0},
    };
    // A hang is the fault looked for: give up at once instead of leaving the test blocked for ever.
    const auto within = [](auto& future, std::chrono::milliseconds bound) {
        if (future.wait_for(bound) == std::future_status::ready)
            return true;
        ADD_FAILURE() << "no answer within " << bound.count() << " ms";
        std::_Exit(1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto provider = std::make_shared<ScriptedProvider>();
        provider->script = [&provider](ScriptedPlay& play, std::stop_token stop) -> LaunchResult {
            // The callback runs on the thread that requests the stop: the cancelling thread, or
            // the handler while the session is still delivering preparing. This makes report()
            // re-enter the session.
            const std::stop_callback reportCancel(stop, [&play] { play.report(Kind::cancelled); });
            play.report(Kind::preparing);
            provider->watching.set();
            // The wait's answer is ignored, and the script throws whether or not the stop came.
            provider->release.wait(stop);
            throw CancellationError();
        };
        LaunchRig rig(provider);
        EventSink sink;
        std::stop_source caller;
        std::atomic<bool> handlerAnswer = false;
        const LaunchEventHandler record = sink.handler();
        // Stops only on preparing, which arrives while the session is delivering the event.
        const LaunchEventHandler handler = [&](const LaunchEvent& event) {
            record(event);
            if (event.kind != Kind::preparing)
                return;
            if (c.from == From::cancelInTheHandler)
                handlerAnswer = rig.session->cancelActiveLaunch();
            else if (c.from == From::callerTokenInTheHandler)
                caller.request_stop();
        };
        auto launch = std::async(std::launch::async, [&] {
            return rig.session->launchSelectedPack(handler, caller.get_token());
        });
        if (c.from == From::cancelOnAnotherThread) {
            ASSERT_TRUE(provider->watching.wait());
            // The cancel runs on a third thread, so a cancel that blocks on the launch is caught
            // by the bound instead of hanging the test thread.
            auto cancel = std::async(std::launch::async, [&] { return rig.session->cancelActiveLaunch(); });
            within(cancel, std::chrono::seconds(1));
            EXPECT_TRUE(cancel.get());
        }
        // A longer bound for the launch, which must unwind through the stop callback and the
        // thrown CancellationError.
        within(launch, std::chrono::seconds(10));
        EXPECT_EQ(errorText([&] { launch.get(); }), cancelled);
        if (c.from == From::cancelInTheHandler) {
            EXPECT_TRUE(handlerAnswer);
        }

        // The cancelled event came after the stop and was dropped; the session answers and is idle.
        EXPECT_EQ(kinds(sink.events()), std::vector{Kind::preparing});
        EXPECT_EQ(rig.session->cancelledLaunchCount(), c.cancelledTokens);
        // The selection is untouched, so the failure comes from the cancel and not from staleness.
        EXPECT_EQ(rig.session->selectedPackID(), PackID::tekkit2);
        expectNothingStored(*rig.session);
        expectIdle(*rig.session);
    }
}

TEST(CompanionSessionLaunch, ACancelledLaunchFailsEvenWhenItsProviderReturnsAValidResult)
{
    // Through the session's cancel (made from the handler, on the provider's thread) and through the
    // caller's token: either way the provider ignores the stop and returns a valid result.
    for (const bool throughCallerToken : {false, true}) {
        SCOPED_TRACE(throughCallerToken ? "caller token" : "cancelActiveLaunch");
        const auto provider = std::make_shared<ScriptedProvider>();
        // The script never looks at the stop token and always returns a valid handoff result.
        provider->script = [](ScriptedPlay& play, std::stop_token) {
            play.report(Kind::preparing);
            play.report(Kind::completed);
            return play.result(State::handoffReady);
        };
        LaunchRig rig(provider);
        std::stop_source caller;
        bool cancelAnswer = false;
        const auto handler = [&](const LaunchEvent& event) {
            if (event.kind != Kind::preparing)
                return;
            if (throughCallerToken)
                caller.request_stop();
            else
                cancelAnswer = rig.session->cancelActiveLaunch();
        };
        // The session rejects the result because the launch's stop was requested.
        EXPECT_EQ(errorText([&] { rig.session->launchSelectedPack(handler, caller.get_token()); }), cancelled);
        // Only cancelActiveLaunch returns an answer; in the caller-token case the flag keeps its
        // initial false.
        EXPECT_EQ(cancelAnswer, !throughCallerToken);
        // A stop through the caller's token keeps no token, while a cancel through the session
        // keeps one.
        EXPECT_EQ(rig.session->cancelledLaunchCount(), throughCallerToken ? 0u : 1u);
        expectNothingStored(*rig.session);
        expectIdle(*rig.session);
    }
}

TEST(CompanionSessionLaunch, TheCallersTokenStopsTheWatch)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    LaunchRig rig(provider);
    EventSink sink;
    std::stop_source caller;
    // The caller's token is copied into the background launch, so stopping `caller` reaches the
    // provider.
    auto launch = launchInBackground(*rig.session, sink, caller.get_token());
    ASSERT_TRUE(provider->watching.wait());
    caller.request_stop();
    ASSERT_EQ(launch.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_EQ(errorText([&] { launch.get(); }), cancelled);
    expectNothingStored(*rig.session);
    expectIdle(*rig.session);

    // A token stopped before the launch ends it as soon as the provider looks.
    std::stop_source early;
    early.request_stop();
    // The token is stopped before the call, so the provider sees the stop at its first look and
    // the launch fails as cancelled.
    EXPECT_EQ(errorText([&] { rig.session->launchSelectedPack({}, early.get_token()); }), cancelled);
    expectIdle(*rig.session);
}

TEST(CompanionSessionLaunch, ManyCancelledLaunchesKeepAtMost32Tokens)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    // The script checks the stop once, after preparing. The handler has cancelled by then, so
    // every launch throws.
    provider->script = [](ScriptedPlay& play, std::stop_token stop) {
        play.report(Kind::preparing);
        if (stop.stop_requested())
            throw CancellationError();
        play.report(Kind::completed);
        return play.result(State::handoffReady);
    };
    LaunchRig rig(provider);
    // Cancels on every event, including preparing, which is delivered before the script's check.
    const auto cancelFromHandler = [&](const LaunchEvent&) { rig.session->cancelActiveLaunch(); };
    std::vector<std::size_t> counts;
    for (int i = 0; i < 40; ++i) {
        EXPECT_THROW(rig.session->launchSelectedPack(cancelFromHandler), CancellationError);
        counts.push_back(rig.session->cancelledLaunchCount());
    }
    // The 32nd launch, at index 31, fills the set to its limit of 32 tokens.
    EXPECT_EQ(counts[31], 32u);
    // The 33rd cancel starts the set afresh with its own token.
    EXPECT_EQ(counts[32], 1u);
    // After the reset at the 33rd launch, the 40th launch makes 40 − 32 = 8 tokens.
    EXPECT_EQ(counts[39], 8u);
    for (const auto count : counts)
        EXPECT_LE(count, 32u);
}

TEST(CompanionSessionLaunch, AResultWithoutObservationIsStoredWithoutAReceipt)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    provider->script = [](ScriptedPlay& play, std::stop_token) {
        play.report(Kind::completed);
        // The third argument leaves the result without an observation, so no receipt can be made.
        return play.result(State::handoffReady, QStringLiteral("Handed over."), false);
    };
    LaunchRig rig(provider);
    const LaunchResult result = rig.session->launchSelectedPack({});
    EXPECT_EQ(rig.session->lastLaunchResult(), result);
    EXPECT_EQ(rig.session->lastLaunch(), std::nullopt);
    EXPECT_EQ(rig.session->lastLaunchReceipt(), std::nullopt);
    // With no receipt to write, the diagnostics folder is never created.
    EXPECT_FALSE(std::filesystem::exists(rig.paths().diagnostics));

    // openTechnic requires an observation and raises this error when the provider gave none.
    EXPECT_EQ(errorText([&] { rig.session->openTechnic(); }),
              QStringLiteral("The selected provider did not return a Technic observation."));
}

TEST(CompanionSessionLaunch, AReceiptThatCannotBeWrittenIsSkippedSilently)
{
    const auto provider = std::make_shared<ScriptedProvider>();
    provider->release.set();
    LaunchRig rig(provider);
    // The diagnostics folder is a file, so no receipt folder can be made in it.
    std::filesystem::create_directories(rig.paths().applicationSupport);
    writeFile(rig.paths().diagnostics, "not a folder");

    // The launch still succeeds: a receipt that cannot be written does not fail it.
    const LaunchObservation observation = rig.session->openTechnic();
    EXPECT_EQ(observation.outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(rig.session->lastLaunch(), observation);
    EXPECT_EQ(rig.session->lastLaunchReceipt(), std::nullopt);
    EXPECT_EQ(rig.session->loadLatestLaunchReceipt(), std::nullopt);
}

TEST(CompanionSessionLaunch, EndToEndThroughTheOfficialProviderWithAFakeProcessTable)
{
    // The temporary folder serves as the root of the fake process table that ProcFixture fills.
    TempDir machine;
    ProcFixture proc(machine.path());
    LaunchRig::Options options;
    // The enumerator reads processes from the fake table under the temporary folder and is given
    // "arm64" as its architecture.
    options.processes = std::make_shared<ProcessEnumerator>(std::make_shared<LinuxProcessTable>(machine.path()),
                                                            FileOperations::system(), QStringLiteral("arm64"));
    // With nullptr the rig uses the official Technic provider, as the providerID check below
    // confirms.
    LaunchRig rig(nullptr, options);

    // Opening the launcher starts its process; a poll later the game it started runs and Forge finishes
    // loading.
    const auto launcherExecutable = rig.home.launcherPath() / "Contents" / "MacOS" / "TechnicLauncher";
    // Opening the launcher bundle adds the launcher's process, with pid 501, to the table.
    rig.opener->onOpen = [&](const std::filesystem::path&) {
        proc.addProcess(501, launcherExecutable, {launcherExecutable.native()});
    };
    const auto gameJava = machine.path() / "jre" / "bin" / "java";
    // The Mach-O header with the arm64 CPU type is what makes the reported Java architecture
    // "arm64".
    writeFile(gameJava, machOHeader(cpuTypeArm64));
    // Only at poll 1 does the game appear and Forge log its load line, so the provider needs more
    // than one poll to see the game loaded.
    rig.clock->onSleep = [&](int poll) {
        if (poll != 1)
            return;
        // The game's Java process, pid 777, is listed with 501, the launcher's pid, as its last
        // argument.
        proc.addProcess(777, gameJava,
                        {gameJava.native(), "-Xmx4096m", "net.minecraft.launchwrapper.Launch", "--tweakClass",
                         "net.minecraftforge.fml.common.launcher.FMLTweaker"},
                        std::nullopt, 501);
        appendFile(rig.home.instanceRoot() / "logs" / "fml-client-latest.log",
                   "[Client thread/INFO] [FML]: Forge Mod Loader has successfully loaded 181 mods\n");
    };

    EventSink sink;
    const LaunchResult result = rig.session->launchSelectedPack(sink.handler());

    // The provider opened exactly the launcher bundle, once.
    EXPECT_EQ(rig.opener->opened(), std::vector{rig.home.launcherPath()});
    EXPECT_EQ(kinds(sink.events()), (std::vector{Kind::preparing, Kind::openingProvider, Kind::waitingForPlayer,
                                                 Kind::gameLoaded, Kind::completed}));
    EXPECT_EQ(sink.events(), result.events);
    EXPECT_EQ(result.providerID, LaunchProviderID::officialTechnic);
    EXPECT_EQ(result.state, State::gameLoaded);
    ASSERT_TRUE(result.legacyObservation);
    EXPECT_EQ(result.legacyObservation->outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(result.legacyObservation->javaArchitecture, QStringLiteral("arm64"));
    EXPECT_EQ(rig.session->lastLaunchResult(), result);
    EXPECT_EQ(rig.session->lastLaunch(), result.legacyObservation);

    const auto receipt = rig.session->loadLatestLaunchReceipt();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->outcome, LaunchOutcome::forgeLoaded);
    EXPECT_EQ(receipt->instanceIdentity, QStringLiteral("tekkit-2@1.2.6"));
    EXPECT_EQ(receipt->javaArchitecture, QStringLiteral("arm64"));
    EXPECT_EQ(rig.session->lastLaunchReceipt()->parent_path(), rig.paths().diagnostics / "launch-receipts");
}

TEST(CompanionSessionLaunch, ALauncherThatFailsToStartIsAFailedLaunchWithItsErrorInTheReceiptAndTheDiagnostics)
{
    LaunchRig rig(nullptr);
    // A path under a home folder, so the expected texts can check that the home part is redacted.
    const QString jar = QStringLiteral("/home/jo/Applications/TechnicLauncher.jar");
    rig.opener->onOpen = [&](const std::filesystem::path&) {
        auto launcher = std::make_shared<FakeStartedProcess>();
        // The fake launcher has already exited with code 1 and left this line as its output.
        launcher->end({1, false}, "Error: Invalid or corrupt jarfile " + jar.toUtf8() + "\n");
        // The opener hands back this ended process as the one it started.
        rig.opener->started = launcher;
    };

    const LaunchResult result = rig.session->launchSelectedPack({});
    const QString lead = QStringLiteral("Technic did not start: Java exited 1. Error: Invalid or corrupt jarfile ");
    EXPECT_EQ(result.state, State::failed);
    EXPECT_EQ(result.events.back().kind, Kind::failed);
    // The expected message has the home part of the jar path replaced by $HOME.
    const QString redacted = lead + QStringLiteral("$HOME/Applications/TechnicLauncher.jar");
    EXPECT_EQ(result.message, redacted);
    // No sleep happened: the provider saw the exit at its first poll.
    EXPECT_EQ(rig.clock->sleeps(), 0); // seen at the first poll

    // The same in the receipt and in the diagnostics.
    const auto receipt = rig.session->loadLatestLaunchReceipt();
    ASSERT_TRUE(receipt);
    // A launcher that fails to start is recorded in the receipt as a crash, with the same redacted
    // message as its failure.
    EXPECT_EQ(receipt->outcome, LaunchOutcome::crashDetected);
    EXPECT_EQ(receipt->failure, redacted);
    const auto diagnostics = rig.session->writeDiagnostics();
    ASSERT_TRUE(diagnostics.summary.lastLaunchResult);
    EXPECT_EQ(diagnostics.summary.lastLaunchResult->message, redacted);
    EXPECT_EQ(diagnostics.summary.redactedLog,
              QStringLiteral("Error: Invalid or corrupt jarfile $HOME/Applications/TechnicLauncher.jar"));
    // The preview carries the last result's state and redacted message on one line.
    EXPECT_TRUE(diagnostics.summary.preview.contains(QStringLiteral("state=failed message=") + redacted));
}
