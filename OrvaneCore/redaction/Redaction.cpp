#include "redaction/Redaction.h"

#include "redaction/DiagnosticRedactor.h"
#include "redaction/IdentityMatcher.h"

#include <memory>

#include <utility>

namespace orvane {

Redaction redactionFor(const QString& home)
{
    return [home](const QString& text) { return DiagnosticRedactor::redact(text, home); };
}

Redaction redactionFor(const QString& home, RedactionIdentities known)
{
    // Built once: a bundle redacts each of its values with the same identities.
    auto matcher = std::make_shared<const IdentityMatcher>(known);
    return [home, known = std::move(known), matcher](const QString& text) {
        return DiagnosticRedactor::redact(text, home, known, *matcher);
    };
}

} // namespace orvane
