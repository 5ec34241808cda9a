#pragma once

#include "support/ForwardingFileOperations.h"

#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace orvane::test {

// Real file operations that remember every change to a folder's entries (renames, swaps, links,
// removals, new files and folders) until a flush covers it: syncDirectory of each folder it changed,
// or syncFileSystem. dropUnflushed() then undoes, last first, what a power cut may lose, the way a
// file system that journals nothing (FAT, exFAT) can lose it. Removed files are kept in `stash` (on
// the same file system) so that a dropped removal gives back the very file.
class FlushRecordingFileOperations final : public ForwardingFileOperations {
public:
    FlushRecordingFileOperations(std::filesystem::path stash,
                                 std::shared_ptr<FileOperations> real = FileOperations::system());

    // Undoes every change not yet flushed, except those whose every folder `keep` accepts (each folder
    // reaches the disk on its own, in any order, when nothing orders it). Last first, best effort.
    void dropUnflushed(const std::function<bool(const std::filesystem::path& folder)>& keep = {});
    std::size_t unflushedCount() const;

    void writeAtomically(const std::filesystem::path& path, const QByteArray& bytes, mode_t mode) override;
    CopiedFile cloneOrCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                           bool durable) override;
    void swap(const std::filesystem::path& a, const std::filesystem::path& b) override;
    void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void removeFile(const Path& p) override { removeFileAt(FolderItem{AT_FDCWD, p, p}); }
    void createDirectories(const std::filesystem::path& path, mode_t mode) override;
    void syncDirectory(const Path& p) override { m_real->syncDirectory(p); flushed(p); }
    void hardLink(const Path& e, const Path& l) override { hardLinkAt({AT_FDCWD, e, e}, {AT_FDCWD, l, l}); }
    void syncFileSystem(const std::filesystem::path& path) override;
    void swapAt(const FolderItem& a, const FolderItem& b) override;
    void moveNoReplaceAt(const FolderItem& from, const FolderItem& to) override;
    void hardLinkAt(const FolderItem& existing, const FolderItem& link) override;
    void removeFileAt(const FolderItem& item) override;

private:
    struct Change {
        std::set<std::filesystem::path> folders; // not flushed since
        std::function<void()> undo;
    };
    void record(std::set<std::filesystem::path> folders, std::function<void()> undo);
    void flushed(const std::filesystem::path& folder);
    // Links the file at `item` into the stash; returns its name there.
    std::filesystem::path keep(const FolderItem& item);
    std::function<void()> renameBack(const std::filesystem::path& from, const std::filesystem::path& to);

    const std::filesystem::path m_stash;
    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
    int m_stashed = 0;
};

} // namespace orvane::test
