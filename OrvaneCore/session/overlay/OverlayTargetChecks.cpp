/*
 * Runs two passes over the overlay target files that OverlayTargets::files lists for an instance,
 * before any of them changes. One refuses the whole change when any target is reached through a
 * symbolic link. The other deletes the temporaries that an interrupted atomic write left in each
 * target's folder.
 */
#include "session/overlay/OverlayTargetChecks.h"

#include "model/OrvaneError.h"
#include "platform/AtomicWriteTemporary.h"
#include "platform/PathText.h"
#include "records/BackupStore.h"
#include "session/overlay/OverlayTargets.h"

#include <string>

namespace orvane::OverlayTargetChecks {

void requireNoLinks(const InstallInspection& inspection, const std::filesystem::path& instance)
{
    for (const auto& file : OverlayTargets::files(inspection, instance)) {
        const bool inInstance = isContained(standardised(file), standardised(instance));
        // A file inside the instance is checked for links only below the instance folder. A file
        // outside it, such as the data folder's settings.json, is checked below the Technic root,
        // or below the instance when no root is known.
        const std::filesystem::path root = inInstance || !inspection.technicRoot ? instance : *inspection.technicRoot;
        if (BackupStore::pathContainsSymbolicLink(file, root))
            throw OrvaneError::overlayRefused(
                QStringLiteral("%1 is reached through a symbolic link. Orvane will not write through links.")
                    .arg(pathText(file)));
    }
}

void removeWriteLeftovers(FileOperations& files, const InstallInspection& inspection,
                          const std::filesystem::path& instance)
{
    for (const auto& file : OverlayTargets::files(inspection, instance)) {
        const std::string name = file.filename().native();
        atomicWriteTemporary::removeTemporaries(files, file.parent_path(), [&](std::string_view target) {
            // A temporary whose target is the file itself is removed. So is a temporary whose
            // target is itself a temporary of that file, for example the temporary of a write of a
            // temporary of options.txt.
            if (target == name)
                return true;
            // The temporary file of an atomic write of such a leftover.
            const auto inner = atomicWriteTemporary::targetOf(target);
            return inner && *inner == name;
        });
    }
}

} // namespace orvane::OverlayTargetChecks
