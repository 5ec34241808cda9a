#include "session/CompanionSession.h"

#include "model/ContentPolicyEngine.h"
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "session/EntryExists.h"
#include "session/overlay/OverlayApplyRecord.h"
#include "session/overlay/OverlayFileEvidence.h"
#include "session/overlay/OverlayOriginals.h"
#include "session/overlay/OverlaySnapshotToKeep.h"
#include "session/overlay/OverlayTargetChecks.h"
#include "session/overlay/OverlayTargets.h"
#include "session/PlanResolver.h"
#include "session/TransactionalInstaller.h"
#include "technic/InstallInspector.h"
#include "technic/TechnicJavaSafety.h"

#include <exception>

namespace orvane {

namespace {

const QString preOverlayNotes = QStringLiteral("Pre-overlay snapshot of files Orvane is allowed to change.");
const QString manualNotes = QStringLiteral(
    "Manual overlay snapshot of files Orvane is allowed to change. Restore prefers the latest Apply snapshot.");

// After an Apply that changed no overlay file in the end, the record is as it was. Best effort: a
// record left naming this Apply's snapshot names one that holds the files as they are.
void putRecordBack(FileOperations& files, const std::filesystem::path& location, const std::optional<QByteArray>& bytes)
{
    try {
        if (bytes)
            files.writeAtomically(location, *bytes, 0600);
        else if (entryExists(location))
            files.removeFile(location);
    } catch (const std::exception&) {
        // See above: nothing depends on it.
    }
}

} // namespace

BackupManifest CompanionSession::createOverlaySnapshot(Locked& locked, BackupKind kind,
                                                       const std::vector<QString>& createdPaths, const QString& notes)
{
    const InstallInspection inspection = writeGuard(locked);
    const std::filesystem::path instance = *inspection.instanceRoot;
    OverlayTargetChecks::requireNoLinks(inspection, instance);
    BackupManifest manifest = makeBackupStore(m_paths.backups)
                                  .createBackup(OverlayTargets::files(inspection, instance), instance, kind, notes,
                                                createdPaths);
    m_lastBackup = manifest;
    return manifest;
}

BackupManifest CompanionSession::createManualSnapshot()
{
    Locked locked(m_mutex);
    return createOverlaySnapshot(locked, BackupKind::manual, {}, manualNotes);
}

ApplyResult CompanionSession::applyBalanced()
{
    Locked locked(m_mutex);
    const CapabilityReport capability = currentCapability(locked);
    // A stored inspection may be of another build: tested again before the guard's checks.
    const InstallInspection inspection = writeGuard(locked, InstallInspector::checkCertifiedVersions);
    const std::filesystem::path instance = *inspection.instanceRoot;
    OverlayTargetChecks::requireNoLinks(inspection, instance);
    // From the first change to the last write or rollback: another process's backup, restore or
    // clean-up never runs in between.
    const StoreLock held = makeBackupStore(m_paths.backups).lock();
    OverlayTargetChecks::removeWriteLeftovers(*m_files, inspection, instance);

    if (inspection.technicRoot)
        TechnicJavaSafety::removeUserJDKSymlink(*inspection.technicRoot, *m_files);
    const OverlayPlan plan = PlanResolver::resolve(capability, inspection);
    ContentPolicyEngine policy = ContentPolicyEngine::loadFromResources();
    policy.now = now();
    policy.authorize(plan.requiredComponents);

    const std::vector<std::filesystem::path> targets = OverlayTargets::files(inspection, instance);
    const std::optional<OverlayFileEvidence> before = OverlayFileEvidence::measure(targets);
    const std::vector<QString> created = OverlayTargets::missing(inspection);
    const std::optional<BackupManifest> kept =
        before ? OverlaySnapshotToKeep::find(makeBackupStore(m_paths.backups), m_files, plan, inspection, *before) : std::nullopt;
    if (kept) {
        writeGuard(locked); // as a new snapshot would
        m_lastBackup = kept;
    }
    const BackupManifest snapshot =
        kept ? *kept : createOverlaySnapshot(locked, BackupKind::preOverlay, created, preOverlayNotes);

    const std::filesystem::path originals = OverlayOriginals::location(m_paths.applicationSupport);
    const std::optional<QByteArray> originalsBefore = OverlayOriginals::readBytes(*m_files, originals);
    try {
        TransactionalInstaller(m_files).apply(plan, inspection, policy, [&](const auto& writes) {
            OverlayApplyRecord::note(makeBackupStore(m_paths.backups), *m_files, originals, instance, snapshot, writes);
        });
    } catch (const std::exception& applyError) {
        // A write that failed before its rename replaced nothing: there is nothing to put back, and a
        // staged restore would need the very space that may have run out.
        if (before && OverlayFileEvidence::measure(targets) == before) {
            putRecordBack(*m_files, originals, originalsBefore);
            throw;
        }
        // Always with the inspection's data folder: an instance outside <data folder>/modpacks could
        // not otherwise have its settings.json put back.
        try {
            makeBackupStore(m_paths.backups).restoreBackup(snapshot, instance, inspection.technicRoot);
        } catch (const std::exception& rollbackError) {
            // Balanced is partly written: the record names the snapshot holding the files from before.
            throw OrvaneError::applyFailedRollbackFailed(describe(applyError), describe(rollbackError));
        }
        putRecordBack(*m_files, originals, originalsBefore);
        throw;
    }

    m_lastPlan = plan;
    inspect(locked);

    std::vector<QString> changedFiles;
    for (const auto& file : targets)
        changedFiles.push_back(pathText(file));
    return ApplyResult{snapshot.id, std::move(changedFiles), plan};
}

} // namespace orvane
