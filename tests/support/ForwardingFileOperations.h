#pragma once

#include "platform/FileOperations.h"

namespace orvane::test {

// File operations that hand every call to an inner one: the base of doubles that change only a few.
// removeFilesQuietly stays the one-file-at-a-time default, so each removal passes the double's own
// removeFileAt.
class ForwardingFileOperations : public FileOperations {
public:
    explicit ForwardingFileOperations(std::shared_ptr<FileOperations> real) : m_real(std::move(real)) {}

    void writeAtomically(const std::filesystem::path& path, const QByteArray& bytes, mode_t mode) override
    {
        m_real->writeAtomically(path, bytes, mode);
    }
    QByteArray readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, bool followLinks) override
    {
        return m_real->readRegularFile(path, maxBytes, followLinks);
    }
    CopiedFile cloneOrCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                           bool durable) override
    {
        return m_real->cloneOrCopy(source, target, durable);
    }
    void swap(const std::filesystem::path& a, const std::filesystem::path& b) override { m_real->swap(a, b); }
    void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        m_real->moveNoReplace(from, to);
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        m_real->rename(from, to);
    }
    void removeFile(const std::filesystem::path& path) override { m_real->removeFile(path); }
    void createDirectories(const std::filesystem::path& path, mode_t mode) override
    {
        m_real->createDirectories(path, mode);
    }
    void syncDirectory(const std::filesystem::path& path) override { m_real->syncDirectory(path); }
    void hardLink(const std::filesystem::path& existing, const std::filesystem::path& link) override
    {
        m_real->hardLink(existing, link);
    }
    void syncFileSystem(const std::filesystem::path& path) override { m_real->syncFileSystem(path); }
    void swapAt(const FolderItem& a, const FolderItem& b) override { m_real->swapAt(a, b); }
    void moveNoReplaceAt(const FolderItem& from, const FolderItem& to) override { m_real->moveNoReplaceAt(from, to); }
    void hardLinkAt(const FolderItem& existing, const FolderItem& link) override { m_real->hardLinkAt(existing, link); }
    void removeFileAt(const FolderItem& item) override { m_real->removeFileAt(item); }
    void renameAt(const FolderItem& from, const FolderItem& to) override { m_real->renameAt(from, to); }
    std::optional<std::uint64_t> availableBytes(const std::filesystem::path& path) override
    {
        return m_real->availableBytes(path);
    }

protected:
    const std::shared_ptr<FileOperations> m_real;
};

} // namespace orvane::test
