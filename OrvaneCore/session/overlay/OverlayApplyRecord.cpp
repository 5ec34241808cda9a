#include "session/overlay/OverlayApplyRecord.h"

#include "session/SnapshotFile.h"
#include "session/overlay/OverlayKeyValue.h"
#include "session/overlay/OverlayOriginals.h"
#include "session/overlay/OverlayTargets.h"
#include "session/overlay/UnrecordedOverlayOrigin.h"
#include "technic/TechnicFileReading.h"

namespace orvane::OverlayApplyRecord {

namespace {

// The keys of one file after this Apply, from its entry before (`was`) and the file as it is now.
std::vector<OverlayKeyOrigin> keysAfter(const BackupStore& store, FileOperations& files,
                                        const std::filesystem::path& instance, const BackupManifest& snapshot,
                                        const TransactionalInstaller::PendingWrite& write, const OverlayOriginal* was)
{
    const bool options = OverlayKeyValue::isOptions(write.file);
    const std::optional<QByteArray> current = readFileIfPossible(files, write.file, technicFileByteLimit, false);
    std::vector<OverlayKeyOrigin> keys;
    if (was) { // a key this Apply leaves alone stays recorded while its file holds Balanced's value
        for (const OverlayKeyOrigin& key : was->keys) {
            if (!write.keys.contains(key.key) && key.written
                && OverlayKeyValue::in(current, key.key, options) == key.written)
                keys.push_back(key);
        }
    }
    for (const QString& key : write.keys) {
        const std::optional<QJsonValue> value = OverlayKeyValue::in(write.bytes, key, options);
        const std::optional<QJsonValue> now = OverlayKeyValue::in(current, key, options);
        const OverlayKeyOrigin* recorded = was ? was->find(key) : nullptr;
        std::optional<QString> origin;
        if (recorded && now == recorded->written.value_or(value.value_or(QJsonValue())))
            origin = recorded->backupId; // still in effect
        else if (!was && now && now == value)
            origin = UnrecordedOverlayOrigin::find(store, files, instance, snapshot.id, write.file, key, *value);
        if (!origin)
            origin = SnapshotFile::isKnown(snapshot, write.file) ? snapshot.id : QString();
        keys.push_back({key, *origin, value});
    }
    return keys;
}

} // namespace

void note(const BackupStore& store, FileOperations& files, const std::filesystem::path& location,
          const std::filesystem::path& instance, const BackupManifest& snapshot,
          const std::vector<TransactionalInstaller::PendingWrite>& writes)
{
    const std::optional<OverlayOriginals> before = OverlayOriginals::read(files, location);
    OverlayOriginals record = before.value_or(OverlayOriginals{});
    for (const auto& write : writes) {
        const QString path = OverlayTargets::identity(write.file);
        const OverlayOriginal* was = record.find(path);
        std::vector<OverlayKeyOrigin> keys = keysAfter(store, files, instance, snapshot, write, was);
        record.entry(path).keys = std::move(keys);
    }
    if (record != before)
        record.write(files, location);
}

} // namespace orvane::OverlayApplyRecord
