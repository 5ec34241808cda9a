/*
 * Reads what an interrupted restore left on disk. gather() flattens the records of its undo
 * folders into one list of files, undo folder paths and set-aside items, and every other member
 * reads those lists, so it has to run first. stateOf and wasReplaced compare each destination's
 * current stamp and measured bytes with the recorded prior and backed-up evidence, looking up undo
 * files by relative path in the undo folders in order. The free functions look at undo folders on
 * their own: whether only the commit record is left, whether a kept folder was emptied, and
 * removing what is left of empty folders.
 */
#include "records/InterruptedRestore.h"

#include "platform/OwnItemNames.h"
#include "platform/PathText.h"
#include "records/FileEvidence.h"
#include "records/WorldRefusals.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

using RecordedFile = RestoreCommitRecord::File;

// Identity needs both stamps: when either file is missing they are not the same, so two absent
// files never match.
bool sameFile(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b)
{
    return a && b && a->device == b->device && a->inode == b->inode;
}

// True when nothing but folders (and `except`) lies below `folder`; false when it cannot be looked through.
bool holdsNoFileBut(const std::filesystem::path& folder, const std::filesystem::path& except)
{
    // The error_code overloads keep the walk from throwing; an error ends the loop and is reported
    // by the final return.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        const auto status = it->symlink_status(statusError);
        // symlink_status judges a link by itself, so even a link to a folder counts as a file here
        // and makes the answer false.
        if (statusError || (!std::filesystem::is_directory(status) && it->path() != except))
            return false;
    }
    return !ec; // a folder that cannot be looked through may hold anything
}

// Whether `now` (the destination's stamp) is the file that was there before the restore.
bool isPriorFile(const RecordedFile& file, const std::optional<FileStamp>& now,
                 const std::optional<std::filesystem::path>& undo)
{
    // Without a recorded device and inode, the destination is the prior file only when it shares
    // device and inode with the undo file, as a second name for the same file does.
    if (file.priorFile)
        return now && now->device == file.priorFile->first && now->inode == file.priorFile->second;
    return undo && sameFile(now, stampIfPossible(*undo));
}

} // namespace

void InterruptedRestore::gather()
{
    // Cleared first, so a second call rebuilds the lists instead of appending duplicates.
    undoFolders.clear();
    files.clear();
    setAside.clear();
    listsFiles = true;
    for (const UndoFolder& folder : folders) {
        undoFolders.push_back(folder.path);
        // One record without a file list makes listsFiles false, yet the files of the other
        // folders are still gathered.
        if (folder.record.files)
            files.insert(files.end(), folder.record.files->begin(), folder.record.files->end());
        else
            listsFiles = false;
        // Aside names in a record are relative to its own undo folder, so they are joined to that
        // folder here; the original path is kept as recorded.
        for (const auto& item : folder.record.setAside)
            setAside.push_back(SetAsideFile{folder.path / item.aside, item.original});
    }
}

bool InterruptedRestore::keptBefore() const
{
    return std::any_of(folders.begin(), folders.end(),
                       [](const UndoFolder& folder) { return restoreItems::isKeptUndoFolder(folder.path); });
}

std::optional<std::filesystem::path> InterruptedRestore::undoFileOf(const QString& relativePath) const
{
    for (const auto& folder : undoFolders) {
        // The first undo folder, in gather order, that holds a file at this relative path wins.
        const std::filesystem::path candidate = folder / pathFromText(relativePath);
        if (stampIfPossible(candidate))
            return candidate;
    }
    return std::nullopt;
}

InterruptedRestore::FileState InterruptedRestore::stateOf(const RecordedFile& file) const
{
    const auto now = stampIfPossible(file.destination);
    // Bytes are measured only for a regular file; anything else at the destination matches neither
    // the backed-up nor the prior evidence.
    const auto measured = now && now->regular ? measureIfPossible(file.destination) : std::nullopt;
    const bool holdsBackup = measured && matchesEvidence(*measured, file.sha256, file.byteCount);
    // A new file: absent means untouched, present with the backed-up bytes means restored, and
    // anything else there means changed.
    if (!file.existed()) {
        if (!now)
            return FileState::untouched;
        return holdsBackup ? FileState::restored : FileState::changed;
    }
    const bool holdsPrior = measured && matchesEvidence(*measured, *file.priorSHA256, *file.priorByteCount);
    const auto undo = undoFileOf(file.relativePath);
    // The destination is gone but its prior bytes sit in an undo file, so the run stopped between
    // the moves that stand in for an exchange.
    if (!now && undo)
        return FileState::movedAside;
    // Still the prior file (its undo file when that is a link, the file it was copied from when a copy):
    // never replaced, but it may have been written in place since.
    if (isPriorFile(file, now, undo))
        return holdsPrior ? FileState::untouched : FileState::changed;
    // A different file holding the prior bytes counts as prior. When prior and backed-up bytes are
    // identical, prior wins. An absent destination with no undo file reaches the last line and
    // ends as changed.
    if (holdsPrior)
        return FileState::prior;
    return holdsBackup ? FileState::restored : FileState::changed;
}

bool InterruptedRestore::wasReplaced(const RecordedFile& file) const
{
    const auto now = stampIfPossible(file.destination);
    // For a file that did not exist, any file now at the destination counts as a replacement.
    if (!file.existed())
        return now.has_value();
    return !isPriorFile(file, now, undoFileOf(file.relativePath));
}

BackupKind InterruptedRestore::kind(const std::optional<ListedBackup>& backup) const
{
    if (backup)
        return backup->manifest.kind;
    // With no backup and no recorded files, all_of is true, so the kind falls back to saves.
    const bool world = std::all_of(files.begin(), files.end(), [](const RecordedFile& file) {
        return file.relativePath.startsWith(QLatin1String("saves/"));
    });
    return world ? BackupKind::saves : BackupKind::manual;
}

