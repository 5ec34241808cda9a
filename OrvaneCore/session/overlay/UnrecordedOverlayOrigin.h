#pragma once

#include "platform/FileOperations.h"
#include "records/BackupStore.h"

#include <QJsonValue>
#include <QString>

#include <filesystem>
#include <optional>

namespace orvane {

// The origin of a key of an overlay file no record names, which holds Balanced's value: Balanced
// may have been applied by a release that kept no record, and the file never becomes its own
// origin. The newest earlier pre-overlay snapshot of the instance whose verified copy of the file
// holds another value of that key (or lacks it) is where its value from before is.
namespace UnrecordedOverlayOrigin {

// `snapshotId` is the snapshot taken for this Apply (never the answer). Nothing when no such
// snapshot is found. Snapshots that no longer verify are passed over; never throws for them.
std::optional<QString> find(const BackupStore& store, FileOperations& files, const std::filesystem::path& instance,
                            const QString& snapshotId, const std::filesystem::path& file, const QString& key,
                            const QJsonValue& balanced);

} // namespace UnrecordedOverlayOrigin

} // namespace orvane
