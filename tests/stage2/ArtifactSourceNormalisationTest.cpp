#include "stage2/ArtifactManifestValidator.h"

#include "support/QtPrinters.h"
#include "PolicyRefusal.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::policyRefusal;

namespace {

QString normalized(const QString& url)
{
    return ArtifactManifestValidator::normalizedHTTPSURL(url, QStringLiteral("mod-a"));
}

QString refusalOf(const QString& url)
{
    return policyRefusal([&] { normalized(url); });
}

const QString notNormalized = QStringLiteral("Artifact source is not a normalized HTTPS URL: mod-a");
const QString unsafePath = QStringLiteral("Artifact source has an unsafe or ambiguous path: mod-a");

TEST(ArtifactSourceNormalisation, lowersSchemeAndHostAndDropsThePort443)
{
    EXPECT_EQ(normalized(u"HTTPS://CDN.Example.COM:443/Files/A.jar"_qs), u"https://cdn.example.com/Files/A.jar"_qs);
    EXPECT_EQ(normalized(u"https://cdn.example.com/a.jar"_qs), u"https://cdn.example.com/a.jar"_qs);
    // Sub-delimiters, ":" and "@" stand literally in a path and are kept as written.
    EXPECT_EQ(normalized(u"https://h.example/a:b@c/x+y=z~1.jar"_qs), u"https://h.example/a:b@c/x+y=z~1.jar"_qs);
}

TEST(ArtifactSourceNormalisation, refusesEverySecondSpellingOfALocation)
{
    for (const char* url : {
             "http://cdn.example.com/a.jar",          // not HTTPS
             "https:cdn.example.com/a.jar",           // no authority
             "https:///a.jar",                        // empty host
             "https://:443/a.jar",
             "https://user@cdn.example.com/a.jar",    // user information, even empty
             "https://@cdn.example.com/a.jar",
             "https://user:secret@cdn.example.com/a.jar",
             "https://cdn.example.com/a.jar?",        // query or fragment, even empty
             "https://cdn.example.com/a.jar?v=1",
             "https://cdn.example.com/a.jar#",
             "https://cdn.example.com/a.jar#top",
             "https://cdn.example.com:8443/a.jar",    // another port
             "https://cdn.example.com/a%2Ejar",       // escapes hide what the path is
             "https://cdn.example.com/a%2fb.jar",
             "https://cdn.example.com/\u00E4.jar",    // would be escaped on the wire
             "https://cdn.example.com/a b.jar",
             "https://cdn.example.com/a\\b.jar",
             "https://cdn.example.com/a\tb.jar",
             "https://cdn.example.com",               // no path
             "not a url",
             "",
         }) {
        EXPECT_EQ(refusalOf(QString::fromUtf8(url)), notNormalized) << url;
    }
}

TEST(ArtifactSourceNormalisation, refusesEmptyAndDotPathPieces)
{
    for (const char* url : {"https://cdn.example.com/", "https://cdn.example.com/files/",
                            "https://cdn.example.com//a.jar", "https://cdn.example.com/files//a.jar",
                            "https://cdn.example.com/./a.jar", "https://cdn.example.com/files/../a.jar",
                            "https://cdn.example.com/files/.."}) {
        EXPECT_EQ(refusalOf(QString::fromUtf8(url)), unsafePath) << url;
    }
    // Dots inside a piece are ordinary.
    EXPECT_EQ(normalized(u"https://h.example/.hidden/a..b/...x"_qs), u"https://h.example/.hidden/a..b/...x"_qs);
}

TEST(ArtifactSourceNormalisation, lengthLimits)
{
    const QString host = QStringLiteral("https://h.example");
    const QString path1024 = u'/' + QString(1023, u'a');
    EXPECT_EQ(normalized(host + path1024), u"https://h.example"_qs + path1024);
    EXPECT_EQ(refusalOf(host + path1024 + u'a'), notNormalized);

    // The whole text is bounded too: 8 + 1016 + 1024 = 2048 bytes pass, one more does not.
    const QString labels = QStringList(16, QString(60, u'a')).join(u'.') + u'.';
    const QString host1016 = labels + QString(40, u'b');
    ASSERT_EQ(host1016.size(), 1016);
    EXPECT_EQ(normalized(u"https://"_qs + host1016 + path1024), u"https://"_qs + host1016 + path1024);
    EXPECT_EQ(refusalOf(u"https://"_qs + host1016 + u'b' + path1024), notNormalized);
}

TEST(ArtifactSourceCheck, matchesOnlyWhatNormalisesToTheSameText)
{
    ContentRightsRecord record;
    record.canonicalSource = QStringLiteral("https://cdn.example.com/files/a.jar");
    AuthorizedArtifact artifact;
    artifact.id = QStringLiteral("mod-a");

    for (const char* same : {"https://cdn.example.com/files/a.jar", "HTTPS://CDN.EXAMPLE.COM/files/a.jar",
                             "https://cdn.example.com:443/files/a.jar"}) {
        artifact.sourceURL = QString::fromUtf8(same);
        EXPECT_NO_THROW(ArtifactManifestValidator::checkSource(artifact, record)) << same;
    }
    const QString mismatch = QStringLiteral("Artifact source does not exactly match its rights record: mod-a");
    for (const char* other : {"https://cdn.example.com/files/A.jar", "https://cdn2.example.com/files/a.jar",
                              "https://cdn.example.com/files/a.jar.sig"}) {
        artifact.sourceURL = QString::fromUtf8(other);
        EXPECT_EQ(policyRefusal([&] { ArtifactManifestValidator::checkSource(artifact, record); }), mismatch) << other;
    }

    // The canonical source must parse before either side is normalised; then it is held to the same rules.
    artifact.sourceURL = record.canonicalSource;
    record.canonicalSource = QStringLiteral("https://cdn example.com/a.jar");
    EXPECT_EQ(policyRefusal([&] { ArtifactManifestValidator::checkSource(artifact, record); }),
              QStringLiteral("Artifact rights record has an invalid canonical source: mod-a"));
    record.canonicalSource = QStringLiteral("https://cdn.example.com/files/a.jar?");
    EXPECT_EQ(policyRefusal([&] { ArtifactManifestValidator::checkSource(artifact, record); }), notNormalized);
}

} // namespace
