/*
 * Learns the names, ids, secrets and hosts that a log, a launcher command line or the
 * saved-accounts JSON identifies, collecting them into one RedactionIdentities. learnIdentities
 * first pairs surrogates and reads the log as it reads (TextAsItReads), then runs the learn rules
 * and the "Running java:" line scan over that same text. The learn rules are built once, as one
 * combined expression for the game's shapes and one for the launcher's client-token lines. Each
 * capture group's Group says whether a value goes to addOwnName or to add with its kind.
 * learnFromCommandLine reads flags, and learnFromAccounts walks JSON recursively by key name.
 */
#include "redaction/IdentityLearner.h"

#include "redaction/RedactionRules.h"
#include "redaction/TextAsItReads.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace orvane {

namespace {

using Kind = IdentityKind;

struct Group {
    Kind kind;
    // A name of the player's own.
    bool own = false;
};

// groups[i] describes capture group i + 1, so the list must have exactly as many entries as the
// expression has capturing groups, in their order.
struct LearnRule {
    QRegularExpression expression;
    // What each capture group holds, from group 1.
    std::vector<Group> groups;
};

// Where the game speaks: a log line's prefix ("[20:14:38] [Client thread/INFO] [minecraft/Minecraft]: ")
// or the start of a message of the launcher's console ("<log4j:Message><![CDATA[").
#define SAYS R"re((?:^\[\d{1,2}:\d{2}:\d{2}(?:\.\d+)?\] \[[^\]\r\n]{1,80}\](?: \[[^\]\r\n]{1,80}\])?: |<!\[CDATA\[))re"
#define CHAT R"re((?:\[CHAT\] )?)re"
#define NAME R"re(([A-Za-z0-9_]{3,16}))re"
// Only lowercase hexadecimal matches, since the options set no case-insensitivity; the lookahead
// keeps a longer run of letters or digits from being cut into an id.
#define UUID R"re(([0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12})(?![\p{L}\p{N}]))re"
#define DEATH                                                                                                          \
    R"re((?:was (?:slain|shot|killed|blown up|fireballed|pummeled|pricked|squashed|squished|impaled|struck|burnt)re" \
    R"re(|doomed|knocked|frozen|stung|poked|skewered|obliterated)|fell |drowned|died|burned to death|blew up)re"     \
    R"re(|hit the ground too hard|starved to death|suffocated in a wall|tried to swim in lava|withered away)re"      \
    R"re(|went up in flames|walked into (?:fire|a cactus)|experienced kinetic energy|discovered the floor was lava)re" \
    R"re(|froze to death|went off with a bang))re"
// The launcher's own line prefix ("[B#910] 2026-12-10 20:13:41 ").
#define LAUNCHER R"re(^(?:\[B#\d+\] )?\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )re"

// What the game says about players, after its prefix: each shape with what its groups hold.
struct Shape {
    const char* pattern;
    // One entry per capturing group of pattern; SAYS, CHAT and DEATH capture nothing, so only
    // NAME, UUID and explicit groups count.
    std::vector<Group> groups;
};

const std::vector<LearnRule>& learnRules()
{
    // Built on first use and reused for every log; a function-local static is initialised once
    // even across threads.
    static const std::vector<LearnRule> rules = [] {
        const Shape shapes[] = {
            {R"re(Setting user: )re" NAME R"re((?![\p{L}\p{N}_]))re", {{Kind::name, true}}},
            {CHAT NAME R"re( (?:joined|left) the game)re", {{Kind::name}}},
            {NAME R"re(\[[^\]\s]*\] logged in with entity id)re", {{Kind::name}}},
            {NAME R"re( lost connection:)re", {{Kind::name}}},
            {CHAT NAME R"re( has (?:made the advancement|completed the challenge|reached the goal) )re", {{Kind::name}}},
            {CHAT NAME R"re( )re" DEATH, {{Kind::name}}},
            {CHAT NAME R"re( whispers to you:)re", {{Kind::name}}},
            // The author of a chat line: "<name>", or a server's "[Rank] name: " and "name » ".
            {CHAT R"re(<)re" NAME R"re(> )re", {{Kind::name}}},
            {R"re(\[CHAT\] (?:\[[^\]\r\n]{1,24}\] ?)*)re" NAME R"re((?::| »| >>) )re", {{Kind::name}}},
            {R"re(UUID of player )re" NAME R"re( is )re" UUID, {{Kind::name}, {Kind::id}}},
            {R"re(\(Session ID is token:([^:\s]{8,}):)re" UUID, {{Kind::secret}, {Kind::id}}},
        };
        // One expression for all of them, so that a long log is searched once.
        QStringList alternatives;
        // Capture groups are numbered across the joined alternatives, so appending each shape's
        // groups in order keeps group n + 1 matched to groups[n]: the eleven shapes give 13
        // groups, with "UUID of player" at 10 and 11 and the session token at 12 and 13.
        std::vector<Group> groups;
        for (const Shape& shape : shapes) {
            alternatives << QString::fromUtf8(shape.pattern);
            groups.insert(groups.end(), shape.groups.begin(), shape.groups.end());
        }
        // MultilineOption lets the "^" in SAYS and LAUNCHER anchor at the start of every line, not
        // just of the text.
        const auto options = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
        // The second rule takes the first "clientToken" on a launcher line (the ".*?" is lazy) and
        // a value of at least 8 characters up to a blank, comma, semicolon, quote or backslash.
        return std::vector<LearnRule>{
            {QRegularExpression(QStringLiteral(SAYS "(?:") + alternatives.join(QLatin1Char('|')) + QLatin1Char(')'),
                                options),
             groups},
            {QRegularExpression(QStringLiteral(LAUNCHER R"re(.*?\b[Cc]lient[_-]?[Tt]oken\b\h*[:=]?\h*([^\s,;"'\\]{8,}))re"),
                                options),
             {{Kind::secret}}},
        };
    }();
    return rules;
}

#undef SAYS
#undef CHAT
#undef NAME
#undef UUID
#undef DEATH
#undef LAUNCHER

void learnByRules(const QString& text, RedactionIdentities& learned)
{
    // A busy server's log names the same players thousands of times: each value is taken once.
    QSet<QString> seen;
    // seen is shared by both rules, so a value found by either is passed on once.
    for (const LearnRule& rule : learnRules()) {
        QRegularExpressionMatchIterator it = rule.expression.globalMatch(
            text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            for (std::size_t i = 0; i < rule.groups.size(); ++i) {
                const QString value = match.captured(int(i) + 1);
                // In the combined expression only the matched alternative's groups are set; every
                // other group comes back empty and is skipped.
                if (value.isEmpty())
                    continue;
                const Group& group = rule.groups[i];
                // The key joins kind, own flag and value, so "Steve" learned as the player's own
                // name and again from a join line is recorded both ways.
                const QString key = QString::number(int(group.kind)) + QLatin1Char(group.own ? 'o' : ' ') + value;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                if (group.own)
                    learned.addOwnName(value);
                else
                    learned.add(group.kind, value);
            }
        }
    }
}

void learnFromCommandLines(const QString& text, RedactionIdentities& learned)
{
    static const QRegularExpression line(QStringLiteral(R"re(^(?:\[B#\d+\] )?(?:\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )?Running java: ([^\r\n]*))re"),
                                         QRegularExpression::MultilineOption);
    // Skips the regular-expression search over a long log that has no command line at all.
    if (!text.contains(QLatin1String("Running java:")))
        return;
    QRegularExpressionMatchIterator it = line.globalMatch(text, 0, QRegularExpression::NormalMatch,
                                                          QRegularExpression::DontCheckSubjectStringMatchOption);
    while (it.hasNext())
        learned.merge(learnFromCommandLine(it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)));
}

bool keyIsOneOf(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Case-insensitive, so "--UUID" and "UserName" match like "--uuid" and "username".
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// key is the name under which value sits; array items inherit their array's key, so ["a","b"]
// under "email" are both own names.
void learnFromJson(const QJsonValue& value, const QString& key, RedactionIdentities& learned)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The saved accounts are keyed by their names.
            if (keyIsOneOf(key, {"savedUsers", "users", "accounts"}))
                learned.addOwnName(it.key());
            learnFromJson(it.value(), it.key(), learned);
        }
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            learnFromJson(item, key, learned);
    } else if (value.isString()) {
        const QString text = value.toString();
        // The lists are tried in this order; a key outside them that ends in "token" or "secret"
        // ("accessToken", "refresh_token") makes its value a secret. Numbers and booleans are
        // never learned.
        if (keyIsOneOf(key, {"username", "displayName", "name", "gamertag", "gtg", "profileName", "playerName",
                             "lastUser", "login", "email"}))
            learned.addOwnName(text);
        else if (keyIsOneOf(key, {"id", "uuid", "xuid", "xid", "userId", "user_id", "profileId", "localId"}))
            learned.addId(text);
        else if (key.endsWith(QLatin1String("token"), Qt::CaseInsensitive)
                 || key.endsWith(QLatin1String("secret"), Qt::CaseInsensitive))
            learned.addSecret(text);
    }
}

} // namespace

