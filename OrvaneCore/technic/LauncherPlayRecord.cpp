#include "technic/LauncherPlayRecord.h"

#include "redaction/DiagnosticRedactor.h"
#include "model/StatusLineText.h"
#include "technic/StartupFailureLines.h"

#include <QRegularExpression>

#include <array>

namespace orvane {

namespace {

// Longer lines are no JVM's; an unfinished line longer than this is dropped.
constexpr qsizetype longestLine = 4 * StartupFailureLines::lineLength;
// The JVM prints a handful of lines as it gives up; more are kept no further.
constexpr qsizetype keptJvmLines = 8;

// The launcher's own prefix: "[B#910] 2026-12-09 10:03:41 ".
const QRegularExpression& launcherPrefix()
{
    static const QRegularExpression prefix(
        QStringLiteral("^\\[[^\\]]*\\]\\s*(\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}:\\d{2}\\s+)?"));
    return prefix;
}

// A line of the game's own log as the launcher relays its console: log4j's XML events, or the
// "[10:03:44] [main/INFO] …" lines.
const QRegularExpression& gameLogLine()
{
    static const QRegularExpression line(QStringLiteral("^(<log4j:|\\[\\d{2}:\\d{2}:\\d{2}\\] \\[)"));
    return line;
}

constexpr QLatin1String running("Running ");
constexpr QLatin1String errorPrefix("Error:");
constexpr QLatin1String mainException("Exception in thread \"main\"");

// The lines a JVM closes with whatever went wrong: they say less than the line before them.
constexpr std::array closingLines{
    QLatin1String("Error occurred during initialization of VM"),
    QLatin1String("Could not create the Java Virtual Machine"),
    QLatin1String("A fatal exception has occurred"),
    QLatin1String("The specified size exceeds the maximum representable size"),
};

std::optional<StartupFailureLines::Kind> kindOf(QStringView line)
{
    StartupFailureLines::Found found;
    StartupFailureLines::scan(line, found);
    return StartupFailureLines::first(found);
}

bool isJvmLine(QStringView line)
{
    if (line.startsWith(errorPrefix) || line.contains(mainException))
        return true;
    const auto kind = kindOf(line);
    return kind && StartupFailureLines::isJvmStartKind(*kind);
}

bool isClosingLine(const QString& line)
{
    for (const QLatin1String closing : closingLines) {
        if (line.contains(closing))
            return true;
    }
    return false;
}

} // namespace

void LauncherPlayRecord::scan(QStringView text, bool continues)
{
    if (!continues)
        m_partial.clear();
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        if (end < 0)
            break;
        m_partial += text.left(end);
        scanLine(m_partial);
        m_partial.clear();
        text = text.mid(end + 1);
    }
    m_partial += text;
    if (m_partial.size() > longestLine)
        m_partial.clear();
}

void LauncherPlayRecord::scanLine(QStringView line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const auto prefix = launcherPrefix().match(line.toString());
    const QStringView message = line.mid(prefix.hasMatch() ? prefix.capturedLength() : 0).trimmed();
    if (message.startsWith(running)) {
        // Play pressed (again): what the JVM says from now on is about this start.
        m_playPressed = true;
        m_gameLogged = false;
        m_jvmLines.clear();
        return;
    }
    if (!m_playPressed || m_gameLogged)
        return;
    if (gameLogLine().match(message.toString()).hasMatch()) {
        // The game runs and logs: what follows is its own, no JVM's failure to start.
        m_gameLogged = true;
        return;
    }
    if (isJvmLine(message) && m_jvmLines.size() < keptJvmLines)
        m_jvmLines.push_back(message.toString());
}

std::optional<LaunchClassification> LauncherPlayRecord::decide(const QString& launcherText) const
{
    if (m_jvmLines.isEmpty())
        return std::nullopt;
    StartupFailureLines::Found found;
    QString sentence;
    for (const QString& line : m_jvmLines) {
        StartupFailureLines::scan(line, found);
        if (sentence.isEmpty() && !isClosingLine(line))
            sentence = line;
    }
    if (sentence.isEmpty())
        sentence = m_jvmLines.first();
    const auto kind = StartupFailureLines::first(found);
    const QString& advice = kind ? StartupFailureLines::message(*kind) : LaunchMessages::jvmStartFailed;
    // One line at most as long as the status line: the rest is in the excerpt.
    const QString quoted = statusLineText(DiagnosticRedactor::redact(sentence));
    return LaunchClassification{LaunchOutcome::crashDetected, LaunchMessages::jvmSaid.arg(advice, quoted),
                                launcherText};
}

} // namespace orvane
