#include "redaction/DiagnosticRedaction.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvane {

namespace {

bool holdsClosedValue(const QString& key)
{
    static const QStringList keys{
        QStringLiteral("architecture"), QStringLiteral("capturedAt"), QStringLiteral("createdAt"),
        QStringLiteral("javaArchitecture"), QStringLiteral("javaRequirement"), QStringLiteral("mode"),
        QStringLiteral("outcome"), QStringLiteral("packID"), QStringLiteral("providerID"), QStringLiteral("state"),
    };
    return keys.contains(key);
}

// A member's string read with its key before it, so that the rules that know a value by its name
// ("lastServer", "password") still see the name; the key itself is never replaced.
QString redactMember(const QString& key, const QString& value, const Redaction& redaction)
{
    const QString head = key + QStringLiteral(": ");
    const QString redacted = redaction(head + value);
    if (redacted.startsWith(head))
        return redacted.mid(head.size());
    return redaction(value);
}

} // namespace

QJsonValue redactJsonValues(const QJsonValue& value, const Redaction& redaction)
{
    if (value.isString())
        return redaction(value.toString());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(redactJsonValues(item, redaction));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it) {
            if (holdsClosedValue(it.key()))
                continue;
            if (it.value().isString())
                it.value() = redactMember(it.key(), it.value().toString(), redaction);
            else
                it.value() = redactJsonValues(it.value(), redaction);
        }
        return out;
    }
    return value;
}

} // namespace orvane
