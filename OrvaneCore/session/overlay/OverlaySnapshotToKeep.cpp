#include "session/overlay/OverlaySnapshotToKeep.h"

#include "model/OrvaneError.h"
#include "records/RestoreWorkspace.h"
#include "session/IntactSnapshot.h"

#include <exception>

namespace orvane::OverlaySnapshotToKeep {

namespace {

// True when a restore cut off among its replacements left what finishing it needs. The next backup or
// restore completes or undoes it before anything else looks at the files, so Apply takes its snapshot
// then (which does that) instead of keeping one over files that restore may still change.
bool interruptedRestoreLeft(FileOperations& files, const BackupStore& store, const InstallInspection& inspection)
{
    std::vector<std::filesystem::path> places{store.temporaryFolder(),
                                              RestoreWorkspace::hiddenFolder(*inspection.instanceRoot)};
    if (inspection.technicRoot)
        places.push_back(RestoreWorkspace::hiddenFolder(*inspection.technicRoot));
    for (const auto& place : places) {
        if (!place.empty() && !RestoreWorkspace::recordedUndoFolders(place).empty())
            return true;
    }
    // A restore that worked in the destination folders themselves names them in a journal in the store.
    return !RestoreWorkspace::journalsIn(files, store.root()).empty();
}

} // namespace

// The pre-overlay snapshot Apply keeps instead of taking a new one: the one a restore would take,
// when every overlay file holds either what restoring it leaves there or what this Apply writes
// (Balanced applied already, or an Apply killed midway). A new snapshot would then hold Balanced
// files and hide those from before Orvane's first Apply from every restore. Nothing when a file
// holds anything else, the player having changed it since: a new snapshot is taken.
std::optional<BackupManifest> find(const BackupStore& store, const std::shared_ptr<FileOperations>& files,
                                             const OverlayPlan& plan, const InstallInspection& inspection,
                                             const OverlayFileEvidence& held)
{
    const std::filesystem::path instance = *inspection.instanceRoot;
    if (interruptedRestoreLeft(*files, store, inspection))
        return std::nullopt;
    // As the restore chooses: the newest first, passing over one whose copies no longer match.
    for (const ListedBackup& backup : store.restorableBackups(instance, BackupKind::preOverlay)) {
        if (backup.manifest.kind != BackupKind::preOverlay)
            return std::nullopt; // a manual snapshot is the user's own: never the one Apply keeps
        try {
            store.planRestore(backup.manifest, backup.directory, instance, inspection.technicRoot);
        } catch (const OrvaneError&) {
            return std::nullopt; // a restore would refuse it: a new snapshot serves instead
        }
        if (!isIntactSnapshot(store, backup))
            continue;
        std::vector<TransactionalInstaller::PendingWrite> writes;
        try {
            writes = TransactionalInstaller(files).prepare(plan, inspection);
        } catch (const std::exception&) {
            return std::nullopt; // the installer meets the same error after the snapshot, and reports it
        }
        if (!held.eachHoldsSnapshotOrWrite(backup.manifest, writes))
            return std::nullopt;
        return backup.manifest;
    }
    return std::nullopt;
}

} // namespace orvane::OverlaySnapshotToKeep
