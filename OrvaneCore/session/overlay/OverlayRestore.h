#pragma once

#include "model/RestoreResult.h"
#include "platform/FileOperations.h"
#include "records/BackupStore.h"
#include "records/ListedBackup.h"
#include "session/overlay/BalancedOverlay.h"
#include "session/overlay/OverlayFileReplacement.h"
#include "session/overlay/OverlayOriginals.h"

#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// What undoing Balanced changes, decided from the files as they are now: a key goes back only
// where Balanced is in effect on it (recorded, and its file still holds the value Balanced wrote),
// to its value in the verified snapshot the record names. A store without the record works from
// its newest verified pre-overlay snapshot, with the keys and values Balanced writes now. A key
// whose value from before is not known is left as it is, and named.
class OverlayRestore final {
public:
    // The overlay as Apply would write it now: the keys and values a store without the record (or
    // with an earlier release's record, which kept no values) is read with. Called at most once.
    using Overlay = std::function<BalancedOverlay()>;

    struct Decision {
        std::vector<OverlayFileReplacement::Change> changes;
        RestoreResult result;      // files, snapshot and verification; no message
        OverlayOriginals record;   // what the record says once the changes are made
        QStringList unknown;       // "<file name> <key>" of keys in effect that cannot be put back
        bool inEffect = false;     // Balanced is in effect on some key
    };

    OverlayRestore(const BackupStore& store, std::shared_ptr<FileOperations> files, std::filesystem::path instance);

    // Throws OrvaneError::backupMissing (or what made every snapshot fail) for a store without the
    // record and without a snapshot that verifies, or whose recorded snapshot is gone; backupCorrupt
    // for a snapshot that fails; the
    // target file checks' errors as Apply throws them.
    Decision decide(const std::optional<OverlayOriginals>& record, const std::vector<std::filesystem::path>& targets,
                    const Overlay& balanced);

    // The sentence a restore shows: `restored` is the text of one that changed files.
    static QString message(const Decision& decision, const QString& restored);

private:
    struct FileWork;

    const BalancedOverlay& overlay(const Overlay& balanced);
    std::vector<OverlayKeyOrigin> unrecordedEffects(const std::filesystem::path& file, const Overlay& balanced);
    void restoreFile(FileWork& work, Decision& decision);
    const ListedBackup* snapshot(const QString& id);

    const BackupStore& m_store;
    std::shared_ptr<FileOperations> m_files;
    std::filesystem::path m_instance;
    std::map<QString, std::optional<ListedBackup>> m_snapshots; // verified, by id
    std::optional<BalancedOverlay> m_overlay;
    std::optional<ListedBackup> m_latest;
};

} // namespace orvane
