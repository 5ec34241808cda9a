#pragma once

#include "model/BackupManifest.h"
#include "model/InstallInspection.h"
#include "model/OverlayPlan.h"
#include "platform/FileOperations.h"
#include "records/BackupStore.h"
#include "session/overlay/OverlayFileEvidence.h"

#include <memory>
#include <optional>

namespace orvane {

// Whether Apply keeps an existing pre-overlay snapshot rather than taking a new one over files
// that hold Balanced's values already.
namespace OverlaySnapshotToKeep {

// The snapshot a restore would take, when every overlay file holds either what restoring it leaves
// there or what this Apply writes; nothing otherwise (then Apply takes a new snapshot).
std::optional<BackupManifest> find(const BackupStore& store, const std::shared_ptr<FileOperations>& files,
                                   const OverlayPlan& plan, const InstallInspection& inspection,
                                   const OverlayFileEvidence& held);

} // namespace OverlaySnapshotToKeep

} // namespace orvane
