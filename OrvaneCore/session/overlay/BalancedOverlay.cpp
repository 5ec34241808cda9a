/*
 * Builds the overlay's view from prepared writes. Each write becomes a File, and each of its keys
 * is paired with the value read back from the bytes about to be written. Both find functions
 * return the first match of a linear scan.
 */
#include "session/overlay/BalancedOverlay.h"

#include "platform/PathText.h"
#include "session/overlay/OverlayKeyValue.h"

#include <algorithm>

namespace orvane {

BalancedOverlay BalancedOverlay::of(const std::vector<TransactionalInstaller::PendingWrite>& writes)
{
    BalancedOverlay overlay;
    for (const auto& write : writes) {
        File file{write.file, OverlayKeyValue::isOptions(write.file), {}};
        for (const QString& key : write.keys)
            file.keys.push_back({key, OverlayKeyValue::in(write.bytes, key, file.options).value_or(QJsonValue())});
        overlay.files.push_back(std::move(file));
    }
    return overlay;
}

const BalancedOverlay::Key* BalancedOverlay::File::find(const QString& name) const
{
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == name; });
    return it == keys.end() ? nullptr : &*it;
}

const BalancedOverlay::File* BalancedOverlay::find(const std::filesystem::path& path) const
{
    // Both sides are standardised, so two spellings of one path match.
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const File& f) { return standardised(f.path) == standardised(path); });
    return it == files.end() ? nullptr : &*it;
}

} // namespace orvane
