/*
 * Derives everything the primary action and the status area show from one AppModelState, as free
 * functions that hold no state of their own. selectedPack resolves the selected ID against the
 * available packs and feeds selectedLaunchMode and selectedPackReady. requiredSetupStep and
 * primaryActionBlockedReason read the readiness report's setupKind. primaryActionDisplayState
 * folds these into one case, which primaryActionTitle, primaryActionDetail and
 * primaryActionEnabled each switch on. lastCheckLine and lastCheckIsProblem take the launch
 * evidence in the order provider result, live observation, persisted receipt, while statusLevel
 * ranks errors and running work above launch outcomes, host checks and pack readiness.
 */
#include "model/ModelGuidance.h"

#include "model/LaunchOutcome.h"
#include "technic/LauncherJavaReadiness.h"

namespace orvane::modelGuidance {
namespace {

// Every setup kind except applyBalanced and ready blocks the primary action. Those two are the
// kinds the primary action gate lets through, to apply Balanced or to open.
bool isSetupStep(HandoffSetupKind kind)
{
    return kind != HandoffSetupKind::applyBalanced && kind != HandoffSetupKind::ready;
}

bool isCrashOrMissing(LaunchOutcome outcome)
{
    return outcome == LaunchOutcome::crashDetected || outcome == LaunchOutcome::technicMissing;
}

// The level an observed outcome calls for, if any.
std::optional<AppStatusLevel> outcomeLevel(LaunchOutcome outcome)
{
    // A crash or a missing Technic is an error and a timeout is a warning. Any other outcome gives
    // nullopt, so statusLevel moves on to its later checks.
    if (isCrashOrMissing(outcome))
        return AppStatusLevel::error;
    if (outcome == LaunchOutcome::timedOut)
        return AppStatusLevel::warning;
    return std::nullopt;
}

// The guidance of a setup step. The launcher Java's names arm64 only where the session's capability
// report says the host is arm64, the host whose Java it judged; before any report, the texts as written.
QString setupGuidance(const AppModelState& state, HandoffSetupKind kind)
{
    // Only when a capability report exists and requiredArchitecture for its host does not give
    // arm64 is the Java guidance replaced with the Zulu 8 text. With no report yet, guidance(kind)
    // is used unchanged.
    if (kind == HandoffSetupKind::installLauncherJava && state.capability
        && LauncherJavaReadiness::requiredArchitecture(state.capability->architecture) != QLatin1String("arm64"))
        return QStringLiteral("Zulu 8 is required to open official Technic.");
    // Names the world and what its drive needs.
    if (kind == HandoffSetupKind::finishInterruptedRestore && state.handoffReadiness
        && !state.handoffReadiness->requiredActions.empty())
        return state.handoffReadiness->requiredActions.front();
    // Every other kind, and an interrupted restore whose report lists no required action, uses the
    // kind's own guidance.
    return guidance(kind);
}

} // namespace

// A linear search by ID, where the first match wins. When no entry matches, including when the
// list is empty, the tekkit2 descriptor is returned, so callers always get a pack.
PackDescriptor selectedPack(const AppModelState& state)
{
    for (const PackDescriptor& pack : state.availablePacks) {
        if (pack.id == state.selectedPackID)
            return pack;
    }
    return PackDescriptor::tekkit2;
}

LaunchMode selectedLaunchMode(const AppModelState& state)
{
    return selectedPack(state).launchMode;
}

// An unavailable pack is never ready. A direct-launch pack needs no inspection, while any other
// mode needs an inspection that found the certified pack; for example, companionHandoff with no
// inspection yet gives false.
bool selectedPackReady(const AppModelState& state)
{
    const PackDescriptor pack = selectedPack(state);
    if (pack.availability != PackAvailability::available)
        return false;
    if (pack.launchMode == LaunchMode::direct)
        return true;
    return state.inspection && state.inspection->isCertifiedPack;
}

// False before any readiness report exists, and also while an operation runs or a launch is being
// watched, whatever the report allows.
bool canChangeFiles(const AppModelState& state)
{
    return state.handoffReadiness && state.handoffReadiness->canApplyBalanced && !state.busy && !state.observingLaunch;
}

// A running update check counts as work in flight, alongside operations, the primary action and
// launch watching.
bool workInFlight(const AppModelState& state)
{
    return state.busy || state.primaryActionInFlight || state.observingLaunch || state.updateCheckState.isChecking();
}

bool balancedApplied(const AppModelState& state)
{
    return state.handoffReadiness && state.handoffReadiness->balancedApplied;
}

// Only companion handoff depends on the launcher Java, so any other mode reports ready.
bool launcherJavaReady(const AppModelState& state, const LauncherJavaProbe& probe)
{
    if (selectedLaunchMode(state) != LaunchMode::companionHandoff)
        return true;
    // A probe that tests false counts as not ready rather than as unknown.
    const auto askProbe = [&probe] { return probe && probe(); };
    // The probe is asked when no Technic app has been found, or when the app has a .jar extension,
    // compared case-insensitively so ".JAR" also counts. Any other extension is taken as ready
    // without asking.
    if (!state.inspection || !state.inspection->technicApp)
        return askProbe();
    const QString extension = QString::fromStdString(state.inspection->technicApp->extension().string());
    if (extension.toLower() == QLatin1String(".jar"))
        return askProbe();
    return true; // an application bundle brings its own Java
}

// An unavailable pack gives its supportReason. Direct packs, and any state before a readiness
// report, give no reason. A companion handoff is blocked only while the report names a setup step,
// and the step's guidance is the reason.
std::optional<QString> primaryActionBlockedReason(const AppModelState& state)
{
    const PackDescriptor pack = selectedPack(state);
    if (pack.availability != PackAvailability::available)
        return pack.supportReason;
    if (pack.launchMode != LaunchMode::companionHandoff || !state.handoffReadiness)
        return std::nullopt;
    if (!isSetupStep(state.handoffReadiness->setupKind))
        return std::nullopt;
    return setupGuidance(state, state.handoffReadiness->setupKind);
}

// Setup steps are held back until initialInspectionCompleted is set, and they apply only to
// companion handoff.
std::optional<HandoffSetupKind> requiredSetupStep(const AppModelState& state)
{
    if (!state.initialInspectionCompleted || selectedLaunchMode(state) != LaunchMode::companionHandoff)
        return std::nullopt;
    if (!state.handoffReadiness || !isSetupStep(state.handoffReadiness->setupKind))
        return std::nullopt;
    return state.handoffReadiness->setupKind;
}

// The order picks the case. An in-flight action wins over everything, then an unavailable pack,
// then a required setup step, then an error, then readiness. For example, an error message while
// an initial-inspected report names installRosetta gives blocked, not failed.
PrimaryActionDisplayState primaryActionDisplayState(const AppModelState& state)
{
    if (state.primaryActionInFlight)
        return state.observingLaunch ? PrimaryActionDisplayState::observing() : PrimaryActionDisplayState::preparing();
    const PackDescriptor pack = selectedPack(state);
    if (pack.availability != PackAvailability::available)
        return PrimaryActionDisplayState::blocked(pack.supportReason);
    const std::optional<QString> reason = primaryActionBlockedReason(state);
    // Before the initial inspection completes, a setup-step reason alone does not block, because
    // requiredSetupStep is then nullopt and the state falls through to failed or ready.
    if (reason && requiredSetupStep(state))
        return PrimaryActionDisplayState::blocked(*reason);
    if (state.errorMessage)
        return PrimaryActionDisplayState::failed(*state.errorMessage);
    // Any readiness report makes the case ready even when the pack itself is not ready. inspect is
    // left only when there is neither a report nor a ready pack.
    if (selectedPackReady(state) || state.handoffReadiness)
        return PrimaryActionDisplayState::ready();
    return PrimaryActionDisplayState::inspect();
}

QString primaryActionTitle(const AppModelState& state)
{
    // A required setup step titles the button by that step, ahead of the display case, except
    // while the action is in flight.
    if (!state.primaryActionInFlight) {
        if (const auto step = requiredSetupStep(state))
            return orvane::primaryActionTitle(*step);
    }
    const bool direct = selectedLaunchMode(state) == LaunchMode::direct;
    switch (primaryActionDisplayState(state).kind()) {
    case PrimaryActionDisplayState::Case::blocked: return QStringLiteral("SETUP REQUIRED");
    case PrimaryActionDisplayState::Case::failed: return QStringLiteral("TRY AGAIN");
    case PrimaryActionDisplayState::Case::preparing: return QStringLiteral("PREPARING…");
    case PrimaryActionDisplayState::Case::observing:
        return direct ? QStringLiteral("STARTING…") : QStringLiteral("WATCHING TECHNIC…");
    case PrimaryActionDisplayState::Case::inspect: return QStringLiteral("INSPECT SETUP");
    case PrimaryActionDisplayState::Case::ready:
        if (direct)
            return QStringLiteral("PLAY");
        if (!state.handoffReadiness)
            return QStringLiteral("PREPARE & OPEN TECHNIC");
        // Here setupKind is applyBalanced or ready, or a setup step seen before the initial
        // inspection has completed.
        return orvane::primaryActionTitle(state.handoffReadiness->setupKind);
    }
    return {};
}

QString primaryActionDetail(const AppModelState& state)
{
    if (!state.primaryActionInFlight) {
        if (const auto step = requiredSetupStep(state))
            return setupGuidance(state, *step);
    }
    const PackDescriptor pack = selectedPack(state);
    const bool direct = pack.launchMode == LaunchMode::direct;
    const PrimaryActionDisplayState display = primaryActionDisplayState(state);
    switch (display.kind()) {
    case PrimaryActionDisplayState::Case::blocked:
    case PrimaryActionDisplayState::Case::failed: return display.text();
    case PrimaryActionDisplayState::Case::preparing:
        return direct ? QStringLiteral("Preparing ") + pack.name + QLatin1Char('.')
                      : QStringLiteral("Verifying setup and preparing a reversible Balanced profile.");
    case PrimaryActionDisplayState::Case::observing:
        return direct ? QStringLiteral("Starting ") + pack.name + QLatin1Char('.')
                      : QStringLiteral("Technic is open. Select ") + pack.name + QStringLiteral(" and press Play there.");
    case PrimaryActionDisplayState::Case::inspect:
        return QStringLiteral("Find and verify the selected pack. Inspection is read-only.");
    case PrimaryActionDisplayState::Case::ready:
        if (direct)
            return QStringLiteral("Start ") + pack.name + QStringLiteral(" directly in Orvane.");
        if (!state.handoffReadiness)
            return QStringLiteral("Back up, apply Balanced, then open official Technic.");
        return setupGuidance(state, state.handoffReadiness->setupKind);
    }
    return {};
}

bool primaryActionEnabled(const AppModelState& state)
{
    switch (primaryActionDisplayState(state).kind()) {
    // A blocked button stays enabled only when requiredSetupStep names a step. A block caused by
    // the pack alone leaves it disabled.
    case PrimaryActionDisplayState::Case::blocked: return requiredSetupStep(state).has_value();
    case PrimaryActionDisplayState::Case::failed:
    case PrimaryActionDisplayState::Case::inspect:
    case PrimaryActionDisplayState::Case::ready: return true;
    case PrimaryActionDisplayState::Case::preparing:
    case PrimaryActionDisplayState::Case::observing: return false;
    }
    return false;
}

QString lastCheckLine(LaunchResultState state)
{
    switch (state) {
    case LaunchResultState::handoffReady: return QStringLiteral("LAST CHECK · HANDOFF READY");
    case LaunchResultState::gameStarted: return QStringLiteral("LAST CHECK · GAME STARTED");
    case LaunchResultState::gameLoaded: return QStringLiteral("LAST CHECK · GAME LOADED");
    case LaunchResultState::failed: return QStringLiteral("LAST CHECK · STARTUP ISSUE DETECTED");
    case LaunchResultState::timedOut: return QStringLiteral("LAST CHECK · STARTUP TIMED OUT");
    case LaunchResultState::cancelled: return QStringLiteral("LAUNCH OBSERVATION CANCELLED.");
    }
    return {};
}

// A provider result wins unless it is marked legacyObservation. In that case the cancelled flag is
// checked first, then the live observation, then the persisted receipt. With none of these,
// nullopt.
std::optional<QString> lastCheckLine(const AppModelState& state)
{
    if (state.providerLaunchResult && !state.providerLaunchResult->legacyObservation)
        return lastCheckLine(state.providerLaunchResult->state);
    if (state.launchWasCancelled)
        return QStringLiteral("LAUNCH OBSERVATION CANCELLED.");
    if (state.launch)
        return statusLine(state.launch->outcome);
    if (state.persistedLaunchReceipt)
        return statusLine(state.persistedLaunchReceipt->outcome);
    return std::nullopt;
}

bool lastCheckIsProblem(const AppModelState& state)
{
    // Unlike lastCheckLine, any provider result decides here, legacy or not, and only failed or
    // timedOut count as problems.
    if (state.providerLaunchResult) {
        const LaunchResultState result = state.providerLaunchResult->state;
        return result == LaunchResultState::failed || result == LaunchResultState::timedOut;
    }
    if (state.launch)
        return isProblem(state.launch->outcome);
    if (state.persistedLaunchReceipt)
        return isProblem(state.persistedLaunchReceipt->outcome);
    return false;
}

QString worldRestorePrompt(const AppModelState& state)
{
    return state.savesBackup ? state.savesBackup->savesRestorePrompt() : BackupManifest::savesRestoreFallbackPrompt();
}

// Checks run from most to least urgent: error, running work, a restore that needs Balanced
// reapplied for Mojang Java, then launch results, host checks and pack readiness. For example, a
// ready pack on an arm64 host with Rosetta installed but a probe that says no gives warning, not
// success.
AppStatusLevel statusLevel(const AppModelState& state, const LauncherJavaProbe& probe)
{
    if (state.errorMessage)
        return AppStatusLevel::error;
    if (state.busy || state.observingLaunch)
        return AppStatusLevel::progress;
    if (state.restoreResult && state.restoreResult->needsReapplyForMojangJava)
        return AppStatusLevel::warning;
    if (state.providerLaunchResult) {
        if (state.providerLaunchResult->state == LaunchResultState::failed)
            return AppStatusLevel::error;
        if (state.providerLaunchResult->state == LaunchResultState::timedOut)
            return AppStatusLevel::warning;
    }
    if (state.launch) {
        if (const auto level = outcomeLevel(state.launch->outcome))
            return *level;
    }
    if (state.persistedLaunchReceipt) {
        if (const auto level = outcomeLevel(state.persistedLaunchReceipt->outcome))
            return *level;
    }
    // The Rosetta and Java checks apply only to companion handoff on a host the capability report
    // calls arm64.
    if (selectedLaunchMode(state) == LaunchMode::companionHandoff && state.capability
        && state.capability->architecture == QLatin1String("arm64")) {
        if (!state.capability->rosettaInstalled || !launcherJavaReady(state, probe))
            return AppStatusLevel::warning;
    }
    if (selectedPackReady(state))
        return AppStatusLevel::success;
    // With no inspection yet the level is neutral. An inspection whose pack is not ready gives
    // warning.
    if (!state.inspection)
        return AppStatusLevel::neutral;
    return AppStatusLevel::warning;
}

} // namespace orvane::modelGuidance
