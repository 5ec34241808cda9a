/*
 * Builds a short, single-line diagnostic from a launch result. The message is redacted, its line
 * breaks become spaces, and it is cut to a fixed number of user-perceived characters; the pack,
 * provider, mode and state are copied as they are. firstGraphemeClusters makes the cut without
 * splitting a character, and the JSON functions write and read the five fields under matching
 * keys.
 */
#include "model/LaunchResultDiagnostic.h"

#include "json/JsonReader.h"
#include "redaction/DiagnosticRedactor.h"

#include <QTextBoundaryFinder>

namespace orvane {

namespace {

// Takes the redacted message by value and edits that copy. LF and CR each become a space, so
// "a\r\nb" becomes "a  b" before the cut, and the result stays on one line.
LaunchResultDiagnostic digest(const LaunchResult& result, QString redactedMessage)
{
    redactedMessage.replace(QChar(0x0A), QChar(0x20));
    redactedMessage.replace(QChar(0x0D), QChar(0x20));
    return LaunchResultDiagnostic{
        .packID = result.pack.id,
        .providerID = result.providerID,
        .mode = result.mode,
        .state = result.state,
        .message = firstGraphemeClusters(redactedMessage, LaunchResultDiagnostic::maximumMessageLength),
    };
}

} // namespace

LaunchResultDiagnostic LaunchResultDiagnostic::fromResult(const LaunchResult& result)
{
    return digest(result, DiagnosticRedactor::redact(result.message));
}

// Same as the one-argument form, but also hands `home` to the redactor.
LaunchResultDiagnostic LaunchResultDiagnostic::fromResult(const LaunchResult& result, const QString& home)
{
    return digest(result, DiagnosticRedactor::redact(result.message, home));
}

// Counts clusters, not code units. For example, with count 3, "héllo" (5 code units, one per
// character) finds boundaries at 1, 2 and 3 and returns "hél".
QString firstGraphemeClusters(const QString& text, int count)
{
    if (count <= 0)
        return {};
    // No text has more clusters than code units: a short text needs no search.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count;) {
        qsizetype next = finder.toNextBoundary();
        // The text ran out of boundaries before reaching `count` clusters, so it is shorter than
        // the limit and comes back unchanged.
        if (next < 0)
            return text;
        // Qt reports a boundary inside a surrogate pair next to some scripts ("😀क"); a cut there
        // would leave half a character. Such a boundary moves past the pair, and one it overtook is
        // no boundary of its own.
        if (next > 0 && next < text.size() && text.at(next - 1).isHighSurrogate() && text.at(next).isLowSurrogate())
            ++next;
        if (next <= end)
            continue;
        end = next;
        ++n;
    }
    // Keeps the first `end` code units, which always stop on a cluster boundary.
    return text.left(end);
}

QJsonObject toJson(const LaunchResultDiagnostic& diagnostic)
{
    QJsonObject object;
    object.insert(QStringLiteral("packID"), toJson(diagnostic.packID));
    object.insert(QStringLiteral("providerID"), toJson(diagnostic.providerID));
    object.insert(QStringLiteral("mode"), toJsonEnum(diagnostic.mode));
    object.insert(QStringLiteral("state"), toJsonEnum(diagnostic.state));
    object.insert(QStringLiteral("message"), diagnostic.message);
    return object;
}

template <>
LaunchResultDiagnostic fromJson<LaunchResultDiagnostic>(const QJsonValue& value)
{
    const JsonReader r(value, QStringLiteral("LaunchResultDiagnostic"));
    return LaunchResultDiagnostic{
        .packID = decodePackID(r.required(QStringLiteral("packID")), QStringLiteral("LaunchResultDiagnostic.packID")),
        .providerID = decodeLaunchProviderID(r.required(QStringLiteral("providerID")),
                                             QStringLiteral("LaunchResultDiagnostic.providerID")),
        .mode = r.enumeration<LaunchMode>(QStringLiteral("mode")),
        .state = r.enumeration<LaunchResultState>(QStringLiteral("state")),
        .message = r.string(QStringLiteral("message")),
    };
}

} // namespace orvane
