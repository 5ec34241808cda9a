/*
 * Tests SupportBundleWriter, which writes a DiagnosticSummary as a JSON file named by the creation
 * time's whole second, passing text through a redaction function on the way. summaryAt builds a
 * summary whose instance path and log contain a home path and a token. The tests read the file
 * back, search its bytes, and rebuild the summary with fromJson. They also check names within one
 * second, which strings reach the redaction, resistance to hostile redaction output, and what a
 * failed atomic write leaves behind.
 */
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/SupportBundleWriter.h"

#include "support/FaultyFileOperations.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace orvane;
using test::TempDir;

namespace {

// Given to redactionFor, which, as the later checks show, turns this prefix into $HOME.
const QString home = QStringLiteral("/home/jodoe");
// A whole-second UTC time used both as the base for the file names and as the expected createdAt.
const QDateTime second(QDate(2026, 12, 9), QTime(10, 3, 7), Qt::UTC);

DiagnosticSummary summaryAt(const QDateTime& createdAt, const QString& preview = QStringLiteral("Report"))
{
    DiagnosticSummary s;
    s.createdAt = createdAt;
    s.capability.architecture = QStringLiteral("arm64");
    s.capability.capturedAt = second;
    s.inspection = InstallInspection{};
    s.inspection->instanceRoot = "/home/jodoe/Library/Application Support/technic/modpacks/tekkit-2";
    s.redactedLog = QStringLiteral("Loading from /home/jodoe/saves with accessToken=abcdef12345");
    s.preview = preview;
    return s;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        out.push_back(entry.path().filename());
    return out;
}

} // namespace

TEST(SupportBundleWriter, NamesTheBundleAfterTheWholeSecondAndReplacesOneOfTheSameSecond)
{
    EXPECT_EQ(SupportBundleWriter::fileName(second.addMSecs(900)),
              QStringLiteral("orvane-diagnostic-%1.json").arg(second.toSecsSinceEpoch()));
    // -1500 ms gives -1, not -2: the second is truncated toward zero rather than floored.
    EXPECT_EQ(SupportBundleWriter::fileName(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)),
              QStringLiteral("orvane-diagnostic--1.json")); // toward zero

    TempDir dir;
    const SupportBundleWriter writer(dir / "diagnostics", redactionFor(home));
    // Both times fall in the same second and share one name, so the second write replaces the
    // first and only one file remains, holding the later preview.
    const std::filesystem::path first = writer.write(summaryAt(second.addMSecs(100), "first"));
    const std::filesystem::path again = writer.write(summaryAt(second.addMSecs(900), "second"));
    EXPECT_EQ(first, again);
    EXPECT_EQ(filesIn(dir / "diagnostics"),
              std::vector<std::filesystem::path>{pathFromText(SupportBundleWriter::fileName(second))});
    EXPECT_EQ(fromJson<DiagnosticSummary>(QJsonDocument::fromJson(test::readFile(again)).object()).preview,
              QStringLiteral("second"));
}

