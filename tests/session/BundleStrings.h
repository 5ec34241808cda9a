#pragma once

// The diagnostics tests' shared pieces: a launch that crashed, and every string a bundle holds.

#include "session/LaunchRig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace orvane::test {

// Every string of a JSON value, object keys included.
inline void collectStrings(const QJsonValue& value, QStringList& out)
{
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectStrings(item, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            out << it.key();
            collectStrings(it.value(), out);
        }
    }
}

// A launch that failed on a crash, its watch having kept `excerpt` (redacted as the watch redacts).
inline ScriptedProvider::Script crashedLaunch(QString excerpt, QString message = QStringLiteral("Crashed."))
{
    return [excerpt = std::move(excerpt), message = std::move(message)](ScriptedPlay& play, std::stop_token) {
        play.report(LaunchEventKind::failed);
        LaunchResult result = play.result(LaunchResultState::failed, message);
        result.legacyObservation->outcome = LaunchOutcome::crashDetected;
        result.legacyObservation->logExcerpt = excerpt;
        return result;
    };
}

} // namespace orvane::test
