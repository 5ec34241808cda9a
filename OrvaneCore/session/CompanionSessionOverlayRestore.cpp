// The overlay restore: Balanced undone where it is still in effect, as the overlay's own room decides.
#include "session/CompanionSession.h"

#include "session/PlanResolver.h"
#include "session/TransactionalInstaller.h"
#include "session/overlay/OverlayEffect.h"
#include "session/overlay/OverlayOriginals.h"
#include "session/overlay/OverlayRecordPlaces.h"
#include "session/overlay/OverlayRestore.h"
#include "session/overlay/OverlayTargetChecks.h"
#include "session/overlay/OverlayTargets.h"
#include "technic/TechnicJavaSafety.h"

#include <exception>

namespace orvane {

// Restores overlay files in a fixed order: guard the instance, refuse links, take the store lock,
// clear write leftovers and finish any half-done whole-file restore before reading the record, so
// the decision is made against files that are whole and cannot change underneath it.
RestoreResult CompanionSession::restoreOverlay()
{
    Locked locked(m_mutex);
    const InstallInspection inspection = writeGuard(locked);
    const std::filesystem::path instance = *inspection.instanceRoot;
    BackupStore store = makeBackupStore(m_paths.backups);
    OverlayTargetChecks::requireNoLinks(inspection, instance);
    // Held until return, so the record, the file changes and the recovery below happen with no
    // other backup, restore or clean-up in between.
    const StoreLock held = store.lock();
    OverlayTargetChecks::removeWriteLeftovers(*m_files, inspection, instance);
    // A whole-file restore cut off midway (an Apply's rollback) is finished or undone first.
    store.recoverInterruptedRestores(instance, inspection.technicRoot);

    const std::filesystem::path recordFile = OverlayOriginals::location(m_paths.applicationSupport);
    const std::optional<OverlayOriginals> record = OverlayOriginals::read(*m_files, recordFile);
    // The Balanced values are passed as a callable, so the plan is resolved and prepared inside
    // decide, still under this session's lock and the store lock.
    OverlayRestore::Decision decision =
        OverlayRestore(store, m_files, instance)
            .decide(record, OverlayTargets::files(inspection, instance), [&] {
                return BalancedOverlay::of(TransactionalInstaller(m_files).prepare(
                    PlanResolver::resolve(currentCapability(locked), inspection), inspection));
            });
    // Files are replaced before the record is rewritten; a failed record write is swallowed below,
    // and the restored files stand.
    OverlayFileReplacement(m_files).apply(decision.changes);
    try {
        // An unchanged record is not written again.
        if (decision.record != record)
            decision.record.write(*m_files, recordFile);
    } catch (const std::exception&) {
        // Left as it was, the record names keys whose files no longer hold Balanced's values: every
        // reader passes over those, as this restore did over keys changed since.
    }

    // A failed inspection clears the cached one, which makes needsReapply false.
    m_lastBackup.reset();
    try {
        inspect(locked);
    } catch (const std::exception&) {
        m_lastInspection.reset();
    }
    const CapabilityReport capability = currentCapability(locked);
    // True only on arm64 with Rosetta installed and a fresh inspection that reports useMojangJava
    // as false; no inspection gives false.
    const bool needsReapply = capability.architecture == QLatin1String("arm64") && capability.rosettaInstalled
        && m_lastInspection && m_lastInspection->useMojangJava == false;
    RestoreResult result = std::move(decision.result);
    result.needsReapplyForMojangJava = needsReapply;
    result.message = OverlayRestore::message(
        decision, needsReapply ? TechnicJavaSafety::overlayRestoredMessage
                               : QStringLiteral("Original overlay settings restored. Other settings were kept."));
    // The store's interrupted-restore notice goes first, then the restore message, joined by a
    // space.
    if (const auto& notice = store.interruptedRestoreNotice())
        result.message = *notice + QLatin1Char(' ') + *result.message;
    return result;
}

// Returns false without an inspected instance, and true when no record can be read; otherwise the
// record's carried places decide whether the overlay is still held in the target files.
bool CompanionSession::balancedInEffect()
{
    Locked locked(m_mutex);
    if (!m_lastInspection || !m_lastInspection->instanceRoot)
        return false;
    const std::optional<OverlayOriginals> record =
        OverlayOriginals::read(*m_files, OverlayOriginals::location(m_paths.applicationSupport));
    if (!record)
        return true;
    const std::filesystem::path instance = *m_lastInspection->instanceRoot;
    const std::vector<std::filesystem::path> targets = OverlayTargets::files(*m_lastInspection, instance);
    return OverlayEffect::held(
        *m_files, OverlayRecordPlaces::carried(*record, targets, instance, makeBackupStore(m_paths.backups).root()),
        targets);
}

} // namespace orvane
