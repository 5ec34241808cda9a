#include "records/BackupOwnership.h"

#include "platform/PathText.h"

#include <iterator>
#include <system_error>
#include <vector>

namespace orvane::backupOwnership {

namespace {

std::vector<std::filesystem::path> piecesOf(const std::filesystem::path& path)
{
    return {path.begin(), path.end()};
}

// `path` without its last `count` pieces.
std::filesystem::path withoutLast(const std::filesystem::path& path, std::size_t count)
{
    const auto pieces = piecesOf(path);
    std::filesystem::path kept;
    for (std::size_t i = 0; i + count < pieces.size(); ++i)
        kept /= pieces[i];
    return kept;
}

// How many pieces `a` and `b` share at their end.
std::size_t sharedEnd(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const auto left = piecesOf(a), right = piecesOf(b);
    std::size_t shared = 0;
    while (shared < left.size() && shared < right.size()
           && left[left.size() - 1 - shared] == right[right.size() - 1 - shared] && left.size() - 1 - shared > 0
           && right.size() - 1 - shared > 0)
        ++shared;
    return shared;
}

// The deepest folder holding both.
std::filesystem::path sharedFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::filesystem::path shared;
    for (auto left = a.begin(), right = b.begin(); left != a.end() && right != b.end() && *left == *right;
         ++left, ++right)
        shared /= *left;
    return shared;
}

QString carried(const QString& recorded, const std::filesystem::path& from, const std::filesystem::path& to)
{
    const std::filesystem::path path = standardised(pathFromText(recorded));
    if (!isSameOrContained(path, from))
        return recorded; // outside what moved: the plan refuses it as before
    const std::filesystem::path moved = standardised(to / path.lexically_relative(from));
    return exactPathText(moved).value_or(recorded);
}

} // namespace

BackupManifest carriedTo(const BackupManifest& manifest, const std::filesystem::path& instance)
{
    const std::filesystem::path recorded = standardised(pathFromText(manifest.instanceRoot));
    if (recorded == instance || !recorded.is_absolute() || !instance.is_absolute())
        return manifest;
    const std::size_t shared = sharedEnd(recorded, instance);
    const std::filesystem::path from = withoutLast(recorded, shared), to = withoutLast(instance, shared);
    BackupManifest moved = manifest;
    moved.instanceRoot = carried(manifest.instanceRoot, from, to);
    for (BackupFile& file : moved.files)
        file.originalPath = carried(file.originalPath, from, to);
    for (QString& created : moved.createdPaths)
        created = carried(created, from, to);
    return moved;
}

std::optional<BackupManifest> forInstance(const BackupManifest& manifest, const std::filesystem::path& instance,
                                          const std::filesystem::path& storeRoot)
{
    // A relative recorded folder is never resolved (it would depend on the working folder).
    const std::filesystem::path recorded = standardised(pathFromText(manifest.instanceRoot));
    if (recorded == instance)
        return manifest;
    if (!recorded.is_absolute() || !instance.is_absolute())
        return std::nullopt;
    std::error_code error;
    if (std::filesystem::exists(recorded, error)) {
        // The same folder through another path is this instance; any other folder there is its own.
        if (!std::filesystem::equivalent(recorded, instance, error) || error)
            return std::nullopt;
        return carriedTo(manifest, instance);
    }
    if (error)
        return std::nullopt; // not seen now: not taken for this instance
    // Gone from where it was: this instance's when the instance sits below the folder it shares with
    // the store exactly as the recorded one sat below another folder.
    const std::filesystem::path shared = sharedFolder(standardised(std::filesystem::absolute(storeRoot)), instance);
    const std::filesystem::path below = instance.lexically_relative(shared);
    if (shared.empty() || below.empty() || below == "." || sharedEnd(recorded, instance) < piecesOf(below).size())
        return std::nullopt;
    return carriedTo(manifest, instance);
}

} // namespace orvane::backupOwnership
