/*
 * Passes each FileOperations call unchanged to an inner FileOperations held by a shared pointer,
 * returning its result and letting any exception through, since nothing here catches. A test
 * double derives from it and overrides only the calls it watches or alters; every other call
 * reaches the inner operations as they are. Overrides reach the inner operations through m_real,
 * as FlushRecordingFileOperations does when it syncs a folder and then records the flush.
 */
#pragma once

#include "platform/FileOperations.h"

namespace orvane::test {

// File operations that hand every call to an inner one: the base of doubles that change only a few.
// removeFilesQuietly stays the one-file-at-a-time default, so each removal passes the double's removeFileAt.
class ForwardingFileOperations : public FileOperations {
public:
    // Every forwarding call dereferences the inner pointer, so the one given here must not be
    // null.
    explicit ForwardingFileOperations(std::shared_ptr<FileOperations> real) : m_real(std::move(real)) {}

    using Path = std::filesystem::path;
    void writeAtomically(const Path& p, const QByteArray& b, mode_t m) override { m_real->writeAtomically(p, b, m); }
    QByteArray readRegularFile(const Path& p, std::uint64_t max, bool follow) override
    {
        return m_real->readRegularFile(p, max, follow);
    }
    CopiedFile cloneOrCopy(const Path& s, const Path& t, bool durable) override
    {
        return m_real->cloneOrCopy(s, t, durable);
    }
    void swap(const Path& a, const Path& b) override { m_real->swap(a, b); }
    void moveNoReplace(const Path& f, const Path& t) override { m_real->moveNoReplace(f, t); }
    void rename(const Path& f, const Path& t) override { m_real->rename(f, t); }
    void removeFile(const Path& p) override { m_real->removeFile(p); }
    void createDirectories(const Path& p, mode_t m) override { m_real->createDirectories(p, m); }
    void syncDirectory(const Path& p) override { m_real->syncDirectory(p); }
    void hardLink(const Path& e, const Path& l) override { m_real->hardLink(e, l); }
    void syncFileSystem(const Path& p) override { m_real->syncFileSystem(p); }
    void swapAt(const FolderItem& a, const FolderItem& b) override { m_real->swapAt(a, b); }
    void moveNoReplaceAt(const FolderItem& f, const FolderItem& t) override { m_real->moveNoReplaceAt(f, t); }
    void hardLinkAt(const FolderItem& e, const FolderItem& l) override { m_real->hardLinkAt(e, l); }
    void removeFileAt(const FolderItem& i) override { m_real->removeFileAt(i); }
    void renameAt(const FolderItem& f, const FolderItem& t) override { m_real->renameAt(f, t); }
    std::optional<std::uint64_t> availableBytes(const Path& p) override { return m_real->availableBytes(p); }

protected:
    // Const, so a double cannot swap its inner operations after construction; the shared pointer
    // keeps them alive as long as the double lives.
    const std::shared_ptr<FileOperations> m_real;
};

} // namespace orvane::test
