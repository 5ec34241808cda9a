#include "support/FlushRecordingFileOperations.h"

#include "platform/SystemError.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace orvane::test {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    return path.lexically_normal().parent_path();
}

// Puts `path`'s folders back when a later change (outside these operations) removed them.
void makeFolderOf(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
}

} // namespace

FlushRecordingFileOperations::FlushRecordingFileOperations(std::filesystem::path stash,
                                                           std::shared_ptr<FileOperations> real)
    : ForwardingFileOperations(std::move(real)), m_stash(std::move(stash))
{
    std::filesystem::create_directories(m_stash);
}

void FlushRecordingFileOperations::record(std::set<std::filesystem::path> folders, std::function<void()> undo)
{
    std::lock_guard lock(m_mutex);
    m_changes.push_back(Change{std::move(folders), std::move(undo)});
}

void FlushRecordingFileOperations::flushed(const std::filesystem::path& folder)
{
    std::lock_guard lock(m_mutex);
    const auto normal = folder.lexically_normal();
    // A folder below that is gone now went with its entries once its removal here is on disk.
    std::error_code ec;
    for (Change& change : m_changes) {
        std::erase_if(change.folders, [&](const std::filesystem::path& changed) {
            return changed == normal
                || (changed.native().starts_with(normal.native() + '/')
                    && !std::filesystem::exists(std::filesystem::symlink_status(changed, ec)));
        });
    }
    std::erase_if(m_changes, [](const Change& change) { return change.folders.empty(); });
}

void FlushRecordingFileOperations::dropUnflushed(const std::function<bool(const std::filesystem::path&)>& keep)
{
    std::vector<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        changes.swap(m_changes);
    }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (keep && std::all_of(it->folders.begin(), it->folders.end(), keep))
            continue;
        try {
            it->undo();
        } catch (...) {
            // Best effort: a change whose items later ones moved on stays as it is.
        }
    }
}

std::size_t FlushRecordingFileOperations::unflushedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changes.size();
}

std::filesystem::path FlushRecordingFileOperations::keep(const FolderItem& item)
{
    std::filesystem::path kept;
    {
        std::lock_guard lock(m_mutex);
        kept = m_stash / std::to_string(++m_stashed);
    }
    if (::linkat(item.folder, item.name.c_str(), AT_FDCWD, kept.c_str(), 0) != 0)
        throwErrno("link", kept);
    return kept;
}

std::function<void()> FlushRecordingFileOperations::renameBack(const std::filesystem::path& from,
                                                               const std::filesystem::path& to)
{
    return [from, to] {
        makeFolderOf(from);
        std::filesystem::rename(to, from);
    };
}

void FlushRecordingFileOperations::writeAtomically(const std::filesystem::path& path, const QByteArray& bytes,
                                                   mode_t mode)
{
    // Flushes its folder itself: every change there so far reaches the disk with it.
    m_real->writeAtomically(path, bytes, mode);
    flushed(folderOf(path));
}

CopiedFile FlushRecordingFileOperations::cloneOrCopy(const std::filesystem::path& source,
                                                     const std::filesystem::path& target, bool durable)
{
    CopiedFile copied = m_real->cloneOrCopy(source, target, durable);
    record({folderOf(target)}, [target] { std::filesystem::remove(target); });
    return copied;
}

void FlushRecordingFileOperations::swap(const std::filesystem::path& a, const std::filesystem::path& b)
{
    m_real->swap(a, b);
    record({folderOf(a), folderOf(b)}, [this, a, b] { m_real->swap(a, b); });
}

void FlushRecordingFileOperations::moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    m_real->moveNoReplace(from, to);
    record({folderOf(from), folderOf(to)}, renameBack(from, to));
}

void FlushRecordingFileOperations::rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::optional<std::filesystem::path> replaced;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        replaced = keep(FolderItem{AT_FDCWD, to, to});
    m_real->rename(from, to);
    record({folderOf(from), folderOf(to)}, [from, to, replaced] {
        makeFolderOf(from);
        std::filesystem::rename(to, from);
        if (replaced)
            std::filesystem::create_hard_link(*replaced, to);
    });
}

void FlushRecordingFileOperations::createDirectories(const std::filesystem::path& path, mode_t mode)
{
    std::vector<std::filesystem::path> made;
    std::error_code ec;
    for (auto folder = path.lexically_normal(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
            break;
        made.push_back(folder);
    }
    m_real->createDirectories(path, mode);
    std::set<std::filesystem::path> folders;
    for (const auto& folder : made)
        folders.insert(folderOf(folder));
    if (!made.empty())
        record(std::move(folders), [made] {
            for (const auto& folder : made)
                ::rmdir(folder.c_str()); // deepest first, each only while empty
        });
}

void FlushRecordingFileOperations::syncFileSystem(const std::filesystem::path& path)
{
    m_real->syncFileSystem(path);
    std::lock_guard lock(m_mutex);
    m_changes.clear(); // the tests' items all lie on one file system
}

void FlushRecordingFileOperations::swapAt(const FolderItem& a, const FolderItem& b)
{
    m_real->swapAt(a, b);
    record({folderOf(a.path), folderOf(b.path)}, [this, a = a.path, b = b.path] { m_real->swap(a, b); });
}

void FlushRecordingFileOperations::moveNoReplaceAt(const FolderItem& from, const FolderItem& to)
{
    m_real->moveNoReplaceAt(from, to);
    record({folderOf(from.path), folderOf(to.path)}, renameBack(from.path, to.path));
}

void FlushRecordingFileOperations::hardLinkAt(const FolderItem& existing, const FolderItem& link)
{
    m_real->hardLinkAt(existing, link);
    record({folderOf(link.path)}, [link = link.path] { std::filesystem::remove(link); });
}

void FlushRecordingFileOperations::removeFileAt(const FolderItem& item)
{
    const std::filesystem::path kept = keep(item);
    try {
        m_real->removeFileAt(item);
    } catch (...) {
        std::filesystem::remove(kept);
        throw;
    }
    record({folderOf(item.path)}, [kept, path = item.path] {
        makeFolderOf(path);
        std::filesystem::create_hard_link(kept, path);
    });
}

} // namespace orvane::test
