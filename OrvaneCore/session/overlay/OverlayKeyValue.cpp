/*
 * Reads the value one key has in a file's bytes, as an options.txt line's text or as a JSON
 * member's value, so that it can be compared with the value Balanced wrote.
 */
#include "session/overlay/OverlayKeyValue.h"

#include "technic/OptionsFile.h"
#include "technic/TechnicFileReading.h"

#include <QJsonObject>

namespace orvane::OverlayKeyValue {

bool isOptions(const std::filesystem::path& file)
{
    return file.filename() == "options.txt";
}

std::optional<QJsonValue> in(const std::optional<QByteArray>& bytes, const QString& key, bool options)
{
    if (!bytes)
        return std::nullopt;
    if (options) {
        // Bytes that are not strict UTF-8 give nothing, just as a missing key does, rather than
        // throwing.
        const auto text = strictUtf8(*bytes);
        const auto value = text ? OptionsFile(*text).value(key) : std::nullopt;
        return value ? std::optional(QJsonValue(*value)) : std::nullopt;
    }
    // A member that holds null still counts as present; only a missing member, or bytes that are
    // not an object, give nothing.
    const auto object = jsonObjectIfPossible(*bytes);
    return object && object->contains(key) ? std::optional(object->value(key)) : std::nullopt;
}

} // namespace orvane::OverlayKeyValue