RedactionIdentities learnIdentities(const QString& log)
{
    // Colour codes and escapes are set aside first, so that a name split by formatting codes still
    // matches NAME.
    const TextAsItReads read(RedactionRules::withPairedSurrogates(log));
    RedactionIdentities learned;
    learnByRules(read.text(), learned);
    learnFromCommandLines(read.text(), learned);
    return learned;
}

RedactionIdentities learnFromCommandLine(const QStringList& arguments)
{
    RedactionIdentities learned;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString flag = arguments.at(i);
        QString value;
        // Only a "--" argument whose '=' is past its first character splits in place:
        // "--server=mc.example.net" gives flag "--server" and that host.
        if (const qsizetype equals = flag.indexOf(QLatin1Char('=')); flag.startsWith(QLatin1String("--")) && equals > 0) {
            value = flag.mid(equals + 1);
            flag.truncate(equals);
        } else if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--"))) {
            value = arguments.at(i + 1);
        }
        // A flag with no value, at the end or before another flag, teaches nothing.
        if (value.isEmpty())
            continue;
        if (keyIsOneOf(flag, {"--username"}))
            learned.addOwnName(value);
        else if (keyIsOneOf(flag, {"--uuid", "--xuid"}))
            learned.addId(value);
        else if (keyIsOneOf(flag, {"--accessToken", "--session"}))
            learned.addSecret(value);
        else if (keyIsOneOf(flag, {"--server"}))
            learned.addHost(value);
    }
    return learned;
}

RedactionIdentities learnFromAccounts(const QJsonObject& users)
{
    RedactionIdentities learned;
    // The empty top-level key means the top object's own keys are never taken as account names;
    // only members under "savedUsers", "users" or "accounts" are.
    learnFromJson(users, QString(), learned);
    return learned;
}

} // namespace orvane
