/*
 * Builds the messages a restore or backup shows when the drive, not the world, stopped it. Paths
 * go through pathText, and whatHappened turns the error into a short phrase. stoppedWhileReplacing
 * joins the per-world phrases built by worldState with semicolons. belongsToAnotherUser names the
 * owner through lstat and the password database.
 */
#include "records/RestoreDriveTexts.h"

#include "platform/PathText.h"

#include <cerrno>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::restoreDriveTexts {

namespace {

QString whatHappened(const std::system_error& error)
{
    // Only the value is compared, not the category: EROFS becomes "turned read-only", and any
    // other error shows its system message.
    if (error.code().value() == EROFS)
        return QStringLiteral("turned read-only");
    return QStringLiteral("stopped answering (%1)").arg(QString::fromStdString(error.code().message()));
}

QString userName(uid_t uid)
{
    // getpwuid_r writes the entry's strings into this caller buffer; when the lookup fails or
    // finds no entry, the text falls back to "user <uid>".
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(uid);
}

} // namespace

QString stoppedWhileReplacing(const std::filesystem::path& folder, const std::system_error& error,
                              const QStringList& worldStates)
{
    return QStringLiteral("The drive that holds %1 %2 while Orvane was restoring the worlds. As far as Orvane knows, "
                          "%3. Orvane finishes or undoes this restore when it next starts, once the drive is back; "
                          "until then, do not launch the instance.")
        .arg(pathText(folder), whatHappened(error), worldStates.join(QStringLiteral("; ")));
}

QString stoppedBeforeReplacing(const std::filesystem::path& folder, const std::system_error& error)
{
    return QStringLiteral("The drive that holds %1 %2 while Orvane prepared the restore. Nothing was replaced; what "
                          "Orvane put on the drive is removed when Orvane next starts. Try again once the drive is "
                          "back.")
        .arg(pathText(folder), whatHappened(error));
}

QString worldState(const QString& world, std::size_t restored, std::size_t files)
{
    // For example, 0 of 10 gives "as it was", 10 of 10 gives "holds the backup’s bytes", and 3 of
    // 10 gives "in 3 of its 10 files and its earlier bytes in the others".
    if (restored == 0)
        return QStringLiteral("world “%1” is as it was").arg(world);
    if (restored == files)
        return QStringLiteral("world “%1” holds the backup’s bytes").arg(world);
    return QStringLiteral("world “%1” holds the backup’s bytes in %2 of its %3 files and its earlier bytes in the "
                          "others")
        .arg(world, QString::number(restored), QString::number(files));
}

QString outOfFileRoom(const std::filesystem::path& folder, bool restoring)
{
    return QStringLiteral("The disk that holds %1 has no room left for more files (it has run out of inodes), "
                          "although it has free space. Delete files you no longer need on that disk, then try "
                          "again. %2")
        .arg(pathText(folder), restoring ? QStringLiteral("Nothing was replaced.") : QStringLiteral("Nothing was backed up."));
}

QString belongsToAnotherUser(const std::filesystem::path& destination, const std::filesystem::path& item,
                             bool isFolder)
{
    struct stat st {};
    // lstat reads the item itself, not a link's target; when it fails, the owner is named only as
    // "another user".
    const QString owner = ::lstat(item.c_str(), &st) == 0 ? userName(st.st_uid) : QStringLiteral("another user");
    // For a folder the suggested chown gets -R, so everything inside changes owner too; the new
    // owner is the name of the effective user running Orvane.
    return QStringLiteral("Orvane cannot restore %1: %2 %3 belongs to %4, not to you, so Orvane may not %5. Make it "
                          "yours, for example with: sudo chown %6%7 \"%3\", then try again. Nothing was replaced.")
        .arg(pathText(destination), isFolder ? QStringLiteral("the folder") : QStringLiteral("the file"),
             pathText(item), owner,
             isFolder ? QStringLiteral("put files in it") : QStringLiteral("read or replace it"),
             isFolder ? QStringLiteral("-R ") : QString(), userName(::geteuid()));
}

} // namespace orvane::restoreDriveTexts
