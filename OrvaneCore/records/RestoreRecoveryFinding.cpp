#include "records/RestoreRecovery.h"

#include "model/OrvaneError.h"
#include "records/BackupReader.h"
#include "records/RestoreCommitRecord.h"
#include "records/RestoreRoots.h"
#include "records/RestoreTexts.h"
#include "records/RestoreWorkspace.h"

#include <algorithm>

namespace orvane {

std::vector<UnfinishedRestore> RestoreRecovery::unfinished() const
{
    std::vector<UnfinishedRestore> found;
    for (auto& [token, restore] : find()) {
        restore.gather();
        found.push_back(UnfinishedRestore{restore.kind(std::nullopt), restore.worldNames(), restore.keptBefore()});
    }
    return found;
}

// --- Finding (RestoreRecoveryFinding.cpp) ---

// Only this store's restores onto this instance, however either is reached now: another's undo data
// waits for its own store. A record that cannot be read may be anyone's: it stops everything.
std::map<QString, InterruptedRestore> RestoreRecovery::find() const
{
    std::map<QString, InterruptedRestore> interrupted;
    std::vector<std::filesystem::path> unreadable;
    for (const auto& place : undoFolderPlaces()) {
        for (const auto& undo : RestoreWorkspace::recordedUndoFolders(place)) {
            const auto found = RestoreCommitRecord::readFrom(m_files, undo);
            if (found.state == FoundCommitRecord::State::absent)
                continue;
            const auto roots = found.record ? rootsOf(*found.record, m_storeFolder, m_inHand.instance, m_inHand.technic)
                                            : std::optional<RestoreRoots>();
            if (found.state == FoundCommitRecord::State::damaged) {
                if (!found.record || roots)
                    unreadable.push_back(undo);
                continue;
            }
            if (!roots)
                continue;
            InterruptedRestore& restore = interrupted[found.record->restore];
            restore.record = *found.record;
            restore.roots = *roots;
            restore.folders.push_back(InterruptedRestore::UndoFolder{undo, *found.record});
        }
    }
    if (!unreadable.empty())
        throw OrvaneError::io(restoreTexts::interruptedRestoreUnreadable(unreadable));
    return interrupted;
}

// Where undo folders may lie: the work areas, and the destination folders journals name below the
// roots of their own restore onto this instance.
std::vector<std::filesystem::path> RestoreRecovery::undoFolderPlaces() const
{
    std::vector<std::filesystem::path> places;
    if (!m_private.empty())
        places.push_back(m_private);
    places.push_back(RestoreWorkspace::hiddenFolder(m_inHand.instance));
    if (m_inHand.technic)
        places.push_back(RestoreWorkspace::hiddenFolder(*m_inHand.technic));
    for (const auto& journal : RestoreWorkspace::journalsIn(m_files, m_store.root())) {
        const std::optional<RestoreRoots> roots
            = journal.record ? rootsOf(*journal.record, m_storeFolder, m_inHand.instance, m_inHand.technic) : m_inHand;
        for (const auto& folder : journal.folders) {
            if (roots && folder.is_absolute() && isWithinRoots(folder, *roots))
                places.push_back(folder);
        }
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

} // namespace orvane
