#pragma once

#include "model/BackupManifest.h"

#include <filesystem>
#include <optional>

namespace orvane {

// Which backups belong to an instance, decided by what the disk shows now rather than by the absolute
// paths a manifest recorded when the backup was made. Listing and restoring ask only here.
namespace backupOwnership {
// The manifest as it applies to the instance at `instance` (standardised, absolute), or nothing when
// the backup is another instance's. A backup recorded for this very folder is its own; so is one
// whose recorded folder is this one reached another way (a linked home), and one whose recorded
// folder is gone while the store at `storeRoot` moved with the instance (a home copied or renamed, a
// new user name): the same path below the folder they share then, in its old place. For the last two
// every recorded path is carried to where the instance is now.
std::optional<BackupManifest> forInstance(const BackupManifest& manifest, const std::filesystem::path& instance,
                                          const std::filesystem::path& storeRoot);

// The manifest with its recorded instance folder and every path below the part it does not share with
// `instance` carried there (the paths it shares at its end stay): what a restore onto `instance`
// recorded as its destinations.
BackupManifest carriedTo(const BackupManifest& manifest, const std::filesystem::path& instance);
} // namespace backupOwnership

} // namespace orvane
