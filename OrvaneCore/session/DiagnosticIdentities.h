#pragma once

#include "platform/ProcessEnvironment.h"
#include "redaction/RedactionIdentities.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvane {

class FileOperations;

// Where the identities a support bundle must not name are found: the user running Orvane and this
// machine, the instance and the launcher's data folder when known, and the log excerpt of the last
// launch, whose log must still be the one on disk.
struct DiagnosticIdentitySources {
    std::filesystem::path home;
    ProcessEnvironment environment;
    QString hostName;
    std::optional<std::filesystem::path> instanceRoot;
    std::optional<std::filesystem::path> dataRoot;
    QString launchExcerpt;
};

// The largest log read whole to learn whom it names.
inline constexpr std::uint64_t identityLogByteLimit = 256 * 1024 * 1024;

// The identities of every source that speaks for the player (the gather step of DiagnosticRedaction.h):
// the login (USER, LOGNAME, USERNAME and the home folder's name) and the host name (also its first
// label, and HOSTNAME); every account of the launcher's users.json; options.txt's lastServer and the
// addresses of servers.dat; and what the game's logs (logs/latest.log, logs/fml-client-latest.log) and
// the launcher's newest log say at their own line prefixes, each read whole. A source that is not there
// names no one. One that is there but cannot be read whole (unreadable, not a regular file, over its
// size limit, malformed), or a game log that no longer holds the lines of `launchExcerpt`, throws
// OrvaneError::io naming the source and what to do: a bundle is never written while it may name
// someone the redactor was not told of.
RedactionIdentities gatherDiagnosticIdentities(const DiagnosticIdentitySources& sources, FileOperations& files);

} // namespace orvane
