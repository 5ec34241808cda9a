#include "model/OpenFailureText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(OpenFailureText, TheSentenceHoldsTheWholeAddressOrThePlainPath)
{
    struct Case {
        const char* name;
        QUrl url;
        const char* sentence;
    };
    const Case cases[] = {
        {"a page", QUrl(QStringLiteral("https://www.technicpack.net/download")),
         "Orvane could not open https://www.technicpack.net/download. Open it in a browser."},
        {"a page with a query",
         QUrl(QStringLiteral("https://www.azul.com/downloads/?version=java-8-lts&os=linux&architecture=x86-64-bit&package=jdk")),
         "Orvane could not open https://www.azul.com/downloads/?version=java-8-lts&os=linux&architecture=x86-64-bit&package=jdk. "
         "Open it in a browser."},
        {"spaces and accents encoded, as a browser takes them", QUrl(QStringLiteral("https://example.test/Données 1")),
         "Orvane could not open https://example.test/Donn%C3%A9es%201. Open it in a browser."},
        {"a password is never shown", QUrl(QStringLiteral("https://user:secret@example.test/p")),
         "Orvane could not open https://user@example.test/p. Open it in a browser."},
        {"a folder, as its path", QUrl::fromLocalFile(QStringLiteral("/home/a/.local/share/orvane/My Reports/")),
         "Orvane could not open the folder /home/a/.local/share/orvane/My Reports."},
        {"a folder with accents", QUrl::fromLocalFile(QStringLiteral("/home/é/Données")),
         "Orvane could not open the folder /home/é/Données."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openFailureText(c.url), QString::fromUtf8(c.sentence));
    }
}

} // namespace
} // namespace orvane
