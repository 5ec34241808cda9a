#include "session/overlay/OverlayRecordPlaces.h"

#include "platform/PathText.h"
#include "records/BackupOwnership.h"
#include "session/overlay/OverlayTargets.h"

#include <algorithm>
#include <optional>

namespace orvane::OverlayRecordPlaces {

namespace {

// The folder `recorded` names the file `below` of: nothing when it names another file.
std::optional<std::filesystem::path> folderOf(const std::filesystem::path& recorded, const std::filesystem::path& below)
{
    const std::vector<std::filesystem::path> path{recorded.begin(), recorded.end()}, tail{below.begin(), below.end()};
    if (tail.empty() || path.size() <= tail.size() || !std::equal(tail.begin(), tail.end(), path.end() - tail.size()))
        return std::nullopt;
    std::filesystem::path folder;
    for (auto piece = path.begin(); piece != path.end() - tail.size(); ++piece)
        folder /= *piece;
    return folder;
}

// True when `entry` was recorded for `file` below `folder` as it is now.
bool recordedFor(const OverlayOriginal& entry, const std::filesystem::path& file, const std::filesystem::path& folder,
                 const std::filesystem::path& storeRoot)
{
    const std::filesystem::path recorded = standardised(pathFromText(entry.path));
    const std::optional<std::filesystem::path> recordedFolder = folderOf(recorded, file.lexically_relative(folder));
    if (!recordedFolder)
        return false;
    BackupManifest asRecorded; // the entry as a backup of its folder would record it
    asRecorded.instanceRoot = pathText(*recordedFolder);
    return backupOwnership::forInstance(asRecorded, folder, storeRoot).has_value();
}

} // namespace

const OverlayOriginal* find(const OverlayOriginals& record, const std::filesystem::path& file,
                            const std::filesystem::path& instance, const std::filesystem::path& storeRoot)
{
    if (const OverlayOriginal* entry = record.find(OverlayTargets::identity(file)))
        return entry;
    // The launcher's settings.json sits in its data folder, one for every instance.
    const std::filesystem::path folder = isSameOrContained(file, instance) ? instance : file.parent_path();
    for (const OverlayOriginal& entry : record.files) {
        if (recordedFor(entry, file, folder, storeRoot))
            return &entry;
    }
    return nullptr;
}

OverlayOriginals carried(OverlayOriginals record, const std::vector<std::filesystem::path>& files,
                         const std::filesystem::path& instance, const std::filesystem::path& storeRoot)
{
    for (const auto& file : files) {
        if (const OverlayOriginal* entry = find(record, file, instance, storeRoot))
            record.files[std::size_t(entry - record.files.data())].path = OverlayTargets::identity(file);
    }
    return record;
}

} // namespace orvane::OverlayRecordPlaces
