#pragma once

#include "platform/FileOperations.h"
#include "session/overlay/OverlayOriginals.h"

#include <filesystem>
#include <vector>

namespace orvane {

// Whether a restore has anything to put back, read from the files as they are now.
namespace OverlayEffect {

// True when a key the record names of one of `targets` still holds the value Balanced wrote there
// (or, for an earlier release's record that kept no values, when its file exists).
bool held(FileOperations& files, const OverlayOriginals& record, const std::vector<std::filesystem::path>& targets);

} // namespace OverlayEffect

} // namespace orvane
