#include "records/RestoreRun.h"

#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/DriveMoves.h"
#include "records/RestoreDriveTexts.h"

#include <map>

namespace orvane {

void RestoreRun::noteDriveStopped(const std::system_error& error)
{
    if (driveStopped(error) && !m_driveStopped)
        m_driveStopped = error;
}

void RestoreRun::stopIfDriveStopped(const std::exception_ptr& stopping)
{
    try {
        std::rethrow_exception(stopping);
    } catch (const std::system_error& error) {
        noteDriveStopped(error);
    } catch (...) {
    }
    if (!m_driveStopped || m_manifest.kind != BackupKind::saves)
        return; // the few overlay files are told as any double failure
    // Every file holds its prior or its backed-up bytes, and the records, on disk since before the
    // first replacement, lead the next operation to finish or undo the restore.
    cleanUp(true);
    throw OrvaneError::io(restoreDriveTexts::stoppedWhileReplacing(m_instance, *m_driveStopped, worldStates()));
}

// Each world (a folder of saves/) with how many of its files hold the backed-up bytes: those committed
// that a look does not show back as they were (a look the drive does not answer: as committed).
QStringList RestoreRun::worldStates() const
{
    std::vector<bool> committed(m_prepared.size(), false);
    for (const std::size_t index : m_committed) {
        const auto now = stampIfPossible(m_prepared[index].destination);
        committed[index] = !(now && m_prepared[index].existed && now->sameContent(m_stamps[index].prior));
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
        it->second.first += committed[i] ? 1 : 0;
        ++it->second.second;
    }
    QStringList states;
    for (const QString& world : order)
        states.push_back(restoreDriveTexts::worldState(world, counts[world].first, counts[world].second));
    return states;
}

} // namespace orvane
