#pragma once

#include "redaction/RedactionIdentities.h"

#include <QRegularExpression>
#include <QString>

#include <unordered_map>
#include <vector>

namespace orvane {

// Replaces every occurrence of known identities with the marker of their kind, searched in the text as
// it reads (TextAsItReads: colour codes set aside, escapes and percent-encoding decoded, NFC) and
// replaced where it was written, so that what surrounds a value stays as it was.
//
// A name, login, host or id is found as a whole word, in any letter case: a name not inside a longer
// name, a host not inside a longer host but with its subdomains ("mc.play.example.net") and its own
// domain ("laptop.lan"). A UUID is found with and without its dashes and as the two signed 64-bit
// numbers NBT stores it in ("UUIDMost:…L"). The player's own names and gamertags are also found run
// into a word ("SteveCraft42s", "SteveCraft42_base"). A base64 or JWT payload that decodes to JSON
// naming an identity is replaced whole. Secrets are found by their exact value wherever they stand.
// Values learned in name shapes that could be words of a diagnosis (RedactionIdentities::shapeOnly)
// are left to the shape rules.
class IdentityMatcher final {
public:
    explicit IdentityMatcher(const RedactionIdentities& identities);

    // Unpaired surrogates become U+FFFD, as the redactor makes them.
    QString apply(const QString& text) const;

    struct Found {
        qsizetype start;
        qsizetype end;
        IdentityKind kind;
    };

private:
    struct Part {
        QRegularExpression expression;
        // The kind of each capture group, by group number.
        std::vector<IdentityKind> kinds;
    };

    void addWords(const RedactionIdentities& identities, QStringList& others, std::vector<IdentityKind>& otherKinds);
    void compileParts(const QStringList& values, const std::vector<IdentityKind>& kinds);

    void findWords(const QString& text, std::vector<Found>& found) const;
    void findRunIn(const QString& text, std::vector<Found>& found) const;
    void findSecrets(const QString& text, std::vector<Found>& found) const;
    void findPayloads(const QString& text, std::vector<Found>& found) const;
    void findParts(const QString& text, std::vector<Found>& found) const;
    std::vector<Found> findAll(const QString& text) const;

    // Every plain spelling (lower case) of every value that is one word, and its kind.
    std::unordered_map<QString, IdentityKind> m_words;
    // The names hidden only where a name shape holds them.
    std::unordered_map<QString, IdentityKind> m_shapeWords;
    std::vector<bool> m_wordLengths;
    std::vector<QString> m_runIn;
    std::vector<QString> m_secrets;
    std::vector<Part> m_parts;
};

} // namespace orvane
