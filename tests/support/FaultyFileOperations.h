#pragma once

#include "support/ForwardingFileOperations.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::test {

// Real file operations that fail on demand: the Nth call of an operation throws std::system_error
// with the given errno (after doing nothing), or a copy's target is corrupted after it is made.
class FaultyFileOperations final : public ForwardingFileOperations {
public:
    enum class Op { writeAtomically, readRegularFile, cloneOrCopy, swap, moveNoReplace, rename, removeFile,
                    createDirectories, syncDirectory, hardLink, syncFileSystem };

    explicit FaultyFileOperations(std::shared_ptr<FileOperations> real = FileOperations::system());

    // The `nth` call (1-based, counted from now) of `op` fails with `error`.
    void failOn(Op op, int nth, int error = 5 /* EIO */);
    // Every call of `op` from the `nth` on fails.
    void failFrom(Op op, int nth, int error = 5);
    // The `nth` copy succeeds but its target's first byte is flipped afterwards.
    void corruptCopy(int nth);
    // From now on the file systems report `bytes` free (nothing: they cannot tell), whatever they hold.
    void reportAvailableBytes(std::optional<std::uint64_t> bytes);
    // What network and FUSE drives do differently; each false: as the real drive does.
    struct DriveQuirks {
        bool linksAreNewFiles = false;     // a second name shows as another file (sshfs): made as a copy here
        bool refuseExclusiveRename = false; // RENAME_NOREPLACE fails with EINVAL
        bool refuseExchange = false;        // RENAME_EXCHANGE fails with EINVAL
    };
    void behaveAs(DriveQuirks quirks);
    // Every call that changes the drive (all but reads), from the `nth` counted from now, fails with `error`.
    void failChangesFrom(int nth, int error);
    // Called before every operation with its name and first path (to kill or observe midway).
    std::function<void(Op, const std::filesystem::path&)> beforeEach;

    int calls(Op op) const;

    // Each call is counted, and fails where a rule says, before it is handed on; the forms through folders
    // as their by-path forms (swap, moveNoReplace, hardLink, removeFile, rename).
    void writeAtomically(const Path& p, const QByteArray& b, mode_t m) override
    {
        enter(Op::writeAtomically, p);
        m_real->writeAtomically(p, b, m);
    }
    QByteArray readRegularFile(const Path& p, std::uint64_t max, bool follow) override
    {
        enter(Op::readRegularFile, p);
        return m_real->readRegularFile(p, max, follow);
    }
    CopiedFile cloneOrCopy(const Path& source, const Path& target, bool durable) override;
    void swap(const Path& a, const Path& b) override;
    void moveNoReplace(const Path& from, const Path& to) override;
    void rename(const Path& f, const Path& t) override { enter(Op::rename, t); m_real->rename(f, t); }
    void removeFile(const Path& p) override { enter(Op::removeFile, p); m_real->removeFile(p); }
    void createDirectories(const Path& p, mode_t m) override { enter(Op::createDirectories, p); m_real->createDirectories(p, m); }
    void syncDirectory(const Path& p) override { enter(Op::syncDirectory, p); m_real->syncDirectory(p); }
    void hardLink(const Path& existing, const Path& link) override;
    void syncFileSystem(const Path& p) override { enter(Op::syncFileSystem, p); m_real->syncFileSystem(p); }
    void swapAt(const FolderItem& a, const FolderItem& b) override;
    void moveNoReplaceAt(const FolderItem& from, const FolderItem& to) override;
    void hardLinkAt(const FolderItem& existing, const FolderItem& link) override;
    void removeFileAt(const FolderItem& i) override { enter(Op::removeFile, i.path); m_real->removeFileAt(i); }
    void renameAt(const FolderItem& f, const FolderItem& t) override { enter(Op::rename, t.path); m_real->renameAt(f, t); }
    // The real answer until reportAvailableBytes; not counted, and no hook runs.
    std::optional<std::uint64_t> availableBytes(const std::filesystem::path& path) override;

private:
    struct Rule {
        int nth = 0;
        bool onward = false;
        int error = 0;
    };
    void enter(Op op, const std::filesystem::path& path);

    mutable std::mutex m_mutex;
    std::map<Op, int> m_calls;
    std::multimap<Op, Rule> m_rules;
    int m_corruptNth = 0;
    std::optional<std::optional<std::uint64_t>> m_availableBytes;
    DriveQuirks m_quirks;
    int m_changes = 0;
    std::optional<Rule> m_changesRule;
};

// Makes the temporary file writeAtomically makes for `target`, holding a few bytes, as a write killed
// midway leaves it; returns its path.
std::filesystem::path leaveAtomicWriteTemporary(const std::filesystem::path& target);

} // namespace orvane::test
