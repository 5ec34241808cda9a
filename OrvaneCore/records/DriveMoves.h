#pragma once

#include "platform/FileOperations.h"
#include "records/DriveAbilities.h"

#include <system_error>

namespace orvane {

// True when a drive refuses the exclusive or exchanging form of rename as such (EINVAL from sshfs, NFS
// and SMB clients and from FAT, exFAT and NTFS through FUSE; ENOSYS, EOPNOTSUPP): nothing was changed.
bool renameFormRefused(const std::system_error& error);

// Moves `from` to `to`, never over anything: by an exclusive rename, or on a drive that refuses that
// form (`drive` says so, or its refusal shows it), by a plain rename right after a look found nothing
// at `to` (EEXIST when something is there). Failures throw std::system_error.
void moveWithoutReplacing(FileOperations& files, const FolderItem& from, const FolderItem& to,
                          const DriveAbilities& drive = {});

} // namespace orvane
