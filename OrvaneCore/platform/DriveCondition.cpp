#include "platform/DriveCondition.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

namespace {

// Less than this free and not even a small world file can be put back.
constexpr std::uint64_t kFullBelow = 1024 * 1024;

} // namespace

DriveCondition driveConditionOf(const std::filesystem::path& folder, FileOperations& files)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return DriveCondition::missing;
    struct statvfs fs {};
    if ((::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        || (::access(folder.c_str(), W_OK) != 0 && errno == EROFS))
        return DriveCondition::readOnly;
    const auto available = files.availableBytes(folder);
    if (available && *available < kFullBelow)
        return DriveCondition::full;
    return DriveCondition::writable;
}

} // namespace orvane
