#include "records/RestoreRun.h"

#include "platform/FileDescriptor.h"
#include "platform/ParallelRuns.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "records/OutOfOpenFiles.h"

#include <utility>

#include <fcntl.h>

namespace orvane {

namespace {

// Files staged between two looks of the staging loop: few enough that a failure leaves little to
// remove, enough that the threads' start and end cost little.
constexpr std::size_t kBatchFiles = 1024;

} // namespace

// After a file was staged alone: its folder's next files join a batch when its undo file is a second
// name that is the same file; one copied instead (the drive or the kernel refused) ends the batch
// folder, as does a file of another folder.
void RestoreRun::noteBatchFolder(RestoreWorkspace::Area& served, std::size_t index)
{
    if (!m_batching)
        return;
    const PreparedRestoreFile& file = m_prepared[index];
    const std::filesystem::path folder = file.destination.parent_path();
    if (file.existed && !file.undoCopied)
        m_batchFolder = BatchFolder{folder, &served};
    else if (file.existed || (m_batchFolder && m_batchFolder->folder.native() != folder.native()))
        m_batchFolder.reset();
}

// A file with other names is staged alone: its own link moves their change times, which the
// restore follows file by file.
bool RestoreRun::joinsBatch(std::size_t index) const
{
    const PreparedRestoreFile& file = m_prepared[index];
    return m_batchFolder && file.existed && !m_sharedBefore
        && file.destination.parent_path().native() == m_batchFolder->folder.native();
}

void RestoreRun::addToBatch(std::size_t index, std::filesystem::path source)
{
    PreparedRestoreFile& file = m_prepared[index];
    RestoreWorkspace::Area& area = *m_batchFolder->area;
    const std::filesystem::path undo = area.undoFolder / pathFromText(file.manifestFile.relativePath);
    m_workspace.makeUndoFolders(area, undo.parent_path());
    file.undo = undo;
    file.staged = area.folder / restoreItems::stageName();
    m_batch.push_back(BatchFile{index, std::move(source), false, nullptr});
    if (m_batch.size() == kBatchFiles)
        stageBatch();
}

// Stages the batch's files on several threads, then lists them in their area's record in the
// manifest's order; the first failure in that order stops the restore as it would have alone, after
// every undo file and stage the threads made is known to the clean-up.
void RestoreRun::stageBatch()
{
    if (m_batch.empty())
        return;
    std::vector<BatchFile> batch = std::exchange(m_batch, {});
    RestoreWorkspace::Area& area = *m_batchFolder->area;
    const PreparedRestoreFile& first = m_prepared[batch.front().index];
    // The folder as checked for links, held while the threads act through it.
    const FolderItem kept = m_folders.keptItem(first.manifestFile, first.destination);
    const FileDescriptor folder(::fcntl(kept.folder, F_DUPFD_CLOEXEC, 0));
    if (!folder) {
        const std::system_error error(errno, std::generic_category(), "open " + first.destination.parent_path().native());
        rethrowIfOutOfOpenFiles(error, first.destination.parent_path());
        throw error;
    }
    const CheckedFolder undoFolder = CheckedFolder::openOwn(first.undo->parent_path());
    runInParallel(batch.size(), threadsForFiles(m_manifest.files.size()), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            stageInBatch(batch[i], folder.get(), undoFolder);
    });
    for (const BatchFile& entry : batch) {
        if (entry.linked)
            m_undoFiles.emplace_back(&area, *m_prepared[entry.index].undo);
    }
    for (const BatchFile& entry : batch) {
        if (entry.error)
            std::rethrow_exception(entry.error);
        if (entry.linked) {
            listInRecord(area, entry.index);
            continue;
        }
        PreparedRestoreFile& file = m_prepared[entry.index];
        file.undo.reset();
        file.staged.clear();
        stageOne(entry.index, entry.source, std::nullopt);
    }
}

// One file of a batch, through the same steps and checks as a file staged alone: its undo file a
// second name made through the checked folder, its stage copied and checked against the manifest,
// its prior bytes measured. Touches only its own file's entries.
void RestoreRun::stageInBatch(BatchFile& entry, int destinationFolder, const CheckedFolder& undoFolder) noexcept
{
    PreparedRestoreFile& file = m_prepared[entry.index];
    const std::filesystem::path name = file.destination.filename();
    try {
        m_files.hardLinkAt(FolderItem{destinationFolder, name, file.destination}, undoFolder.itemAt(*file.undo));
    } catch (...) {
        return; // staged alone afterwards, which tells a refusal from a failure
    }
    entry.linked = true;
    try {
        CopiedFile copied;
        try {
            copied = m_files.cloneOrCopy(entry.source, file.staged, false);
        } catch (const std::system_error& error) {
            rethrowIfOutOfOpenFiles(error, entry.source);
            throw;
        }
        checkStagedCopy(entry.index, copied);
        const auto kept = undoFolder.stamp(file.undo->filename());
        acceptPriorBytes(entry.index, kept, measureSteadilyIn(destinationFolder, name, file.destination),
                         std::nullopt);
    } catch (...) {
        entry.error = std::current_exception();
    }
}

} // namespace orvane
