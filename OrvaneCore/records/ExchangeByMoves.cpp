#include "records/ExchangeByMoves.h"

#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/RestoreTemporaryItems.h"

#include <cerrno>

namespace orvane {

namespace {

bool isErrno(const std::system_error& error)
{
    return error.code().category() == std::generic_category() || error.code().category() == std::system_category();
}

// b's bytes stay at `spare` and the restore stops: nothing is moved over anything.
[[noreturn]] void keptAt(const FolderItem& b, const FolderItem& spare)
{
    throw OrvaneError::io(QStringLiteral("Orvane could not put %1 back in place; its bytes were preserved at %2. "
                                         "Do not launch the affected instance.")
                              .arg(pathText(b.path), pathText(spare.path)));
}

} // namespace

bool exchangeRefused(const std::system_error& error)
{
    return renameFormRefused(error);
}

bool hardLinkRefused(const std::system_error& error)
{
    const int value = error.code().value();
    return isErrno(error) && (value == EPERM || value == EMLINK || value == EOPNOTSUPP || value == ENOSYS);
}

void exchangeAt(FileOperations& files, const FolderItem& a, const FolderItem& b, const FolderItem& spare,
                const DriveAbilities& drive)
{
    if (drive.exchange) {
        try {
            files.swapAt(a, b);
            return;
        } catch (const std::system_error& error) {
            if (!exchangeRefused(error))
                throw;
        }
    }
    moveWithoutReplacing(files, b, spare, drive); // a failure here changed nothing
    try {
        moveWithoutReplacing(files, a, b, drive);
    } catch (const std::system_error&) {
        try {
            moveWithoutReplacing(files, spare, b, drive);
        } catch (const std::system_error& back) {
            if (driveStopped(back))
                throw; // the commit record covers b's bytes at `spare`: told as the drive's failure
            keptAt(b, spare);
        }
        throw;
    }
    try {
        moveWithoutReplacing(files, spare, a, drive);
    } catch (const std::system_error&) {
        // Back as they were, or b's bytes named.
        try {
            moveWithoutReplacing(files, b, a, drive);
            moveWithoutReplacing(files, spare, b, drive);
        } catch (const std::system_error& back) {
            if (driveStopped(back))
                throw; // the commit record covers b's bytes at `spare`: told as the drive's failure
            keptAt(b, spare);
        }
        throw;
    }
}

void exchangeAt(FileOperations& files, const FolderItem& a, const FolderItem& b, const DriveAbilities& drive)
{
    const std::filesystem::path name = restoreItems::rollbackName();
    exchangeAt(files, a, b, FolderItem{a.folder, name, a.path.parent_path() / name}, drive);
}

} // namespace orvane
