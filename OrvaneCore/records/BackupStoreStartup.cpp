#include "records/BackupStore.h"

#include "platform/PathText.h"
#include "records/RestoreCommitRecord.h"
#include "records/RestoreRecovery.h"
#include "records/RestoreWorkspace.h"

#include <algorithm>

namespace orvane {

RecoveryOutcome BackupStore::endInterruptedRestores(const std::filesystem::path& instanceRoot,
                                                    const std::optional<std::filesystem::path>& technicDataRoot)
{
    const StoreLock held = lock();
    return recoverInterruptedWork(instanceRoot, technicDataRoot, Purpose::restore);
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
        if (record && standardised(record->store) == store && record->instanceRoot.is_absolute())
            instances.push_back(standardised(record->instanceRoot));
    };
    for (const auto& journal : RestoreWorkspace::journalsIn(*m_files, m_root))
        note(journal.record);
    if (!m_temporaryFolder.empty()) {
        for (const auto& undo : RestoreWorkspace::recordedUndoFolders(m_temporaryFolder))
            note(RestoreCommitRecord::readFrom(*m_files, undo).record);
    }
    std::sort(instances.begin(), instances.end());
    instances.erase(std::unique(instances.begin(), instances.end()), instances.end());
    return instances;
}

} // namespace orvane
