/*
 * Names the files the overlay may touch for one instance, reports which required instance files
 * are absent, and gives each file a name that does not depend on how its path was spelled.
 */
#include "session/overlay/OverlayTargets.h"

#include "platform/PathText.h"
#include "session/EntryExists.h"

#include <system_error>

namespace orvane::OverlayTargets {

std::vector<std::filesystem::path> files(const InstallInspection& inspection, const std::filesystem::path& instanceRoot)
{
    std::vector<std::filesystem::path> files{instanceRoot / "options.txt", instanceRoot / "bin" / "runData"};
    if (inspection.technicRoot)
        files.push_back(*inspection.technicRoot / "settings.json");
    return files;
}

std::vector<QString> missing(const InstallInspection& inspection)
{
    // With no instance folder known there is nothing to look for, so nothing is reported missing.
    if (!inspection.instanceRoot)
        return {};
    std::vector<QString> missing;
    for (const auto& file : {*inspection.instanceRoot / "options.txt", *inspection.instanceRoot / "bin" / "runData"}) {
        if (!entryExists(file))
            missing.push_back(pathText(standardised(file)));
    }
    return missing;
}

QString identity(const std::filesystem::path& file)
{
    std::error_code error;
    // weakly_canonical resolves links and ".." in the part of the path that exists. When it fails,
    // the path as given is used instead, so identity never throws.
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, error);
    return pathText(standardised(error ? file : real));
}

} // namespace orvane::OverlayTargets
