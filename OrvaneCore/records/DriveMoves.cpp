/*
 * Sorts rename and drive errors into kinds, and moves an item without replacing anything at its
 * target. It uses an exclusive rename first, and falls back to a look then a plain rename when the
 * drive refuses that form.
 */
#include "records/DriveMoves.h"

#include "platform/SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane {

bool renameFormRefused(const std::system_error& error)
{
    const int value = error.code().value();
    // Only errno-valued categories count, so a code from another category that happens to share
    // the number is not taken as a refusal.
    const bool errnoCategory
        = error.code().category() == std::generic_category() || error.code().category() == std::system_category();
    return errnoCategory && (value == EINVAL || value == EOPNOTSUPP || value == ENOSYS);
}

bool driveStopped(int error)
{
    // Anything else, ENOENT for one, is a real answer about the file, not a silent drive.
    switch (error) {
    case EIO:
    case ENOTCONN:
    case EROFS:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
    case ESHUTDOWN:
        return true;
    default:
        return false;
    }
}

bool driveStopped(const std::system_error& error)
{
    const bool errnoCategory
        = error.code().category() == std::generic_category() || error.code().category() == std::system_category();
    return errnoCategory && driveStopped(error.code().value());
}

void throwIfDriveStopped(const std::filesystem::path& path)
{
    struct stat st {};
    // A look that fails with ENOENT returns quietly; only a stopped drive throws.
    if (::lstat(path.c_str(), &st) != 0 && driveStopped(errno))
        throwErrno("stat", path);
}

void moveWithoutReplacing(FileOperations& files, const FolderItem& from, const FolderItem& to,
                          const DriveAbilities& drive)
{
    // A drive already known to refuse the form is not asked again.
    if (drive.exclusiveRename) {
        try {
            files.moveNoReplaceAt(from, to);
            return;
        } catch (const std::system_error& error) {
            // Other errors, EEXIST among them, are real outcomes and pass on.
            if (!renameFormRefused(error))
                throw;
        }
    }
    // The look and the rename are as close as they can be; what this leaves open is a file made at
    // `to` in between, which the callers' stamps of what they moved then show.
    struct stat st {};
    // The link itself is looked at, so a dangling link at `to` still counts as something there.
    if (::fstatat(to.folder, to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        throwSystemError(EEXIST, "move", to.path);
    // Any failure other than absence, such as EACCES, throws rather than renaming blind.
    if (errno != ENOENT)
        throwErrno("move", to.path);
    files.renameAt(from, to);
}

} // namespace orvane
