#pragma once

namespace orvane {

// What a drive was seen to do in a restore's own work area on it, rather than what a local disk would:
// network and FUSE drives (sshfs, gocryptfs, NFS and SMB clients, FAT, exFAT and NTFS through FUSE)
// each lack some of it. The restore picks, per drive, a method with the same promises.
struct DriveAbilities {
    bool hardLinks = true;         // a file takes a second name
    bool linksKeepIdentity = true; // ...that a look-up shows as the same file (inode and size), stable across look-ups
    bool exclusiveRename = true;   // renameat2 RENAME_NOREPLACE
    bool exchange = true;          // renameat2 RENAME_EXCHANGE
    bool keepsPermissions = true;  // a chmod takes effect (FAT refuses or ignores it)
    bool movesKeepTimes = true;    // a renamed file keeps its modification time (fusefat dates it anew)
};

} // namespace orvane
