#pragma once

#include "platform/FileOperations.h"

#include <filesystem>

namespace orvane {

// What the drive that holds a folder allows now, as the system tells it at the moment of asking.
enum class DriveCondition { missing, readOnly, full, writable };

// Missing when the folder is not there; read-only when its file system is mounted so or refuses a
// small probe file written through `files` (and removed at once); full when it refuses it for space
// or less than a mebibyte is free.
DriveCondition driveConditionOf(const std::filesystem::path& folder, FileOperations& files);

} // namespace orvane
