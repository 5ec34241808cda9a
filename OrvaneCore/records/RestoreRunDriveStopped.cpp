#include "records/RestoreRun.h"

#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/DriveMoves.h"
#include "records/RestoreDriveTexts.h"

#include <cerrno>
#include <map>

#include <sys/stat.h>

namespace orvane {

void RestoreRun::noteDriveStopped(const std::system_error& error)
{
    if (driveStopped(error) && !m_driveStopped)
        m_driveStopped = error;
}

// After a rollback that put every committed file back, only a file the drive stopped in the middle of
// its exchange (its moves could not be undone) keeps the restore from being over.
void RestoreRun::stopIfDriveStopped(const std::exception_ptr& stopping, bool rolledBack)
{
    try {
        std::rethrow_exception(stopping);
    } catch (const std::system_error& error) {
        noteDriveStopped(error);
    } catch (...) {
    }
    if (!m_driveStopped || m_manifest.kind != BackupKind::saves)
        return; // the few overlay files are told as any double failure
    if (rolledBack && (!m_inFlight || inFlightAsItWas()))
        return;
    // Every file holds its prior or its backed-up bytes, and the records, on disk since before the
    // first replacement, lead the next operation to finish or undo the restore.
    cleanUp(true);
    throw OrvaneError::io(restoreDriveTexts::stoppedWhileReplacing(m_instance, *m_driveStopped, worldStates()));
}

// The file the drive stopped in the middle of is back as it was: its prior file at its name, or for a
// new file nothing there.
bool RestoreRun::inFlightAsItWas() const
{
    const PreparedRestoreFile& file = m_prepared[*m_inFlight];
    struct stat st {};
    if (::lstat(file.destination.c_str(), &st) != 0)
        return errno == ENOENT && !file.existed;
    return file.existed && m_drives.sameSinceMoved(stampOf(st), m_stamps[*m_inFlight].prior);
}

// Each world (a folder of saves/) with how many of its files hold the backed-up bytes, as a look shows
// (the staged copy at the file's name); a file the drive does not show counts as it was last known.
QStringList RestoreRun::worldStates() const
{
    std::vector<bool> restored(m_prepared.size(), false);
    for (const std::size_t index : m_committed)
        restored[index] = true;
    for (std::size_t i = 0; i < m_prepared.size(); ++i) {
        if (!restored[i] && m_inFlight != i)
            continue;
        if (const auto now = stampIfPossible(m_prepared[i].destination))
            restored[i] = m_drives.sameSinceMoved(*now, m_stamps[i].stage);
    }
    std::vector<QString> order;
    std::map<QString, std::pair<std::size_t, std::size_t>> counts; // restored, files
    for (std::size_t i = 0; i < m_prepared.size(); ++i) {
        const QStringList parts = m_prepared[i].manifestFile.relativePath.split(QLatin1Char('/'));
        const QString world = parts.size() > 2 && parts.front() == QLatin1String("saves") ? parts[1]
                                                                                        : parts.join(QLatin1Char('/'));
        auto [it, added] = counts.try_emplace(world, 0, 0);
        if (added)
            order.push_back(world);
        it->second.first += restored[i] ? 1 : 0;
        ++it->second.second;
    }
    QStringList states;
    for (const QString& world : order)
        states.push_back(restoreDriveTexts::worldState(world, counts[world].first, counts[world].second));
    return states;
}

} // namespace orvane