std::vector<QString> InterruptedRestore::worldNames() const
{
    std::set<QString> worlds;
    for (const RecordedFile& file : files) {
        const QStringList parts = file.relativePath.split(QLatin1Char('/'));
        // A world needs at least three parts: "saves/New World/level.dat" gives "New World", while
        // "saves/options.txt" has two parts and names none. The set drops duplicates and keeps the
        // names sorted.
        if (parts.size() > 2 && parts.front() == QLatin1String("saves"))
            worlds.insert(parts.at(1));
    }
    return {worlds.begin(), worlds.end()};
}

bool InterruptedRestore::holdsSetAside(const std::filesystem::path& undoFolder, SetAsideItems which) const
{
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(undoFolder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Only entries directly in the undo folder with a fresh set-aside name count; for
        // unlisted, the full path is compared with the gathered aside paths. An unreadable folder
        // yields false.
        if (ownItemNames::isFresh(it->path().filename().native(), ownItemNames::setAside)
            && (which == SetAsideItems::any
                || std::none_of(setAside.begin(), setAside.end(),
                                [&](const SetAsideFile& item) { return item.aside == it->path(); })))
            return true;
    }
    return false;
}

std::optional<std::filesystem::path> InterruptedRestore::linkOnTheWay() const
{
    // Folder by folder: a world has tens of thousands of files in a few of them.
    std::set<std::filesystem::path> folders;
    for (const RecordedFile& file : files)
        folders.insert(file.destination.parent_path());
    for (const SetAsideFile& item : setAside)
        folders.insert(item.original.parent_path());
    for (const auto& folder : folders) {
        // The instance root is tried before the technic root, and only the first root that
        // contains the folder is searched for a link; break skips the rest.
        for (const auto* root : {&roots.instance, roots.technic ? &*roots.technic : nullptr}) {
            if (root && isSameOrContained(folder, *root)) {
                if (auto link = firstSymbolicLink(folder, *root))
                    return link;
                break;
            }
        }
    }
    return std::nullopt;
}

bool InterruptedRestore::liesWithinRoots() const
{
    const auto within = [&](const std::filesystem::path& folder) {
        return isSameOrContained(folder, roots.instance) || (roots.technic && isSameOrContained(folder, *roots.technic));
    };
    return std::all_of(files.begin(), files.end(),
                       [&](const RecordedFile& file) { return within(file.destination.parent_path()); })
        && std::all_of(setAside.begin(), setAside.end(), [&](const SetAsideFile& item) {
               // Set-aside originals must lie below the instance root; the technic root does not
               // count for them.
               return isSameOrContained(item.original.parent_path(), roots.instance);
           });
}

bool InterruptedRestore::touchedAny() const
{
    // Any set-aside item in any undo folder counts as touched, even one the records do not list.
    return std::any_of(undoFolders.begin(), undoFolders.end(),
                       [&](const std::filesystem::path& folder) { return holdsSetAside(folder, SetAsideItems::any); })
        || std::any_of(files.begin(), files.end(), [&](const RecordedFile& file) { return wasReplaced(file); });
}

bool holdsOnlyItsRecord(const std::filesystem::path& undoFolder)
{
    return holdsNoFileBut(undoFolder, RestoreCommitRecord::fileIn(undoFolder));
}

bool wasEmptied(const InterruptedRestore::UndoFolder& folder)
{
    const auto& files = folder.record.files;
    // All three must hold: a kept name, a record that promised undo data, and nothing left but
    // folders and the record. A record listing no prior files and no set-aside items never counts
    // as emptied.
    const bool listsUndoData = !folder.record.setAside.empty()
        || (files && std::any_of(files->begin(), files->end(), [](const RecordedFile& file) { return file.existed(); }));
    return restoreItems::isKeptUndoFolder(folder.path) && listsUndoData
        && holdsNoFileBut(folder.path, RestoreCommitRecord::fileIn(folder.path));
}

void removeEmptyFolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        if (std::filesystem::is_directory(it->symlink_status(statusError)) && !statusError)
            folders.push_back(it->path());
    }
    // A child's path is longer than its parent's, so sorting by length, longest first, removes
    // children before parents; the folder itself is appended last.
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return a.native().size() > b.native().size(); });
    folders.push_back(folder);
    // rmdir never removes a file, nor follows a link put in a folder's place.
    for (const auto& empty : folders)
        ::rmdir(empty.c_str());
}

std::vector<RecordedFile> filesOfManifest(const BackupManifest& manifest, const InterruptedRestore& restore)
{
    std::vector<RecordedFile> files;
    for (const BackupFile& file : manifest.files) {
        // Prior fields start empty and are filled only when an undo file for the path exists and
        // can be measured now.
        RecordedFile recorded{file.relativePath, standardised(pathFromText(file.originalPath)), file.sha256,
                              file.byteCount, std::nullopt, std::nullopt, std::nullopt};
        if (const auto undo = restore.undoFileOf(file.relativePath)) {
            if (const auto prior = measureIfPossible(*undo)) {
                recorded.priorSHA256 = prior->sha256;
                recorded.priorByteCount = std::int64_t(prior->byteCount);
            }
        }
        files.push_back(std::move(recorded));
    }
    return files;
}

bool isOccupiedAgain(const SetAsideFile& item)
{
    // Both exist: the set-aside copy is still in the undo folder, and something new occupies the
    // original path.
    return stampIfPossible(item.aside) && stampIfPossible(item.original);
}

} // namespace orvane
