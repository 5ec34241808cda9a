#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace orvane {

// A text as a reader sees it, with the way back to where each character was written: the game's
// colour and formatting codes ("§a", also JSON-escaped "\u00a7a") set aside; JSON escapes ("\u003c",
// "\/", "\n") and HTML-safe escapes ("&lt;", "&#39;") decoded; percent-encoded UTF-8 ("%C3%A9")
// decoded; and the whole normalised to NFC, so that a name written with a combining accent is the same
// name. Identities are searched in `text()`; what is found is replaced in the text as written.
class TextAsItReads final {
public:
    explicit TextAsItReads(const QString& written);

    const QString& text() const { return m_text; }

    // The span of the written text that [start, end) of text() was read from; it covers every code
    // set aside inside the span.
    std::pair<qsizetype, qsizetype> writtenSpan(qsizetype start, qsizetype end) const;

private:
    // From `read` on, units of text() come from the written text at `written`: one to one when
    // `length` is 0, else every unit up to the next stretch comes from the `length` units at `written`.
    struct Stretch {
        qsizetype read;
        qsizetype written;
        qsizetype length;
    };

    void decode(const QString& written);
    void normalise();
    const Stretch& stretchAt(qsizetype read) const;
    qsizetype writtenStart(qsizetype read) const;
    qsizetype writtenEnd(qsizetype read) const;

    QString m_text;
    std::vector<Stretch> m_stretches;
    qsizetype m_writtenSize = 0;
};

} // namespace orvane
