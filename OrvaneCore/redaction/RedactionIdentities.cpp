#include "redaction/RedactionIdentities.h"

#include "redaction/ServiceHosts.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <string_view>

namespace orvane {

namespace {

// Words a launcher or game log uses for itself, and default account and machine names: replacing
// them wherever they stand would erase the diagnosis (an offline player is "Player"; a home folder
// of a test machine may end in "home").
bool isCommonWord(const QString& lower)
{
    static constexpr std::string_view words[] = {
        "admin", "administrator", "alex", "arch", "chat", "client", "code", "debian", "debug", "default",
        "desktop", "email", "error", "false", "fedora", "fml", "forge", "game", "guest", "home",
        "host", "info", "java", "launcher", "linux", "local", "localdomain", "localhost", "mail", "main",
        "minecraft", "mojang", "name", "none", "null", "player", "query", "root", "server", "steve",
        "system", "technic", "tekkit", "test", "tester", "thread", "token", "true", "ubuntu", "unknown",
        "user", "users",
    };
    const QByteArray utf8 = lower.toUtf8();
    const std::string_view word(utf8.constData(), std::size_t(utf8.size()));
    for (const std::string_view candidate : words) {
        if (candidate == word)
            return true;
    }
    return false;
}

// A value long enough to be told apart, on one line, and not one of the redactor's own markers.
bool isDistinctive(const QString& lower)
{
    if (lower.size() < 3 || lower.size() > 128)
        return false;
    for (const QChar c : lower) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return !lower.contains(QLatin1String("redacted")) && !lower.contains(QLatin1String("$home"))
        && !isCommonWord(lower);
}

std::optional<QString> uuidDigits(const QString& value)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!shape.match(value).hasMatch())
        return std::nullopt;
    QString digits = value.toLower();
    digits.remove(QLatin1Char('-'));
    return digits;
}

bool isLoopbackOrService(const QString& host)
{
    static const QRegularExpression kept(
        QStringLiteral(R"re(^(?:localhost(?:\.localdomain)?|127(?:\.\d{1,3}){3}|0\.0\.0\.0|::1?|)re")
        + QLatin1String(serviceHostsPattern) + QStringLiteral(")$"));
    return kept.match(host).hasMatch();
}

// A server address as the server list or a launch command writes it, lower case, without a port,
// brackets around an IPv6 address or a final "."; nothing for a value that names no one's server.
std::optional<QString> keptHost(const QString& value)
{
    QString host = value.trimmed().toLower();
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        host = close > 0 ? host.mid(1, close - 1) : QString();
    } else if (host.count(QLatin1Char(':')) == 1) {
        host.truncate(host.indexOf(QLatin1Char(':')));
    }
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    static const QRegularExpression hostShape(QStringLiteral(R"re(^[\p{L}\p{N}_.:-]+$)re"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (!hostShape.match(host).hasMatch() || isLoopbackOrService(host) || !isDistinctive(host))
        return std::nullopt;
    return host;
}

// How a name is kept: NFC, so that one written in decomposed form is the same name, in lower case.
QString nameKey(const QString& trimmed)
{
    return trimmed.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace

void RedactionIdentities::addName(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (const auto digits = uuidDigits(trimmed)) {
        addId(*digits);
        return;
    }
    const QString lower = nameKey(trimmed);
    if (!isDistinctive(lower))
        return;
    names.insert(lower);
    if (couldBeDiagnosisWord(trimmed))
        shapeOnly.insert(lower);
}

void RedactionIdentities::addOwnName(const QString& value)
{
    const QString lower = nameKey(value.trimmed());
    addName(value);
    if (names.count(lower) != 0)
        ownNames.insert(lower);
}

void RedactionIdentities::addLogin(const QString& value)
{
    const QString lower = nameKey(value.trimmed());
    if (!uuidDigits(lower) && isDistinctive(lower))
        names.insert(lower);
}

void RedactionIdentities::addMachine(const QString& value)
{
    if (const auto host = keptHost(value)) {
        hosts.insert(*host);
        shapeOnly.erase(*host);
    }
}

void RedactionIdentities::addSecret(const QString& value)
{
    static const QRegularExpression tokenShape(QStringLiteral(R"re(^[^\s"'\\]{8,4096}$)re"));
    const QString trimmed = value.trimmed();
    if (tokenShape.match(trimmed).hasMatch() && !trimmed.contains(QLatin1String("REDACTED")))
        secrets.insert(trimmed);
}

void RedactionIdentities::addId(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (const auto digits = uuidDigits(trimmed)) {
        // The nil UUID names no one.
        if (*digits != QString(32, QLatin1Char('0')))
            ids.insert(*digits);
        return;
    }
    static const QRegularExpression idShape(QStringLiteral("^[A-Za-z0-9_-]{8,128}$"));
    const QString lower = trimmed.toLower();
    if (idShape.match(lower).hasMatch() && isDistinctive(lower))
        ids.insert(lower);
}

void RedactionIdentities::addHost(const QString& value)
{
    const auto host = keptHost(value);
    if (!host)
        return;
    hosts.insert(*host);
    // A host of one label, as a LAN game or a typo in the server list names it.
    if (!host->contains(QLatin1Char('.')) && !host->contains(QLatin1Char(':')) && couldBeDiagnosisWord(*host))
        shapeOnly.insert(*host);
}

void RedactionIdentities::add(IdentityKind kind, const QString& value)
{
    switch (kind) {
    case IdentityKind::name: return addName(value);
    case IdentityKind::id: return addId(value);
    case IdentityKind::host: return addHost(value);
    case IdentityKind::secret: return addSecret(value);
    }
}

bool RedactionIdentities::holds(const RedactionIdentities& other) const
{
    const auto within = [](const std::set<QString>& part, const std::set<QString>& whole) {
        return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
    };
    return within(other.names, names) && within(other.ids, ids) && within(other.hosts, hosts)
        && within(other.ownNames, ownNames) && within(other.secrets, secrets) && within(other.shapeOnly, shapeOnly);
}

void RedactionIdentities::merge(const RedactionIdentities& other)
{
    names.insert(other.names.begin(), other.names.end());
    ids.insert(other.ids.begin(), other.ids.end());
    hosts.insert(other.hosts.begin(), other.hosts.end());
    ownNames.insert(other.ownNames.begin(), other.ownNames.end());
    secrets.insert(other.secrets.begin(), other.secrets.end());
    shapeOnly.insert(other.shapeOnly.begin(), other.shapeOnly.end());
}

bool couldBeDiagnosisWord(const QString& value)
{
    // One word as prose or a header writes it ("Crash", "memory", "LWJGL"), a number, a Java type name
    // of a throwable, or a processor architecture.
    static const QRegularExpression word(QStringLiteral(
        R"re(^(?:\p{Lu}?\p{Ll}+|\p{Lu}+|\p{N}+|(?:\p{Lu}\p{Ll}*)+(?:Error|Exception|Throwable)|x86_64|amd64|aarch64|arm64|i[3-6]86)$)re"),
        QRegularExpression::UseUnicodePropertiesOption);
    return word.match(value.trimmed()).hasMatch();
}

} // namespace orvane
