#pragma once

#include "technic/LaunchLogClassifier.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace orvane {

// What the launcher's own log tells of a Play pressed during the watch: its "Running <command>" line
// says the game's Java was started, and the lines the JVM prints after it, before the game's first
// log line, say whether that Java could start the game at all ("Error: Could not find or load main
// class …", an option or heap size refused, any "Error:" or "Exception in thread "main""). This
// witness holds even when the game's process lived too briefly for any poll to see it.
class LauncherPlayRecord final {
public:
    // Searches the launcher's new text, line by line; `continues` is false when the text is the
    // start of a file (a new log), so an unfinished line before it is dropped.
    void scan(QStringView text, bool continues);

    // A "Running …" line was read.
    bool playPressed() const { return m_playPressed; }

    // The decision for a failed start: its advice (by the JVM's reason, when one is known) with the
    // JVM's own sentence; `launcherText` is the excerpt.
    std::optional<LaunchClassification> decide(const QString& launcherText) const;

private:
    void scanLine(QStringView line);

    QString m_partial;
    bool m_playPressed = false;
    bool m_gameLogged = false;
    // The JVM's lines that ended the start of the game last Played, in the order printed.
    QStringList m_jvmLines;
};

} // namespace orvane
