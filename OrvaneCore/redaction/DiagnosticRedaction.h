#pragma once

// How a diagnostic text and a support bundle are made safe to send, in the order it happens:
//
// 1. Gather (IdentityLearner.h): whom the sources that speak for the player name. The login and the
//    host name, every account of the launcher's users.json, the launcher's command line, the game's own
//    log lines at their prefix (never a chat message's text), options.txt's lastServer and servers.dat.
//    The session reads each source whole, or refuses to write a bundle it cannot vouch for.
// 2. Decode (TextAsItReads.h): each text as it reads, colour codes set aside, escapes decoded, NFC.
// 3. Match (IdentityMatcher.h): every identity in every spelling, in the decoded text; a name that could
//    be a word of a diagnosis only where a name shape holds it.
// 4. Redact (DiagnosticRedactor.h, with RedactionRules.h and the shape rules): the rules replace what
//    their shapes name, and the matcher's finds become markers where they were written.
// 5. Encode (below): a bundle's values are redacted one by one before its JSON is written, so that no
//    learned word reaches its keys, its structure or its enumerated values.

#include "redaction/Redaction.h"

#include <QJsonValue>

namespace orvane {

// `value` with every string inside it passed through `redaction` (a member's string read after its key,
// "key: value", so that rules which know a value by its name see the name), object keys left as they are, and
// the values of keys that name a closed set or a date (an outcome, a state, a mode, an identifier of the
// pack or the provider, an architecture, a time) left whole.
QJsonValue redactJsonValues(const QJsonValue& value, const Redaction& redaction);

} // namespace orvane
