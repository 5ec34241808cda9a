/*
 * Adapts CompanionSession to the SessionPort interface. make() turns AppSeams into the session's
 * constructor arguments and seams. Every other method forwards to the one shared session and adds
 * no locking or state of its own. Ownership is shared, so the session lives as long as any port
 * that holds it.
 */
#include "app/CompanionSessionPort.h"

#include "session/CompanionSession.h"
#include "technic/OpenCommandOpener.h"
#include "technic/ProcessEnumerator.h"

#include <QDateTime>

namespace orvane {

// `session` must not be null, since every forwarding method dereferences m_session without
// checking it.
CompanionSessionPort::CompanionSessionPort(std::shared_ptr<CompanionSession> session)
    : m_session(std::move(session))
{
}

CompanionSessionPort::~CompanionSessionPort() = default;

std::shared_ptr<CompanionSessionPort> CompanionSessionPort::make(const AppSeams& seams)
{
    const std::filesystem::path& home = seams.environment.home;
    CompanionSession::Seams sessionSeams;
    sessionSeams.environment = seams.environment.environment;
    sessionSeams.jvmRoot = seams.environment.jvmRoot;
    // With no display snapshot in the seams, the source stays default-constructed rather than
    // reading a snapshot.
    MainDisplaySource display;
    if (seams.display)
        display = DisplaySnapshot::sourceOf(seams.display);
    // The capability detector looks under the user's home and at the display source chosen just
    // above.
    sessionSeams.detector = MacCapabilityDetector(home, std::move(display));

    // The process table falls back to the live system table when the seams leave it null. The gate
    // evaluator is stamped with the UTC time at which make() runs, not when a launch is later
    // asked for. 180.0 is the watch length in seconds.
    auto session = std::make_shared<CompanionSession>(
        OrvanePaths(home, seams.environment.environment), TechnicLocator(home),
        std::make_shared<OpenCommandOpener>(seams.environment.environment, seams.environment.jvmRoot,
                                            OpenTool::system(), ProcessSpawner::system(), FileOperations::system(),
                                            seams.environment.hostArchitecture),
        std::make_shared<ProcessEnumerator>(seams.processes ? seams.processes : ProcessTable::system()), std::nullopt, std::nullopt, nullptr, CompanionSession::supportedPacks(),
        Stage2GateEvidence{}, DirectLaunchGateEvaluator{QDateTime::currentDateTimeUtc()}, 180.0,
        std::move(sessionSeams));
    // The port only wraps the session just built; nothing here touches it further.
    return std::make_shared<CompanionSessionPort>(std::move(session));
}

// These read-only accessors return whatever the session last stored, so they are empty until the
// matching operation has run.
std::optional<InstallInspection> CompanionSessionPort::lastInspection() const { return m_session->lastInspection(); }
std::optional<CapabilityReport> CompanionSessionPort::lastCapability() const { return m_session->lastCapability(); }
std::optional<BackupManifest> CompanionSessionPort::lastBackup() const { return m_session->lastBackup(); }
PackID CompanionSessionPort::selectedPackID() const { return m_session->selectedPackID(); }
bool CompanionSessionPort::instanceChosenExplicitly() const { return m_session->instanceChosenExplicitly(); }

std::vector<PackDescriptor> CompanionSessionPort::availablePacks() { return m_session->availablePacks(); }
PackDescriptor CompanionSessionPort::selectPack(const PackID& id) { return m_session->selectPack(id); }
CapabilityReport CompanionSessionPort::refreshCapability() { return m_session->refreshCapability(); }

void CompanionSessionPort::setLabInstance(const std::optional<std::filesystem::path>& instance)
{
    m_session->setLabInstance(instance);
}

InstallInspection CompanionSessionPort::discoverAndInspect() { return m_session->discoverAndInspect(); }
InstallInspection CompanionSessionPort::inspectCertified() { return m_session->inspectCertified(); }
InstallInspection CompanionSessionPort::inspect() { return m_session->inspect(); }

std::vector<QString> CompanionSessionPort::endInterruptedRestores()
{
    return m_session->endInterruptedRestores();
}

HandoffReadinessReport CompanionSessionPort::handoffReadiness(const ProcessEnvironment& environment)
{
    return m_session->handoffReadiness(environment);
}

std::optional<LaunchReceipt> CompanionSessionPort::loadLatestLaunchReceipt() { return m_session->loadLatestLaunchReceipt(); }
BackupManifest CompanionSessionPort::createManualSnapshot() { return m_session->createManualSnapshot(); }
WorldBackupResult CompanionSessionPort::backUpWorlds() { return m_session->backUpWorlds(); }

SessionPort::LatestBackups CompanionSessionPort::latestBackups()
{
    return m_session->latestBackups();
}

RestoreResult CompanionSessionPort::restoreWorlds() { return m_session->restoreWorlds(); }
ApplyResult CompanionSessionPort::applyBalanced() { return m_session->applyBalanced(); }
RestoreResult CompanionSessionPort::restoreOverlay() { return m_session->restoreOverlay(); }
bool CompanionSessionPort::balancedInEffect() { return m_session->balancedInEffect(); }

// The handler is passed on by reference, so it has to stay alive until the session returns from
// the launch.
LaunchResult CompanionSessionPort::launchSelectedPack(const LaunchEventHandler& onEvent)
{
    return m_session->launchSelectedPack(onEvent);
}

bool CompanionSessionPort::cancelActiveLaunch() { return m_session->cancelActiveLaunch(); }

SessionPort::WrittenDiagnostics CompanionSessionPort::writeDiagnostics()
{
    return m_session->writeDiagnostics();
}

} // namespace orvane
