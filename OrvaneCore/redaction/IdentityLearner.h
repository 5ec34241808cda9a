#pragma once

#include "redaction/RedactionIdentities.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvane {

// Whom a source that speaks for the player names. Only the game's and the launcher's own lines teach:
// what anyone typed into chat, or a crash report's words, never does.

// A game or launcher log: at a log line's own prefix (or a launcher console message's start) "Setting
// user:", joins, leaves, lost connections, deaths, advancements, "UUID of player … is …", the author of
// a chat line (never its message), "(Session ID is token:…)", and the launcher's "Running java:" command
// line and client token lines. Read as it reads (TextAsItReads), so that colour codes do not hide a name.
RedactionIdentities learnIdentities(const QString& log);

// The launcher's command line as arguments: "--username" (the player's own name), "--uuid" and
// "--xuid" (ids), "--accessToken" (a secret) and "--server" (a host), as "--flag value" or "--flag=value".
RedactionIdentities learnFromCommandLine(const QStringList& arguments);

// The launcher's users.json: every account signed in on this machine, with its names, ids, gamertags
// and tokens, whatever the nesting.
RedactionIdentities learnFromAccounts(const QJsonObject& users);

} // namespace orvane
