/*
 * Builds the reader's view of a written text together with a map back to written offsets. `decode`
 * drops section-sign codes and decodes JSON, HTML and percent escapes into `m_text`, recording a
 * `Stretch` wherever the mapping changes. Then, only when a quick check says the result may not be
 * NFC, `normalise` rebuilds both text and stretches, composing each base character with its
 * combining marks. Stretches stay sorted by read offset and the first starts at 0, so `stretchAt`
 * finds one by binary search. `writtenStart`, `writtenEnd` and `writtenSpan` turn read positions
 * back into written ones.
 */
#include "redaction/TextAsItReads.h"

#include <QStringDecoder>

#include <unicode/unorm2.h>

#include <algorithm>
#include <optional>

namespace orvane {

namespace {

constexpr char16_t sectionSign = u'\u00a7';

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The UTF-16 unit of "\uXXXX" at `at`, when there is one.
std::optional<char16_t> jsonUnit(const QString& text, qsizetype at)
{
    if (at + 6 > text.size() || text.at(at) != QLatin1Char('\\') || text.at(at + 1) != QLatin1Char('u'))
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text.at(i));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return char16_t(value);
}

// The character of an HTML-safe escape at `at` and the escape's length.
std::optional<std::pair<QString, qsizetype>> htmlEscape(const QString& text, qsizetype at)
{
    // The `;` must lie at most 10 units after `&`. The length returned spans `&` to `;`, so "&lt;"
    // is 4 units long.
    const qsizetype end = text.indexOf(QLatin1Char(';'), at + 1);
    if (end < 0 || end - at > 10)
        return std::nullopt;
    const QStringView name = QStringView(text).mid(at + 1, end - at - 1);
    static const std::pair<const char16_t*, char16_t> named[] = {
        {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [entity, character] : named) {
        if (name == QStringView(entity))
            return std::pair{QString(QChar(character)), end - at + 1};
    }
    if (name.size() < 2 || name.at(0) != QLatin1Char('#'))
        return std::nullopt;
    bool ok = false;
    const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
    // "&#39;" (decimal) and "&#x27;" (hex) both give `'`. A bare "&#x" fails to parse, and zero,
    // values above U+10FFFF and surrogate codes are refused, leaving the escape as written.
    const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    const char32_t scalar = code;
    return std::pair{QString::fromUcs4(&scalar, 1), end - at + 1};
}

// The text of a run of percent-encoded bytes at `at` that is whole UTF-8, and the run's length.
std::optional<std::pair<QString, qsizetype>> percentRun(const QString& text, qsizetype at)
{
    QByteArray bytes;
    qsizetype i = at;
    // Collects consecutive %XX triplets and stops at the first `%` not followed by two hex digits.
    while (i + 3 <= text.size() && text.at(i) == QLatin1Char('%')) {
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0)
            break;
        bytes += char(high * 16 + low);
        i += 3;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    // A run that is not whole UTF-8, such as "%C3" alone, is not decoded from this `%`. The caller
    // keeps the `%` as written and tries again at its next unit, so "%C3%41" still decodes its
    // "%41" to "A".
    if (decoder.hasError())
        return std::nullopt;
    return std::pair{decoded, i - at};
}

bool needsNormalising(const QString& text)
{
    // Below U+0300 every character is its own composed form and composes with nothing before it.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x300; }))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    // If ICU cannot give its NFC instance, the text is normalised anyway; `normalise` uses Qt's
    // own normalisation.
    if (U_FAILURE(status))
        return true;
    const UNormalizationCheckResult result =
        unorm2_quickCheck(nfc, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    // A quick-check answer of "maybe" is treated as needing normalisation.
    return U_FAILURE(status) || result != UNORM_YES;
}

} // namespace

TextAsItReads::TextAsItReads(const QString& written)
    : m_writtenSize(written.size())
{
    decode(written);
    if (needsNormalising(m_text))
        normalise();
}

void TextAsItReads::decode(const QString& written)
{
    // The stretch at read 0 guarantees `stretchAt` always finds one. In the fast path, where the
    // text holds no `\`, `&`, `%` or `§`, it maps every unit one to one.
    m_stretches.push_back(Stretch{0, 0, 0});
    if (!std::any_of(written.begin(), written.end(), [](QChar c) {
            return c == QLatin1Char('\\') || c == QLatin1Char('&') || c == QLatin1Char('%') || c == QChar(sectionSign);
        })) {
        m_text = written;
        return;
    }
    m_text.reserve(written.size());
    bool same = true;
    // Each decoded escape gets its own stretch, so every unit it yields maps back to the whole
    // escape. Clearing `same` makes the next plain unit open a new one-to-one stretch.
    const auto decoded = [&](const QString& units, qsizetype at, qsizetype length) {
        m_stretches.push_back(Stretch{m_text.size(), at, length});
        m_text += units;
        same = false;
    };
    for (qsizetype i = 0; i < written.size();) {
        const QChar c = written.at(i);
        qsizetype taken = 0;
        const std::optional<char16_t> unit = c == QLatin1Char('\\') ? jsonUnit(written, i) : std::nullopt;
        if (c == QChar(sectionSign) || unit == sectionSign) {
            // A colour or formatting code: the sign and the one character after it.
            const qsizetype sign = c == QChar(sectionSign) ? 1 : 6;
            i += std::min(sign + (jsonUnit(written, i + sign) ? 6 : 1), written.size() - i);
            same = false;
            continue;
        }
        if (unit) {
            decoded(QString(QChar(*unit)), i, 6);
            taken = 6;
        } else if (c == QLatin1Char('\\') && i + 1 < written.size()) {
            static const QString escaped = QStringLiteral("\"\\/nrt");
            static const QString meant = QStringLiteral("\"\\/\n\r\t");
            if (const qsizetype which = escaped.indexOf(written.at(i + 1)); which >= 0) {
                decoded(QString(meant.at(which)), i, 2);
                taken = 2;
            }
        } else if (c == QLatin1Char('&')) {
            if (const auto escape = htmlEscape(written, i)) {
                decoded(escape->first, i, escape->second);
                taken = escape->second;
            }
        } else if (c == QLatin1Char('%')) {
            if (const auto run = percentRun(written, i)) {
                decoded(run->first, i, run->second);
                taken = run->second;
            }
        }
        if (taken > 0) {
            i += taken;
            continue;
        }
        // Back to one-to-one units after an escape or a code. For "§aHi" this pushes {0, 2, 0},
        // which shares read 0 with the first stretch.
        if (!same) {
            m_stretches.push_back(Stretch{m_text.size(), i, 0});
            same = true;
        }
        m_text += c;
        ++i;
    }
}

void TextAsItReads::normalise()
{
    // Each character and the combining marks after it, normalised together; a stretch that changes reads
    // as coming from all the written units of its characters.
    QString text;
    text.reserve(m_text.size());
    std::vector<Stretch> stretches{Stretch{0, 0, 0}};
    bool same = true;
    // Copies units one by one while rebuilding stretches. A one-to-one unit extends the last
    // stretch only if that stretch is one-to-one and its written offsets run on without a gap;
    // otherwise it opens a new one. A unit from a decoded escape gets its own stretch covering the
    // whole escape.
    const auto keep = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const Stretch& stretch = stretchAt(i);
            if (stretch.length == 0) {
                const qsizetype at = stretch.written + (i - stretch.read);
                const Stretch& last = stretches.back();
                if (!same || last.length != 0 || last.written + (text.size() - last.read) != at)
                    stretches.push_back(Stretch{text.size(), at, 0});
                same = true;
            } else {
                stretches.push_back(Stretch{text.size(), writtenStart(i), writtenEnd(i) - writtenStart(i)});
                same = false;
            }
            text += m_text.at(i);
        }
    };
    qsizetype start = 0;
    // The loop runs to `i == size` so the last cluster is flushed. Each unit of combining class 0
    // starts a new cluster.
    for (qsizetype i = 1; i <= m_text.size(); ++i) {
        if (i < m_text.size() && m_text.at(i).combiningClass() != 0)
            continue;
        if (i - start > 1) {
            const QString cluster = m_text.mid(start, i - start);
            const QString composed = cluster.normalized(QString::NormalizationForm_C);
            if (composed != cluster) {
                // A changed cluster reads as coming from the whole written span of its units. For
                // "e" plus U+0301 written at 5 and 6, the composed "é" maps back to written [5,
                // 7).
                stretches.push_back(Stretch{text.size(), writtenStart(start), writtenEnd(i - 1) - writtenStart(start)});
                text += composed;
                same = false;
                start = i;
                continue;
            }
        }
        keep(start, i);
        start = i;
    }
    m_text = std::move(text);
    m_stretches = std::move(stretches);
}

