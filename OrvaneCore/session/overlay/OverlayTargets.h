#pragma once

#include "model/InstallInspection.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace orvane {

// The files the Balanced overlay may change for one instance.
namespace OverlayTargets {

// The instance's options.txt and bin/runData, then the data folder's settings.json when known.
std::vector<std::filesystem::path> files(const InstallInspection& inspection, const std::filesystem::path& instanceRoot);

// The standardised paths of the instance's options.txt and bin/runData that do not exist.
std::vector<QString> missing(const InstallInspection& inspection);

// The name the record of Balanced's effect knows `file` by: the file's own identity, whichever
// instance or spelling reaches it (the launcher's settings.json is one file for every instance).
QString identity(const std::filesystem::path& file);

} // namespace OverlayTargets

} // namespace orvane
