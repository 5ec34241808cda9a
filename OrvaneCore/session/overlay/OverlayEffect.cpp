/*
 * Reports true at the first recorded key of a target whose file still shows Balanced's value,
 * reading each file at most once.
 */
#include "session/overlay/OverlayEffect.h"

#include "session/overlay/OverlayKeyValue.h"
#include "session/overlay/OverlayTargets.h"
#include "technic/TechnicFileReading.h"

namespace orvane::OverlayEffect {

bool held(FileOperations& files, const OverlayOriginals& record, const std::vector<std::filesystem::path>& targets)
{
    for (const auto& file : targets) {
        const OverlayOriginal* entry = record.find(OverlayTargets::identity(file));
        // Targets with no entry, or no keys, are not read at all.
        if (!entry || entry->keys.empty())
            continue;
        const std::optional<QByteArray> bytes = readFileIfPossible(files, file, technicFileByteLimit, false);
        for (const OverlayKeyOrigin& key : entry->keys) {
            // A file that cannot be read counts as holding nothing, even for a key recorded
            // without a value.
            if (bytes && (!key.written || OverlayKeyValue::in(bytes, key.key, OverlayKeyValue::isOptions(file)) == key.written))
                return true;
        }
    }
    return false;
}

} // namespace orvane::OverlayEffect
