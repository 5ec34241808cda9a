/*
 * Builds and runs `DiagnosticRedactor::Rule` values. `compile` turns (pattern, template) pairs
 * into rules, and `apply` runs one rule over a text, expanding each match's template with
 * `appendExpanded`. `withPairedSurrogates` prepares a text so the expression library will search
 * it. `spelledByCharacter` builds a pattern one character at a time, and `notAKeptHost` gives a
 * look-ahead that host patterns can share.
 */
#include "redaction/RedactionRules.h"

#include "redaction/ServiceHosts.h"

namespace orvane::RedactionRules {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A `\` takes the next unit literally and `$n` inserts capture group n; every other unit,
// including a trailing `\` or a `$` without a digit, is copied. With 3 groups, "$12" becomes group
// 1 followed by a literal "2", since 12 names no group; with 12 groups it is group 12.
void appendExpanded(QString& out, const QString& replacement, const QRegularExpressionMatch& match)
{
    const int groups = match.regularExpression().captureCount();
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            out += replacement.at(++i);
        } else if (c == QLatin1Char('$') && i + 1 < replacement.size() && isAsciiDigit(replacement.at(i + 1))) {
            int group = replacement.at(++i).unicode() - '0';
            // Further digits belong to the number only while it still names a group.
            while (i + 1 < replacement.size() && isAsciiDigit(replacement.at(i + 1))
                   && group * 10 + (replacement.at(i + 1).unicode() - '0') <= groups)
                group = group * 10 + (replacement.at(++i).unicode() - '0');
            // "$0" is the whole match. A number above the group count, such as "$9" with 3 groups,
            // inserts nothing and its digits are dropped.
            if (group <= groups)
                out += match.capturedView(group);
        } else {
            out += c;
        }
    }
}

} // namespace

std::vector<DiagnosticRedactor::Rule> compile(std::initializer_list<std::pair<QString, QString>> table,
                                              QRegularExpression::PatternOptions options)
{
    std::vector<DiagnosticRedactor::Rule> out;
    for (const auto& [pattern, replacement] : table) {
        QRegularExpression expression(pattern, options);
        // isValid() compiles now, so later matching from any thread only reads the compiled pattern.
        if (!expression.isValid())
            continue;
        out.push_back(DiagnosticRedactor::Rule{expression, replacement});
    }
    return out;
}

QString apply(const QString& text, const DiagnosticRedactor::Rule& rule, QRegularExpression::MatchOptions options)
{
    QRegularExpressionMatchIterator it = rule.expression.globalMatch(text, 0, QRegularExpression::NormalMatch, options);
    QString out;
    QString expanded;
    qsizetype last = 0;
    // `out` is only started at the first match that changes something, so a text no match alters
    // is never copied.
    bool changed = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        expanded.clear();
        appendExpanded(expanded, rule.replacement, match);
        if (expanded == match.capturedView())
            continue;
        if (!changed) {
            out.reserve(text.size());
            changed = true;
        }
        // Copies the unchanged text between the previous replaced match and this one.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += expanded;
        last = match.capturedEnd();
    }
    if (!changed)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

// A high surrogate followed by a low one is stepped over as a pair. A lone high, or a low with no
// high before it, becomes U+FFFD. The length never changes, so offsets found in the result are
// offsets in `text`.
QString withPairedSurrogates(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString spelledByCharacter(const QString& value, const std::function<QString(const QString&)>& spell)
{
    QString pattern;
    for (qsizetype i = 0; i < value.size();) {
        // A high surrogate as the last unit has no partner and is spelled alone.
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        pattern += spell(value.mid(i, length));
        i += length;
    }
    return pattern;
}

QString notAKeptHost()
{
    return QStringLiteral("(?!(?:") + QLatin1String(serviceHostsPattern)
        + QStringLiteral(R"re(|localhost|127(?:\.\d{1,3}){3}|::1)(?![a-z0-9.-])(?!:[a-z:])))re");
}

} // namespace orvane::RedactionRules