TEST(SupportBundleWriter, TheAccountNameAndSecretsNeverReachTheFile)
{
    TempDir dir;
    const std::filesystem::path file = SupportBundleWriter(dir.path(), redactionFor(home)).write(summaryAt(second));
    const QByteArray bytes = test::readFile(file);
    EXPECT_FALSE(bytes.contains("jodoe")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("abcdef12345"));
    // The written JSON escapes each slash as \/, so the search uses the escaped form.
    EXPECT_TRUE(bytes.contains("$HOME\\/Library\\/Application Support"));

    const auto stored = fromJson<DiagnosticSummary>(QJsonDocument::fromJson(bytes).object());
    EXPECT_EQ(stored.redactedLog, QStringLiteral("Loading from $HOME/saves with accessToken=[REDACTED_TOKEN]"));
    EXPECT_EQ(stored.createdAt, second);

    // The free texts are redacted as plain text, then each value of the JSON before it is written: never
    // a key, an enumerated value, a date or the JSON text itself.
    std::vector<QString> seen;
    // The redaction records what it is given and returns it unchanged, showing which strings are
    // passed and in what order: the log first, then the preview, then the JSON values.
    SupportBundleWriter(dir.path(), [&seen](const QString& text) {
        seen.push_back(text);
        return text;
    }).write(summaryAt(second, QStringLiteral("Preview")));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], summaryAt(second).redactedLog);
    EXPECT_EQ(seen[1], QStringLiteral("Preview"));
    // None of the redacted strings is the whole JSON text, a key, the enumerated architecture or
    // the formatted date.
    for (const QString& text : seen) {
        EXPECT_FALSE(text.startsWith(QLatin1Char('{'))) << text.toStdString();
        EXPECT_NE(text, QStringLiteral("capability"));
        EXPECT_NE(text, QStringLiteral("arm64"));
        EXPECT_NE(text, QStringLiteral("2026-12-09T10:03:07Z"));
    }

    // A log with the game's command line and a connection line, as the launcher and the game write them.
    DiagnosticSummary launch = summaryAt(second);
    launch.redactedLog = QStringLiteral(
        "Running java -cp /home/jodoe/.technic/bin/minecraft.jar net.minecraft.launchwrapper.Launch "
        "--username SteveCraft42 --uuid 069a79f444e94726a5befca90e38aaf5 "
        "--accessToken 8f14e45fceea167a5a36dedd4bea2543 --version 1.12.2\n"
        "[12:01:00] [Server Connector #1/INFO]: Connecting to play.friends-smp.net, 25565");
    const QByteArray launchBytes = test::readFile(SupportBundleWriter(dir / "launch", redactionFor(home)).write(launch));
    // The home folder, the user name, both long hexadecimal values and the server host must all be
    // gone.
    for (const char* secret : {"jodoe", "SteveCraft42", "069a79f4", "8f14e45f", "friends-smp"})
        EXPECT_FALSE(launchBytes.contains(secret)) << secret;
    // Each secret is replaced by its own marker, while the version, the time stamp and the port
    // survive.
    EXPECT_EQ(fromJson<DiagnosticSummary>(QJsonDocument::fromJson(launchBytes).object()).redactedLog,
              QStringLiteral("Running java -cp $HOME/.technic/bin/minecraft.jar net.minecraft.launchwrapper.Launch "
                             "--username [REDACTED_USER] --uuid [REDACTED_ID] "
                             "--accessToken [REDACTED_TOKEN] --version 1.12.2\n"
                             "[12:01:00] [Server Connector #1/INFO]: Connecting to [REDACTED_SERVER], 25565"));
}

TEST(SupportBundleWriter, NoRedactionCanBreakTheJsonAndAFailedWriteLeavesNothing)
{
    TempDir dir;
    // A redaction that writes JSON syntax and the bundle's own keys into every value it is given.
    const auto hostile = [](const QString&) { return QStringLiteral("\"}, \"preview\": {\"capability\": 1} \\u0022"); };
    const std::filesystem::path folder = dir / "diagnostics";
    const QByteArray bytes = test::readFile(SupportBundleWriter(folder, hostile).write(summaryAt(second)));
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(bytes, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // The object still has exactly the five summary keys, so the hostile text stays inside a
    // string value. QJsonObject lists keys in sorted order.
    EXPECT_EQ(object.keys(), (QStringList{"capability", "createdAt", "inspection", "preview", "redactedLog"}));
    const DiagnosticSummary stored = fromJson<DiagnosticSummary>(object);
    // The architecture and the date come back unchanged, since they are never passed to the
    // redaction.
    EXPECT_EQ(stored.capability.architecture, QStringLiteral("arm64"));
    EXPECT_EQ(stored.createdAt, second);
    EXPECT_EQ(stored.preview, hostile(QString()));

    auto faulty = std::make_shared<test::FaultyFileOperations>();
    // The first atomic write fails, and the writer lets the std::system_error through.
    faulty->failOn(test::FaultyFileOperations::Op::writeAtomically, 1);
    EXPECT_THROW(SupportBundleWriter(dir / "failed", redactionFor(home), faulty).write(summaryAt(second)),
                 std::system_error);
    // is_empty throws when the folder is missing, so this also shows that the writer created the
    // folder before its write failed.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "failed"));
}
