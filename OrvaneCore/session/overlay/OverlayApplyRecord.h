#pragma once

#include "model/BackupManifest.h"
#include "platform/FileOperations.h"
#include "records/BackupStore.h"
#include "session/TransactionalInstaller.h"

#include <filesystem>
#include <vector>

namespace orvane {

// What an Apply tells the record of Balanced's effect before its first write, so that a kill at
// any later write leaves the record naming every key the files may hold Balanced's value of.
namespace OverlayApplyRecord {

// Balanced is about to write `writes` over files `snapshot` holds from just before. A key Balanced
// is still in effect on (recorded, and its file holds the value recorded) keeps its origin; a key
// of a file no record names that holds Balanced's value already may have one from a release that
// kept no record; any other key takes `snapshot` as its origin. Keys recorded that their file no
// longer holds Balanced's value of are dropped. Written durably, only when it changed.
void note(const BackupStore& store, FileOperations& files, const std::filesystem::path& location,
          const std::filesystem::path& instance, const BackupManifest& snapshot,
          const std::vector<TransactionalInstaller::PendingWrite>& writes);

} // namespace OverlayApplyRecord

} // namespace orvane
