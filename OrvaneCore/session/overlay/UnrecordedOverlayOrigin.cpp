#include "session/overlay/UnrecordedOverlayOrigin.h"

#include "platform/PathText.h"
#include "session/SnapshotFile.h"
#include "session/overlay/OverlayKeyValue.h"
#include "technic/TechnicFileReading.h"

namespace orvane::UnrecordedOverlayOrigin {

namespace {

// The file as `backup` holds it: its copy, nothing where it did not exist then; no answer (false)
// when the backup does not know the file or its copy is not what the manifest records.
bool heldBy(FileOperations& files, const ListedBackup& backup, const std::filesystem::path& file,
            std::optional<QByteArray>& bytes)
{
    const BackupFile* copy = SnapshotFile::copyOf(backup.manifest, file);
    if (!copy) {
        bytes.reset();
        return SnapshotFile::isKnown(backup.manifest, file);
    }
    bytes = readFileIfPossible(files, backup.directory / pathFromText(copy->relativePath), technicFileByteLimit,
                               false);
    return bytes && SnapshotFile::matchesCopy(*bytes, *copy);
}

} // namespace

std::optional<QString> find(const BackupStore& store, FileOperations& files, const std::filesystem::path& instance,
                            const QString& snapshotId, const std::filesystem::path& file, const QString& key,
                            const QJsonValue& balanced)
{
    std::vector<ListedBackup> backups;
    try {
        backups = store.restorableBackups(instance, BackupKind::preOverlay);
    } catch (const std::exception&) {
        return std::nullopt; // an unreadable store has no earlier origin to offer
    }
    const bool options = OverlayKeyValue::isOptions(file);
    for (const ListedBackup& backup : backups) {
        std::optional<QByteArray> before;
        if (backup.manifest.id == snapshotId || backup.manifest.kind != BackupKind::preOverlay
            || !heldBy(files, backup, standardised(file), before))
            continue;
        if (OverlayKeyValue::in(before, key, options) != balanced)
            return backup.manifest.id;
    }
    return std::nullopt;
}

} // namespace orvane::UnrecordedOverlayOrigin
