#pragma once

#include "platform/FileOperations.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

// One key Balanced is in effect on, per the record: where its value from before Balanced is, and
// the value Balanced wrote (the file must still hold it for a restore to touch the key).
struct OverlayKeyOrigin {
    QString key;
    QString backupId;                  // the pre-overlay snapshot holding its value from before; empty: unknown
    std::optional<QJsonValue> written; // nothing: a record of an earlier release, which kept no values
    bool operator==(const OverlayKeyOrigin&) const = default;
};

// The keys of one overlay file Balanced is in effect on, per the record. An entry with no keys
// says Balanced is in effect on nothing of the file (it was restored, or changed since).
struct OverlayOriginal {
    QString path; // the file's identity (OverlayTargets::identity)
    std::vector<OverlayKeyOrigin> keys;
    const OverlayKeyOrigin* find(const QString& key) const;
    bool operator==(const OverlayOriginal&) const = default;
};

// The record of Balanced's effect on the overlay files, one entry per file whichever instance
// reaches it. Apply makes it durable before its first write, and a restore updates it after its
// last; every reader checks it against the files, so a kill between the two leaves nothing a
// restore would act on untruly. The snapshots stay the source of the values (verified before use).
struct OverlayOriginals {
    std::vector<OverlayOriginal> files;

    bool operator==(const OverlayOriginals&) const = default;

    // "overlay-originals.json" in Orvane's own folder, beside (not in) the backup store, whose
    // folders old and new releases alike read as backups.
    static std::filesystem::path location(const std::filesystem::path& applicationSupport);

    // Nothing when there is no record, or one that cannot be read (then a restore works from the
    // snapshots as releases before the record did, and the next Apply writes a new record).
    static std::optional<OverlayOriginals> read(FileOperations& files, const std::filesystem::path& location);
    // The record's bytes as they are (nothing: no record, or none that can be read whole).
    static std::optional<QByteArray> readBytes(FileOperations& files, const std::filesystem::path& location);
    // Atomically (synced before it returns), with the folder made when missing; throws the platform's error.
    void write(FileOperations& files, const std::filesystem::path& location) const;
    QByteArray encoded() const;
    // Reads this release's form and the earlier one (an origin per file, no values written).
    static std::optional<OverlayOriginals> decode(const QByteArray& bytes);

    const OverlayOriginal* find(const QString& path) const;
    // The entry of `path`, made empty when missing.
    OverlayOriginal& entry(const QString& path);
};

} // namespace orvane
