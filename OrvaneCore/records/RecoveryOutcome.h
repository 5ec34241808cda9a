#pragma once

#include "model/BackupKind.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace orvane {

// The operation a recovery of interrupted restores runs before. A backup never records a world an
// interrupted restore left mixed: it refuses while one is kept. A restore replaces such a world (the
// way out the refusal names), except right when the recovery first finds it, which it reports instead.
enum class RecoveryPurpose { backup, restore };

// A restore interrupted while it replaced files, as the recovery ended it or its records show it now.
struct EndedRestore {
    BackupKind kind = BackupKind::saves;
    std::vector<QString> worlds; // the worlds of the saves folder its files lie in
    bool finished = false;       // else undone: every file as it was before
    bool operator==(const EndedRestore&) const = default;
};

// A restore whose records are on disk now: not finished nor undone yet, or kept by an earlier attempt.
struct UnfinishedRestore {
    BackupKind kind = BackupKind::saves; // told from its files: its backup may be gone
    std::vector<QString> worlds;
    bool kept = false; // under kept names: an earlier operation said why and named the ways out
    bool operator==(const UnfinishedRestore&) const = default;
};

// What the recovery left of restores that were interrupted while they replaced files.
struct RecoveryOutcome {
    bool keptNow = false; // one was kept as it is just now: the notice says where its files are
    // The undo folders of ones an earlier operation kept, left for the restore to release.
    std::vector<std::filesystem::path> keptBefore;
    std::vector<EndedRestore> ended; // finished or undone just now
};

} // namespace orvane
