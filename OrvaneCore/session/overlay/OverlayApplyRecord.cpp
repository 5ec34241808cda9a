/*
 * Updates the overlay record before Apply writes. note reads the current record and carries its
 * entries to where the files are now. It then builds the BalancedOverlay from the writes. For each
 * written file, the entry's keys are replaced with keysAfter's list: recorded keys this write
 * leaves alone that still hold their value, then each written key with its origin backup id. The
 * record is written only when it differs from what was read.
 */
#include "session/overlay/OverlayApplyRecord.h"

#include "session/SnapshotFile.h"
#include "session/overlay/BalancedOverlay.h"
#include "session/overlay/OverlayKeyValue.h"
#include "session/overlay/OverlayOriginals.h"
#include "session/overlay/OverlayRecordPlaces.h"
#include "session/overlay/OverlayTargets.h"
#include "session/overlay/UnrecordedOverlayOrigin.h"
#include "technic/TechnicFileReading.h"

namespace orvane::OverlayApplyRecord {

namespace {

// The keys of one file after this Apply, from its entry before (`was`) and the file as it is now.
std::vector<OverlayKeyOrigin> keysAfter(const BackupStore& store, FileOperations& files,
                                        const std::filesystem::path& instance, const BackupManifest& snapshot,
                                        const BalancedOverlay::File& write, const OverlayOriginal* was)
{
    const bool options = write.options;
    const std::optional<QByteArray> current = readFileIfPossible(files, write.path, technicFileByteLimit, false);
    std::vector<OverlayKeyOrigin> keys;
    // A recorded key this write does not set survives only if it has a written value and the file
    // still holds exactly that value; otherwise it leaves the entry.
    if (was) { // a key this Apply leaves alone stays recorded while its file holds Balanced's value
        for (const OverlayKeyOrigin& key : was->keys) {
            if (!write.find(key.key) && key.written
                && OverlayKeyValue::in(current, key.key, options) == key.written)
                keys.push_back(key);
        }
    }
    for (const BalancedOverlay::Key& key : write.keys) {
        const std::optional<QJsonValue> now = OverlayKeyValue::in(current, key.name, options);
        const OverlayKeyOrigin* recorded = was ? was->find(key.name) : nullptr;
        std::optional<QString> origin;
        // Origin order: a recorded key keeps its backupId when the file holds its recorded value,
        // or Balanced's new value when none was recorded; a file with no entry that already holds
        // the new value may take an older backup from UnrecordedOverlayOrigin.
        if (recorded && now == recorded->written.value_or(key.value))
            origin = recorded->backupId; // still in effect
        else if (!was && now == key.value)
            origin = UnrecordedOverlayOrigin::find(store, files, instance, snapshot.id, write.path, key.name, key.value);
        if (!origin)
            origin = SnapshotFile::isKnown(snapshot, write.path) ? snapshot.id : QString();
        // Balanced's value is stored with the key so a later check can compare the file against
        // it.
        keys.push_back({key.name, *origin, key.value});
    }
    return keys;
}

} // namespace

void note(const BackupStore& store, FileOperations& files, const std::filesystem::path& location,
          const std::filesystem::path& instance, const BackupManifest& snapshot,
          const std::vector<TransactionalInstaller::PendingWrite>& writes)
{
    const std::optional<OverlayOriginals> before = OverlayOriginals::read(files, location);
    const BalancedOverlay overlay = BalancedOverlay::of(writes);
    std::vector<std::filesystem::path> written;
    for (const BalancedOverlay::File& write : overlay.files)
        written.push_back(write.path);
    // Entries recorded before the home moved are the files' where they are now.
    OverlayOriginals record = OverlayRecordPlaces::carried(before.value_or(OverlayOriginals{}), written, instance,
                                                           store.root());
    for (const BalancedOverlay::File& write : overlay.files) {
        const QString path = OverlayTargets::identity(write.path);
        const OverlayOriginal* was = record.find(path);
        std::vector<OverlayKeyOrigin> keys = keysAfter(store, files, instance, snapshot, write, was);
        record.entry(path).keys = std::move(keys);
    }
    // A record that could not be read compares unequal to any value, so the first note always
    // writes one, even when empty.
    if (record != before)
        record.write(files, location);
}

} // namespace orvane::OverlayApplyRecord
