#include "redaction/IdentityMatcher.h"

#include "redaction/RedactionRules.h"
#include "redaction/TextAsItReads.h"

#include <QStringList>

#include <algorithm>
#include <tuple>
#include <utility>

namespace orvane {

namespace {

using Kind = IdentityKind;

// How much pattern text one expression takes, well within what the regular-expression library can
// compile into one program.
constexpr qsizetype patternBudget = 12000;

QString hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

bool isPlain(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-')
        || c == QLatin1Char('.');
}

// Every spelling of one value as a pattern: each character that logs, URLs or JSON may write otherwise
// becomes an alternation of its forms.
QString spellings(const QString& value)
{
    return RedactionRules::spelledByCharacter(value, [](const QString& character) -> QString {
        if (character.size() == 1 && isPlain(character.at(0)))
            return QRegularExpression::escape(character);
        QStringList forms{QRegularExpression::escape(character)};
        QString percent;
        for (const char byte : character.toUtf8())
            percent += QLatin1Char('%') + hex(static_cast<unsigned char>(byte), 2);
        QString json;
        for (const QChar unit : character)
            json += QStringLiteral("\\\\u") + hex(unit.unicode(), 4);
        forms << percent << json;
        if (character == QLatin1String(" "))
            forms << QStringLiteral("\\+");
        if (character == QLatin1String("/") || character == QLatin1String("\"") || character == QLatin1String("\\"))
            forms << QStringLiteral("\\\\") + QRegularExpression::escape(character);
        return QStringLiteral("(?:") + forms.join(QLatin1Char('|')) + QLatin1Char(')');
    });
}

bool isWordUnit(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isRunUnit(QChar c)
{
    return isWordUnit(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// A value that the word search finds: letters, digits and "_", "." and "-" only.
bool isOneWord(const QString& value)
{
    return !value.isEmpty() && std::all_of(value.begin(), value.end(), isRunUnit);
}

QLatin1String marker(Kind kind)
{
    switch (kind) {
    case Kind::name:
        return QLatin1String("[REDACTED_USER]");
    case Kind::id:
        return QLatin1String("[REDACTED_ID]");
    case Kind::secret:
        return QLatin1String("[REDACTED_TOKEN]");
    case Kind::host:
        break;
    }
    return QLatin1String("[REDACTED_SERVER]");
}

// The two signed 64-bit halves of a UUID of 32 hexadecimal digits, in decimal without a sign, as NBT
// writes them.
QStringList uuidHalves(const QString& digits)
{
    QStringList out;
    for (const qsizetype at : {qsizetype(0), qsizetype(16)}) {
        bool ok = false;
        const qint64 half = qint64(digits.mid(at, 16).toULongLong(&ok, 16));
        if (!ok)
            continue;
        const QString text = QString::number(half);
        out << (text.startsWith(QLatin1Char('-')) ? text.mid(1) : text);
    }
    return out;
}

// Whether [start, end) stands where a player's or a world's name is written: "<name>", "['name'",
// or right after "Level name:" or "Entity Name:". The other name shapes (chat authors, joins, deaths,
// player lists) are the shape rules' own.
bool inNameShape(const QString& text, qsizetype start, qsizetype end)
{
    const QChar before = start > 0 ? text.at(start - 1) : QChar();
    const QChar after = end < text.size() ? text.at(end) : QChar();
    if ((before == QLatin1Char('<') && after == QLatin1Char('>')) || (before == QLatin1Char('\'') && start > 1
                                                                     && text.at(start - 2) == QLatin1Char('[')))
        return true;
    qsizetype at = start;
    while (at > 0 && (text.at(at - 1) == QLatin1Char(' ') || text.at(at - 1) == QLatin1Char('\t')))
        --at;
    const QStringView head = QStringView(text).mid(std::max<qsizetype>(0, at - 12), std::min<qsizetype>(at, 12));
    return head.endsWith(QLatin1String("Level name:")) || head.endsWith(QLatin1String("Entity Name:"));
}

// Whether the value found at [start, end) of a run [runStart, runEnd) stands as a whole word of its
// kind: a name and an id may sit between "." or "-" of the run, a host only between dots.
bool standsInRun(const QString& text, qsizetype runStart, qsizetype runEnd, qsizetype start, qsizetype end, Kind kind)
{
    if (kind != Kind::host)
        return true;
    return (start == runStart || text.at(start - 1) == QLatin1Char('.'))
        && (end == runEnd || text.at(end) == QLatin1Char('.'));
}

} // namespace

IdentityMatcher::IdentityMatcher(const RedactionIdentities& identities)
{
    QStringList others;
    std::vector<Kind> otherKinds;
    addWords(identities, others, otherKinds);
    compileParts(others, otherKinds);
    for (const QString& name : identities.ownNames) {
        if (!identities.shapeOnly.count(name) && name.size() >= 5)
            m_runIn.push_back(name);
    }
    m_secrets.assign(identities.secrets.begin(), identities.secrets.end());
}

void IdentityMatcher::addWords(const RedactionIdentities& identities, QStringList& others, std::vector<Kind>& otherKinds)
{
    const auto add = [&](const QString& value, Kind kind) {
        const bool shapeOnly = identities.shapeOnly.count(value) != 0;
        if (shapeOnly && (kind != Kind::name || !isOneWord(value)))
            return;
        if (!isOneWord(value)) {
            others << value;
            otherKinds.push_back(kind);
            return;
        }
        (shapeOnly ? m_shapeWords : m_words).emplace(value, kind);
        if (m_wordLengths.size() <= std::size_t(value.size()))
            m_wordLengths.resize(std::size_t(value.size()) + 1, false);
        m_wordLengths[std::size_t(value.size())] = true;
    };
    for (const QString& value : identities.names)
        add(value, Kind::name);
    for (const QString& value : identities.hosts)
        add(value, Kind::host);
    static const QRegularExpression uuidDigits(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QString& value : identities.ids) {
        add(value, Kind::id);
        if (!uuidDigits.match(value).hasMatch())
            continue;
        add(value.mid(0, 8) + QLatin1Char('-') + value.mid(8, 4) + QLatin1Char('-') + value.mid(12, 4) + QLatin1Char('-')
                + value.mid(16, 4) + QLatin1Char('-') + value.mid(20),
            Kind::id);
        for (const QString& half : uuidHalves(value)) {
            add(half, Kind::id);
            add(half + QLatin1Char('l'), Kind::id);
        }
    }
}

void IdentityMatcher::compileParts(const QStringList& values, const std::vector<Kind>& kinds)
{
    // Longest first: where one value begins another, the longer is tried first at that place.
    std::vector<std::size_t> order(std::size_t(values.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[qsizetype(a)].size() > values[qsizetype(b)].size(); });
    QStringList alternatives;
    std::vector<Kind> groupKinds{Kind::name}; // group 0 is the whole match
    qsizetype length = 0;
    const auto flush = [&] {
        if (alternatives.isEmpty())
            return;
        QRegularExpression expression(QStringLiteral("(?<![\\p{L}\\p{N}_])(?:") + alternatives.join(QLatin1Char('|'))
                                          + QStringLiteral(")(?![\\p{L}\\p{N}_])"),
                                      QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::UseUnicodePropertiesOption);
        if (expression.isValid())
            m_parts.push_back(Part{std::move(expression), groupKinds});
        alternatives.clear();
        groupKinds = {Kind::name};
        length = 0;
    };
    for (const std::size_t i : order) {
        const QString alternative = QLatin1Char('(') + spellings(values[qsizetype(i)]) + QLatin1Char(')');
        if (length + alternative.size() > patternBudget)
            flush();
        alternatives << alternative;
        groupKinds.push_back(kinds[i]);
        length += alternative.size() + 1;
    }
    flush();
}

void IdentityMatcher::findWords(const QString& text, std::vector<Found>& found) const
{
    if (m_words.empty() && m_shapeWords.empty())
        return;
    // Within each run of letters, digits, "_", "." and "-": every span from a run's start or a
    // separator to a run's end or a separator, the longest first.
    constexpr int maximumSeparators = 12;
    const qsizetype size = text.size();
    const qsizetype longest = qsizetype(m_wordLengths.size()) - 1;
    qsizetype i = 0;
    while (i < size) {
        if (!isRunUnit(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype runStart = i;
        while (i < size && isRunUnit(text.at(i)))
            ++i;
        const qsizetype runEnd = i;
        std::vector<qsizetype> ends;
        for (qsizetype start = runStart; start < runEnd;) {
            ends.clear();
            for (qsizetype at = start + 1; at <= runEnd && at - start <= longest; ++at) {
                if (at == runEnd || !isWordUnit(text.at(at))) {
                    ends.push_back(at);
                    if (int(ends.size()) > maximumSeparators)
                        break;
                }
            }
            qsizetype next = start;
            for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
                const qsizetype length = *end - start;
                if (length <= 0 || !m_wordLengths[std::size_t(length)])
                    continue;
                const QString word = text.mid(start, length).toLower();
                auto hit = m_words.find(word);
                if (hit == m_words.end()) {
                    hit = m_shapeWords.find(word);
                    if (hit == m_shapeWords.end() || !inNameShape(text, start, *end))
                        continue;
                }
                if (!standsInRun(text, runStart, runEnd, start, *end, hit->second))
                    continue;
                found.push_back(Found{start, *end, hit->second});
                next = *end;
                break;
            }
            // On to the next start: after the value found, or after the next separator.
            qsizetype at = std::max(next, start + 1);
            while (at < runEnd && isWordUnit(text.at(at - 1)) && isWordUnit(text.at(at)))
                ++at;
            while (at < runEnd && !isWordUnit(text.at(at)))
                ++at;
            start = at;
        }
    }
}

void IdentityMatcher::findRunIn(const QString& text, std::vector<Found>& found) const
{
    for (const QString& name : m_runIn) {
        for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(name, at + name.size(), Qt::CaseInsensitive))
            found.push_back(Found{at, at + name.size(), Kind::name});
    }
}

void IdentityMatcher::findSecrets(const QString& text, std::vector<Found>& found) const
{
    for (const QString& secret : m_secrets) {
        for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + secret.size()))
            found.push_back(Found{at, at + secret.size(), Kind::secret});
    }
}

void IdentityMatcher::findPayloads(const QString& text, std::vector<Found>& found) const
{
    // Base64 of a JSON object begins "ey" or "ew"; a JWT's parts each stand alone between dots.
    static const QRegularExpression payload(QStringLiteral(R"re((?<![A-Za-z0-9+/_-])e[wy][A-Za-z0-9+/_-]{14,}={0,2})re"));
    QRegularExpressionMatchIterator it =
        payload.globalMatch(text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QByteArray bytes = match.captured().toLatin1();
        bytes.replace('-', '+').replace('_', '/');
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(bytes));
        if (!decoded.startsWith(QLatin1Char('{')))
            continue;
        const std::vector<Found> inside = findAll(decoded);
        if (!inside.empty())
            found.push_back(Found{match.capturedStart(), match.capturedEnd(), inside.front().kind});
    }
}

void IdentityMatcher::findParts(const QString& text, std::vector<Found>& found) const
{
    for (const Part& part : m_parts) {
        QRegularExpressionMatchIterator it = part.expression.globalMatch(
            text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const int group = match.lastCapturedIndex();
            const Kind kind =
                group > 0 && std::size_t(group) < part.kinds.size() ? part.kinds[std::size_t(group)] : Kind::name;
            found.push_back(Found{match.capturedStart(), match.capturedEnd(), kind});
        }
    }
}

std::vector<IdentityMatcher::Found> IdentityMatcher::findAll(const QString& text) const
{
    std::vector<Found> found;
    findSecrets(text, found);
    findWords(text, found);
    findRunIn(text, found);
    findParts(text, found);
    return found;
}

QString IdentityMatcher::apply(const QString& text) const
{
    if (m_words.empty() && m_shapeWords.empty() && m_runIn.empty() && m_secrets.empty() && m_parts.empty())
        return text;
    // Searched many times from different places, so checked once here instead of by each search.
    const QString written = RedactionRules::withPairedSurrogates(text);
    const TextAsItReads read(written);
    std::vector<Found> found = findAll(read.text());
    findPayloads(read.text(), found);
    if (found.empty())
        return written;
    // In the written text, earliest first and the longest of those; a value inside one already
    // replaced goes with it.
    for (Found& each : found)
        std::tie(each.start, each.end) = read.writtenSpan(each.start, each.end);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    QString out;
    out.reserve(written.size());
    qsizetype last = 0;
    for (const Found& each : found) {
        if (each.start < last)
            continue;
        out += QStringView(written).mid(last, each.start - last);
        out += marker(each.kind);
        last = each.end;
    }
    out += QStringView(written).mid(last);
    return out;
}

} // namespace orvane
