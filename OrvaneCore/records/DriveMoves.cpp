#include "records/DriveMoves.h"

#include "platform/SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane {

bool renameFormRefused(const std::system_error& error)
{
    const int value = error.code().value();
    const bool errnoCategory
        = error.code().category() == std::generic_category() || error.code().category() == std::system_category();
    return errnoCategory && (value == EINVAL || value == EOPNOTSUPP || value == ENOSYS);
}

void moveWithoutReplacing(FileOperations& files, const FolderItem& from, const FolderItem& to,
                          const DriveAbilities& drive)
{
    if (drive.exclusiveRename) {
        try {
            files.moveNoReplaceAt(from, to);
            return;
        } catch (const std::system_error& error) {
            if (!renameFormRefused(error))
                throw;
        }
    }
    // The look and the rename are as close as they can be; what this leaves open is a file made at
    // `to` in between, which the callers' stamps of what they moved then show.
    struct stat st {};
    if (::fstatat(to.folder, to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        throwSystemError(EEXIST, "move", to.path);
    if (errno != ENOENT)
        throwErrno("move", to.path);
    files.renameAt(from, to);
}

} // namespace orvane
