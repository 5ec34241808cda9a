/*
 * Keeps the JSON record of which keys of which overlay files Balanced is in effect on, stored in
 * one file under the application support folder. read fetches the bytes, capped in size, and
 * decode parses them, giving nothing on any error. encoded writes the current form, and write
 * stores it atomically. find and entry look files up by their exact identity string, and entry
 * adds an empty entry where none matches.
 */
#include "session/overlay/OverlayOriginals.h"

#include "json/JsonCodecs.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "platform/PathText.h"
#include "session/overlay/OverlayTargets.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace orvane {

namespace {

// 1 << 20 bytes, 1 MiB: the cap passed to readFileIfPossible for the record.
constexpr std::uint64_t kRecordByteLimit = std::uint64_t(1) << 20;

OverlayKeyOrigin decodeKey(const QJsonValue& value, const QString& what)
{
    const JsonReader r(value, what);
    // A missing "written" gives nothing, as the earlier release's form has it; a present one is
    // taken as any JSON value, null included.
    return {r.string(QStringLiteral("key")), r.string(QStringLiteral("backupId")),
            r.has(QStringLiteral("written")) ? std::optional(r.required(QStringLiteral("written"))) : std::nullopt};
}

OverlayOriginal decodeFile(const QJsonValue& value, const QString& what)
{
    const JsonReader r(value, what);
    // An earlier release named the file by the path it reached it through: its identity now.
    OverlayOriginal file{OverlayTargets::identity(pathFromText(r.string(QStringLiteral("path")))), {}};
    // In the earlier form, inEffect false leaves the entry with no keys; otherwise every listed
    // key shares the file's one backupId and has no written value.
    if (r.has(QStringLiteral("backupId"))) { // an earlier release: one origin for every key written
        if (!r.boolean(QStringLiteral("inEffect")))
            return file;
        const QString origin = r.string(QStringLiteral("backupId"));
        for (const QString& key : r.strings(QStringLiteral("keys")))
            file.keys.push_back({key, origin, std::nullopt});
        return file;
    }
    // A key object that does not decode throws, and decode turns that into no record at all.
    file.keys = r.list(QStringLiteral("keys"), decodeKey);
    return file;
}

// The const find and the mutable entry share this one matching rule; Files deduces constness.
template <typename Files>
auto findIn(Files& files, const QString& path)
{
    return std::find_if(files.begin(), files.end(), [&](const OverlayOriginal& f) { return f.path == path; });
}

} // namespace

// The first key with this name wins; nullptr when none has it.
const OverlayKeyOrigin* OverlayOriginal::find(const QString& key) const
{
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const OverlayKeyOrigin& k) { return k.key == key; });
    return it == keys.end() ? nullptr : &*it;
}

std::filesystem::path OverlayOriginals::location(const std::filesystem::path& applicationSupport)
{
    return applicationSupport / "overlay-originals.json";
}

std::optional<OverlayOriginals> OverlayOriginals::read(FileOperations& files, const std::filesystem::path& location)
{
    const std::optional<QByteArray> bytes = readBytes(files, location);
    return bytes ? decode(*bytes) : std::nullopt;
}

std::optional<QByteArray> OverlayOriginals::readBytes(FileOperations& files, const std::filesystem::path& location)
{
    return readFileIfPossible(files, location, kRecordByteLimit, false);
}

std::optional<OverlayOriginals> OverlayOriginals::decode(const QByteArray& bytes)
{
    try {
        const JsonReader r = JsonReader::parse(bytes, QStringLiteral("OverlayOriginals"));
        return OverlayOriginals{r.list(QStringLiteral("files"), decodeFile)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray OverlayOriginals::encoded() const
{
    const QJsonArray list = toJsonArray(files, [](const OverlayOriginal& file) {
        const QJsonArray keys = toJsonArray(file.keys, [](const OverlayKeyOrigin& key) {
            QJsonObject o{{QStringLiteral("key"), key.key}, {QStringLiteral("backupId"), key.backupId}};
            // Leaving "written" out when unknown lets decodeKey read it back as nothing.
            if (key.written)
                o.insert(QStringLiteral("written"), *key.written);
            return o;
        });
        return QJsonObject{{QStringLiteral("path"), file.path}, {QStringLiteral("keys"), keys}};
    });
    return encodeJson(QJsonObject{{QStringLiteral("files"), list}});
}

void OverlayOriginals::write(FileOperations& files, const std::filesystem::path& location) const
{
    // Folder 0700, file 0600: only the owner can read the record.
    files.createDirectories(location.parent_path(), 0700);
    files.writeAtomically(location, encoded(), 0600);
}

const OverlayOriginal* OverlayOriginals::find(const QString& path) const
{
    const auto it = findIn(files, path);
    return it == files.end() ? nullptr : &*it;
}

OverlayOriginal& OverlayOriginals::entry(const QString& path)
{
    const auto it = findIn(files, path);
    if (it != files.end())
        return *it;
    // push_back may reallocate, so a reference returned by an earlier entry call is invalid after
    // one that adds.
    files.push_back({path, {}});
    return files.back();
}

} // namespace orvane
