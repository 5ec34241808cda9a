#include "platform/DriveCondition.h"

#include "platform/OwnItemNames.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvane {

namespace {

// Less than this free and not even a small world file can be put back.
constexpr std::uint64_t kFullBelow = 1024 * 1024;

// What the drive says to a small write right now: the one answer a mount flag or a permission bit
// cannot give for every file system (a drive that turned read-only after an error, a full FAT).
std::optional<DriveCondition> probeWrite(const std::filesystem::path& folder, FileOperations& files)
{
    const std::filesystem::path probe = folder / ownItemNames::fresh(ownItemNames::probe);
    try {
        files.writeAtomically(probe, QByteArray(), 0600);
        files.removeFile(probe);
        return std::nullopt;
    } catch (const std::system_error& error) {
        switch (error.code().value()) {
        case EROFS:
        case EACCES:
        case EPERM: return DriveCondition::readOnly;
        case ENOSPC:
        case EDQUOT: return DriveCondition::full;
        case ENOENT:
        case ENODEV:
        case ENXIO: return DriveCondition::missing;
        default: return std::nullopt;
        }
    }
}

} // namespace

DriveCondition driveConditionOf(const std::filesystem::path& folder, FileOperations& files)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return DriveCondition::missing;
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return DriveCondition::readOnly;
    if (const auto refused = probeWrite(folder, files))
        return *refused;
    const auto available = files.availableBytes(folder);
    if (available && *available < kFullBelow)
        return DriveCondition::full;
    return DriveCondition::writable;
}

} // namespace orvane
