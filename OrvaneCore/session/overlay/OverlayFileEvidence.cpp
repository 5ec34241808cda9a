/*
 * Measures each file once at a standardised path, recording its measurement or nothing for an
 * absent file. These measurements are compared against a snapshot and a set of writes. Paths and
 * measurements are kept in parallel vectors at the same index.
 */
#include "session/overlay/OverlayFileEvidence.h"

#include "platform/HexDigest.h"
#include "platform/PathText.h"
#include "platform/Sha256.h"
#include "records/FileEvidence.h"
#include "session/SnapshotFile.h"

#include <algorithm>
#include <system_error>

namespace orvane {

std::optional<OverlayFileEvidence> OverlayFileEvidence::measure(const std::vector<std::filesystem::path>& files)
{
    OverlayFileEvidence evidence;
    for (const auto& file : files) {
        const std::filesystem::path path = standardised(file);
        std::optional<CopiedFile> held = measureIfPossible(path);
        if (!held) {
            std::error_code error;
            // Only not_found counts as absent; anything else there, a dangling link included, or
            // an error from symlink_status, makes the whole measurement nothing.
            if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
                return std::nullopt;
        }
        evidence.m_files.push_back(path);
        evidence.m_held.push_back(std::move(held));
    }
    return evidence;
}

bool OverlayFileEvidence::eachHoldsSnapshotOrWrite(
    const BackupManifest& snapshot, const std::vector<TransactionalInstaller::PendingWrite>& writes) const
{
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const std::filesystem::path& file = m_files[i];
        const std::optional<CopiedFile>& held = m_held[i];
        const BackupFile* copy = SnapshotFile::copyOf(snapshot, file);
        // Without a copy the file was absent when the snapshot was taken: a restore deletes it when
        // Apply created it, and leaves it alone otherwise.
        if (copy ? held && matchesEvidence(*held, copy->sha256, copy->byteCount) : !held)
            continue;
        // A file that differs from its snapshot copy passes only when a restore would put it back,
        // it exists, a write targets it, and its SHA-256 and byte count match that write exactly.
        const bool putBack = SnapshotFile::isKnown(snapshot, file);
        const auto write = std::find_if(writes.begin(), writes.end(), [&](const auto& w) {
            return standardised(w.file) == file;
        });
        if (!putBack || !held || write == writes.end()
            || !matchesEvidence(*held, hexDigest(Sha256::digest(write->bytes)), write->bytes.size()))
            return false;
    }
    // An empty measurement passes.
    return true;
}

} // namespace orvane
