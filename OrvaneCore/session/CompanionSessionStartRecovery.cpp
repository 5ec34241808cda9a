#include "session/CompanionSession.h"

#include "model/OrvaneError.h"
#include "platform/DriveCondition.h"
#include "records/UnfinishedRestoreTexts.h"
#include "session/HandoffPreflight.h"

#include <algorithm>

namespace orvane {

std::vector<QString> CompanionSession::endInterruptedRestores()
{
    Locked locked(m_mutex);
    std::vector<std::filesystem::path> discovered;
    try {
        if (const auto instance = discoverAndInspect(locked).instanceRoot)
            discovered.push_back(*instance);
    } catch (const std::exception&) {
        // No instance now: the journals and records still name the ones they changed.
    }
    std::vector<QString> told;
    for (const auto& folder : {worldBackupsFolder(), m_paths.backups}) {
        BackupStore store = makeBackupStore(folder);
        std::vector<std::filesystem::path> instances = discovered;
        try {
            const auto named = store.interruptedInstances();
            instances.insert(instances.end(), named.begin(), named.end());
        } catch (const std::exception&) {
            // An unreadable store: its records are found again through the discovered instance.
        }
        for (const auto& instance : instances) {
            try {
                const RecoveryOutcome outcome = store.endInterruptedRestores(instance, std::nullopt);
                for (const EndedRestore& ended : outcome.ended)
                    told.push_back(unfinishedRestoreTexts::ended(ended));
                if (outcome.keptNow && store.interruptedRestoreNotice())
                    told.push_back(*store.interruptedRestoreNotice());
            } catch (const std::exception&) {
                // Left as its records show it: readiness names it and what to do, from what the drive
                // allows then.
            }
        }
    }
    // What was inspected before the files were put right is not what they hold now.
    m_lastInspection.reset();
    return HandoffPreflight::uniqued(told);
}

std::optional<QString> CompanionSession::unfinishedRestore(Locked&, const InstallInspection& inspection) const
{
    if (!inspection.instanceRoot)
        return std::nullopt;
    const std::filesystem::path instance = *inspection.instanceRoot;
    for (const auto& folder : {worldBackupsFolder(), m_paths.backups}) {
        try {
            for (const UnfinishedRestore& restore : makeBackupStore(folder).unfinishedRestores(instance, inspection.technicRoot)) {
                if (!restore.kept)
                    return unfinishedRestoreTexts::unfinished(restore, driveConditionOf(std::filesystem::is_directory(instance / "saves") ? instance / "saves" : instance, *m_files));
            }
        } catch (const std::exception& error) {
            return describe(error); // a record that cannot be read names itself and what to do
        }
    }
    return std::nullopt;
}

} // namespace orvane
