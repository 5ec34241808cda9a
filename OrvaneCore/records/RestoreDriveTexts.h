#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace orvane {

// What a restore (or a backup) says when the drive, not the world, stopped it.
namespace restoreDriveTexts {
// The drive holding `folder` stopped answering or turned read-only (`error`) in the middle of the
// replacements; `worldStates` says, as far as known, which world holds what.
QString stoppedWhileReplacing(const std::filesystem::path& folder, const std::system_error& error,
                              const QStringList& worldStates);
// The same before anything was replaced.
QString stoppedBeforeReplacing(const std::filesystem::path& folder, const std::system_error& error);
// One world's state for stoppedWhileReplacing: `restored` of its `files` hold the backup's bytes.
QString worldState(const QString& world, std::size_t restored, std::size_t files);
// The drive refused a new file for want of room for files (inodes) while it still has free bytes.
QString outOfFileRoom(const std::filesystem::path& folder, bool restoring);
// The folder (or the world file itself) belongs to another user, so Orvane may not change it.
QString belongsToAnotherUser(const std::filesystem::path& destination, const std::filesystem::path& item,
                             bool isFolder);
} // namespace restoreDriveTexts

} // namespace orvane
