#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <filesystem>
#include <optional>

namespace orvane {

// The value of one key Balanced writes, as a file holds it: an options.txt line's text, or a JSON
// member's value; nothing when the file or the key is absent or the file cannot be read as its kind.
namespace OverlayKeyValue {

bool isOptions(const std::filesystem::path& file);

std::optional<QJsonValue> in(const std::optional<QByteArray>& bytes, const QString& key, bool options);

} // namespace OverlayKeyValue

} // namespace orvane
