#pragma once

#include "platform/FileOperations.h"

#include <filesystem>

namespace orvane {

// What the drive that holds a folder allows now, as the system tells it at the moment of asking.
enum class DriveCondition { missing, readOnly, full, writable };

// Missing when the folder is not there; read-only when its file system is mounted so or refuses
// writes; full when less than a mebibyte is free (as `files` reports it).
DriveCondition driveConditionOf(const std::filesystem::path& folder, FileOperations& files);

} // namespace orvane
