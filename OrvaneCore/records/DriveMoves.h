#pragma once

#include "platform/FileOperations.h"
#include "records/DriveAbilities.h"

#include <filesystem>
#include <system_error>

namespace orvane {

// True when a drive refuses the exclusive or exchanging form of rename as such (EINVAL from sshfs, NFS
// and SMB clients and from FAT, exFAT and NTFS through FUSE; ENOSYS, EOPNOTSUPP): nothing was changed.
bool renameFormRefused(const std::system_error& error);

// True when the error is a drive that stopped answering (EIO, ENOTCONN from a FUSE drive whose daemon
// is gone, a network drive's time-outs) or turned read-only (EROFS): no sign of what its files hold.
bool driveStopped(int error);
bool driveStopped(const std::system_error& error);
// Throws std::system_error when a look at `path` fails because its drive stopped: so that a look that
// found nothing is never taken for a change of the world.
void throwIfDriveStopped(const std::filesystem::path& path);

// Moves `from` to `to`, never over anything: by an exclusive rename, or on a drive that refuses that
// form (`drive` says so, or its refusal shows it), by a plain rename right after a look found nothing
// at `to` (EEXIST when something is there). Failures throw std::system_error.
void moveWithoutReplacing(FileOperations& files, const FolderItem& from, const FolderItem& to,
                          const DriveAbilities& drive = {});

} // namespace orvane
