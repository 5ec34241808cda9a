/*
 * Startup work on restores: ending the interrupted ones for an instance, listing those still
 * unfinished without ending them, and finding the instances named by journals or undo records of
 * this store. Ending holds the store lock and runs recovery before it sweeps the saves tree for
 * leftover items, so a journal's own clean-up comes first.
 */
#include "records/BackupStore.h"

#include "platform/PathText.h"
#include "records/RestoreCommitRecord.h"
#include "records/RestoreRecovery.h"
#include "records/RestoreTemporaryItems.h"
#include "records/RestoreWorkspace.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace orvane {

RecoveryOutcome BackupStore::endInterruptedRestores(const std::filesystem::path& instanceRoot,
                                                    const std::optional<std::filesystem::path>& technicDataRoot)
{
    const StoreLock held = lock();
    RecoveryOutcome outcome = recoverInterruptedWork(instanceRoot, technicDataRoot, Purpose::restore);
    // A restore whose drive stopped while it staged leaves its probes beside the world files, where
    // no journal leads: looked for by name, never through a link.
    const std::filesystem::path root = standardised(instanceRoot);
    std::set<std::filesystem::path> holding;
    std::error_code error;
    // With the error_code overloads, a missing saves folder or an unreadable entry ends the walk
    // quietly; folders found before that are still swept.
    for (auto it = std::filesystem::recursive_directory_iterator(root / "saves", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Only the folder is kept, and the set holds it once, so each folder is swept once however
        // many items it holds.
        if (restoreItems::isItemName(it->path().filename().native()))
            holding.insert(it->path().parent_path());
    }
    removeItemsBesideWorldFiles(root, holding);
    return outcome;
}

std::vector<UnfinishedRestore> BackupStore::unfinishedRestores(
    const std::filesystem::path& instanceRoot, const std::optional<std::filesystem::path>& technicDataRoot) const
{
    std::optional<QString> notice; // nothing is ended here, so nothing is told
    return RestoreRecovery(*this, instanceRoot, technicDataRoot, RecoveryPurpose::restore, notice).unfinished();
}

std::vector<std::filesystem::path> BackupStore::interruptedInstances() const
{
    const std::filesystem::path store = standardised(std::filesystem::absolute(m_root));
    std::vector<std::filesystem::path> instances;
    const auto note = [&](const std::optional<RestoreCommitRecord>& record) {
        // Records naming another store, or a relative instance root, are skipped; both sides are
        // standardised before they are compared.
        if (record && standardised(record->store) == store && record->instanceRoot.is_absolute())
            instances.push_back(standardised(record->instanceRoot));
    };
    for (const auto& journal : RestoreWorkspace::journalsIn(*m_files, m_root))
        note(journal.record);
    // With no temporary folder, only the journals in the store are read.
    if (!m_temporaryFolder.empty()) {
        for (const auto& undo : RestoreWorkspace::recordedUndoFolders(m_temporaryFolder))
            note(RestoreCommitRecord::readFrom(*m_files, undo).record);
    }
    // An instance named by both a journal and an undo record is listed once.
    std::sort(instances.begin(), instances.end());
    instances.erase(std::unique(instances.begin(), instances.end()), instances.end());
    return instances;
}

} // namespace orvane
