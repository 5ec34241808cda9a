/*
 * Gates every write and backs up or restores worlds. writeGuard is the shared gate: it reuses the
 * cached inspection or inspects anew, runs an optional test, refuses an archive copy under
 * Minecraft Backups unless the instance was chosen explicitly, refuses while anything runs, then
 * refuses a missing instance. World backups use the store at worldBackupsFolder(), apart from the
 * overlay store at m_paths.backups. Public methods take m_mutex and work through the Locked&
 * overloads, and latestBackups keeps the newest overlay manifest in m_lastBackup.
 */
#include "session/CompanionSession.h"

#include "model/ByteCountFormat.h"
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "session/EntryExists.h"
#include "technic/LauncherAdapter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvane {

namespace {

const QString archiveCopyText = QStringLiteral(
    "This is an archive copy under Minecraft Backups. Choose that folder explicitly if you intend to change it, or "
    "install Tekkit 2 in official Technic.");

const QString worldBackupNotes = QStringLiteral(
    "Worlds only. Overlay restore will not revert these files. Sources were bounded and checked for symbolic links.");

// A plain substring test on the whole path, so "/x/Minecraft Backups old/pack" also counts.
bool isUnderMinecraftBackups(const std::filesystem::path& instance)
{
    return pathText(instance).contains(QLatin1String("Minecraft Backups"));
}

} // namespace

void CompanionSession::requireNotArchiveCopy(Locked&, const InstallInspection& inspection) const
{
    if (inspection.instanceRoot && isUnderMinecraftBackups(*inspection.instanceRoot) && !m_instanceChosenExplicitly)
        throw OrvaneError::overlayRefused(archiveCopyText);
}

bool CompanionSession::isTechnicRunning() const
{
    return LauncherAdapter(m_opener, m_processes).isTechnicRunning();
}

// testFirst sees the inspection before any other check, so its refusal wins over the archive,
// running and missing-instance refusals.
InstallInspection CompanionSession::writeGuard(Locked& locked,
                                              const std::function<void(const InstallInspection&)>& testFirst)
{
    // The cached inspection is reused as it stands and is not refreshed here.
    InstallInspection inspection = m_lastInspection ? *m_lastInspection : inspectCertified(locked);
    if (testFirst)
        testFirst(inspection);
    requireNotArchiveCopy(locked, inspection);
    // Without an instance no game can be told from another's: any game Java refuses, before the
    // missing instance does.
    LauncherAdapter(m_opener, m_processes).ensureNothingRunning(inspection.instanceRoot);
    if (!inspection.instanceRoot)
        throw OrvaneError::tekkitMissing();
    return inspection;
}

WorldBackupResult CompanionSession::backUpWorlds()
{
    Locked locked(m_mutex);
    const InstallInspection inspection = writeGuard(locked);
    const std::filesystem::path instance = *inspection.instanceRoot;
    // Any entry named saves passes this check, not only a folder.
    if (!entryExists(instance / "saves"))
        throw OrvaneError::io(QStringLiteral("No saves folder in this instance. Orvane will not invent a world."));
    BackupStore store = makeBackupStore(worldBackupsFolder());
    BackupManifest manifest = store.createWorldBackup(instance, worldBackupNotes);
    return WorldBackupResult{std::move(manifest), store.interruptedRestoreNotice()};
}

CompanionSession::LatestBackups CompanionSession::latestBackups()
{
    Locked locked(m_mutex);
    return latestBackups(locked);
}

CompanionSession::LatestBackups CompanionSession::latestBackups(Locked&)
{
    // Without an instance, the cached overlay backup is dropped as well.
    if (!m_lastInspection || !m_lastInspection->instanceRoot) {
        m_lastBackup.reset();
        return {};
    }
    const std::filesystem::path instance = *m_lastInspection->instanceRoot;
    LatestBackups latest;
    latest.overlay = latestOverlayBackup(instance);
    try {
        if (auto world = makeBackupStore(worldBackupsFolder()).latestBackup(instance, BackupKind::saves))
            latest.world = std::move(world->manifest);
    } catch (const std::exception&) {
        // An unreadable world store shows as no world backup.
    }
    m_lastBackup = latest.overlay;
    return latest;
}

std::optional<BackupManifest> CompanionSession::latestOverlayBackup(const std::filesystem::path& instanceRoot) const
{
    const BackupStore store = makeBackupStore(m_paths.backups);
    // Asks first for the newest preOverlay backup and, failing that, for the newest backup with no
    // kind given.
    for (const std::optional<BackupKind> kind : {std::optional<BackupKind>(BackupKind::preOverlay),
                                                 std::optional<BackupKind>()}) {
        try {
            if (auto backup = store.latestBackup(instanceRoot, kind))
                return std::move(backup->manifest);
        } catch (const std::exception&) {
            // Unreadable counts as none; the next question may still find one.
        }
    }
    return std::nullopt;
}

RestoreResult CompanionSession::restoreWorlds()
{
    Locked locked(m_mutex);
    const InstallInspection inspection = writeGuard(locked);
    BackupStore store = makeBackupStore(worldBackupsFolder());
    RestoreResult result =
        store.restoreLatestBackup(*inspection.instanceRoot, inspection.technicRoot, BackupKind::saves);
    // The verified byte count is clamped to the int64 maximum before conversion, so 2^63 becomes
    // 2^63−1 and never shows negative.
    const std::uint64_t byteCap = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const auto bytes = std::int64_t(std::min(result.verification.verifiedByteCount, byteCap));
    result.message = QStringLiteral("World recovery verified from backup %1: %2 files from the backup (%3) matched "
                                    "SHA-256. Saves files added after the backup were left unchanged. Overlay files "
                                    "were not changed.")
                         .arg(result.backupId, QString::number(result.verification.verifiedFileCount),
                              fileByteCountText(bytes));
    if (const auto& notice = store.interruptedRestoreNotice())
        result.message = *notice + QLatin1Char(' ') + *result.message;
    return result;
}

} // namespace orvane