const TextAsItReads::Stretch& TextAsItReads::stretchAt(qsizetype read) const
{
    // Finds the last stretch whose `read` is at most `read`. Among stretches with equal `read` it
    // takes the later one, so {0, 2, 0} wins over the initial {0, 0, 0}.
    const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), read,
                                        [](qsizetype at, const Stretch& stretch) { return at < stretch.read; });
    return *std::prev(after);
}

qsizetype TextAsItReads::writtenStart(qsizetype read) const
{
    const Stretch& stretch = stretchAt(read);
    return stretch.length == 0 ? stretch.written + (read - stretch.read) : stretch.written;
}

qsizetype TextAsItReads::writtenEnd(qsizetype read) const
{
    const Stretch& stretch = stretchAt(read);
    return stretch.length == 0 ? stretch.written + (read - stretch.read) + 1 : stretch.written + stretch.length;
}

std::pair<qsizetype, qsizetype> TextAsItReads::writtenSpan(qsizetype start, qsizetype end) const
{
    // An empty span is a zero-width point at the written start of `start`. For "a&lt;b", read as
    // "a<b", `writtenSpan(1, 2)` gives (1, 5); the end is never past the written length.
    if (end <= start)
        return {writtenStart(start), writtenStart(start)};
    return {writtenStart(start), std::min(writtenEnd(end - 1), m_writtenSize)};
}

} // namespace orvane
