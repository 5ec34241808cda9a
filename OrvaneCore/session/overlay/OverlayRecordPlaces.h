#pragma once

#include "session/overlay/OverlayOriginals.h"

#include <filesystem>
#include <vector>

namespace orvane {

// Which entry of the record of Balanced's effect is an overlay file's, decided as backups are
// (backupOwnership): the entry of the file's own identity, or else one recorded for the same file of
// a folder that is the file's folder now (the instance, or the launcher's data folder for its
// settings.json) reached another way or carried with the store to where it is now (a moved home, a
// new user name). An entry of another instance's folder is never taken.
namespace OverlayRecordPlaces {

// The entry of `file` (absolute, standardised) of the instance at `instance`; nullptr when none is.
const OverlayOriginal* find(const OverlayOriginals& record, const std::filesystem::path& file,
                            const std::filesystem::path& instance, const std::filesystem::path& storeRoot);

// The record with the entry of each of `files` recorded at another path named by the file's identity.
OverlayOriginals carried(OverlayOriginals record, const std::vector<std::filesystem::path>& files,
                         const std::filesystem::path& instance, const std::filesystem::path& storeRoot);

} // namespace OverlayRecordPlaces

} // namespace orvane
