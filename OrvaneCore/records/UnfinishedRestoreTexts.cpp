/*
 * Builds the sentences shown at start about a restore that recovery has just ended or could not
 * end. Both public functions name what the restore covered through `named`. `ended` then says
 * whether the restore was finished or undone. `unfinished` adds advice chosen from what the drive
 * allows now. Nothing is kept between calls.
 */
#include "records/UnfinishedRestoreTexts.h"

#include <QStringList>

namespace orvane::unfinishedRestoreTexts {

namespace {

bool isWorld(BackupKind kind)
{
    // Only the saves kind counts as worlds; every other kind is described as the settings.
    return kind == BackupKind::saves;
}

// "A", "A and B", "A, B and C"; the world or settings when no world is named.
QString named(BackupKind kind, const std::vector<QString>& worlds)
{
    if (!isWorld(kind))
        return QStringLiteral("the settings");
    // A world restore that lists no world names is told as "the worlds", never as an empty name.
    if (worlds.empty())
        return QStringLiteral("the worlds");
    QStringList names(worlds.begin(), worlds.end());
    const QString last = names.takeLast();
    // For {"A", "B", "C"} the last name "C" is taken off, the rest join as "A, B", giving "A, B
    // and C"; a single name is returned alone.
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString asBefore(const EndedRestore& restore)
{
    if (!isWorld(restore.kind))
        return QStringLiteral("the settings are as they were before.");
    // Exactly one named world reads as singular; no names or several read as plural, matching
    // `named`.
    return restore.worlds.size() == 1 ? QStringLiteral("the world is as it was before.")
                                      : QStringLiteral("the worlds are as they were before.");
}

QString whatToDo(DriveCondition drive)
{
    switch (drive) {
    case DriveCondition::missing:
        return QStringLiteral("The drive that holds it is not connected: connect it, then start Orvane again.");
    case DriveCondition::readOnly:
        return QStringLiteral("The drive that holds it is read-only: make it writable, then start Orvane again.");
    case DriveCondition::full:
        return QStringLiteral("The drive that holds it is full: free some space on it, then start Orvane again.");
    case DriveCondition::writable:
        // A writable drive gives no drive-specific advice, so it falls through to the general
        // advice below, as does any value the switch does not list.
        break;
    }
    return QStringLiteral("Orvane could not finish or undo it yet: start Orvane again to try once more.");
}

} // namespace

QString ended(const EndedRestore& restore)
{
    const QString what = named(restore.kind, restore.worlds);
    if (restore.finished)
        return QStringLiteral("An interrupted restore of %1 was finished.").arg(what);
    // For worlds {"A", "B"} this reads "An interrupted restore of A and B was undone; the worlds
    // are as they were before."
    return QStringLiteral("An interrupted restore of %1 was undone; ").arg(what) + asBefore(restore);
}

QString unfinished(const UnfinishedRestore& restore, DriveCondition drive)
{
    return QStringLiteral("A restore of %1 was interrupted and is not finished, so Orvane will not open Technic "
                          "for this instance. ")
               .arg(named(restore.kind, restore.worlds))
        + whatToDo(drive);
}

} // namespace orvane::unfinishedRestoreTexts
