/*
 * Drives whole diagnostic bundles through the session, for a table of source cases and for two
 * large inputs. Each case builds a fresh rig with its own login and writes the game log and any
 * extra files. It scripts a crashed launch whose excerpt is already redacted, launches, and may
 * change files before writing diagnostics. A case with a refusal expects that exact error text and
 * no bundle file. Otherwise the bundle must parse, hold exactly seven keys, hide every listed
 * identity from all of its strings and keep each diagnosis line in its redacted log.
 */
#include "session/CompanionSession.h"

#include "model/OrvaneError.h"
#include "records/SupportBundleWriter.h"
#include "platform/PathText.h"
#include "redaction/DiagnosticRedactor.h"

#include "session/BundleStrings.h"
#include "support/QtPrinters.h"
#include "support/ServerListBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <functional>
#include <iostream>

using namespace orvane;
using namespace orvane::test;

namespace {

// Every case's game log begins here: a "Setting user" line and a session token line, which the
// bundle must not repeat, then an ordinary ping error.
const QByteArray gameLog =
    "[20:14:38] [Client thread/INFO] [minecraft/Minecraft]: Setting user: SteveCraft42\n"
    "[20:14:38] [Client thread/INFO] [minecraft/Minecraft]: (Session ID is token:eyJhbGciOiJIUzI1NiJ9.e30.c2ln:"
    "069a79f444e94726a5befca90e38aaf5)\n"
    "[20:16:02] [Server Pinger #2/ERROR] [minecraft/ServerData]: Can't ping localhost:25565: Connection refused\n";

// A crash report whose words a friend may be named like.
const char* const crashReport =
    "---- Minecraft Crash Report ----\n"
    "Description: Ticking block entity\n\n"
    "java.lang.NullPointerException: Ticking block entity\n"
    "\tat ic2.core.block.machine.tileentity.TileEntityMiner.updateEntityServer(TileEntityMiner.java:120)\n"
    "Caused by: java.lang.OutOfMemoryError: Java heap space\n"
    "\tat org.lwjgl.opengl.GL11.glGetError(GL11.java:1)\n\n"
    "-- Block entity being ticked --\n"
    "Details:\n\tName: ic2:miner // ic2.core.block.machine.tileentity.TileEntityMiner\n\n"
    "-- System Details --\n"
    "Details:\n"
    "\tMemory: 812345678 bytes (774 MB) / 2147483648 bytes (2048 MB)\n"
    "\tLWJGL: 2.9.4\n"
    "\tGL info: ' Vendor: 'Intel' Version: '4.6 (Compatibility Profile) Mesa 23.2.1'\n"
    "\tIs Modded: Definitely; Client brand changed to 'fml,forge'\n";

// The first four cases fill these fields by position (what, logLines, files, identities, anyCase,
// diagnosis, login), so the field order matters; the refusal cases use designated initialisers and
// leave the rest at their defaults.
struct Case {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* what;
    // Lines the game log gains after `gameLog`; the watch's excerpt is the whole log and `crashReport`.
    QByteArray logLines = {};
    // More of the fixture: files of the instance and the launcher, written before the launch.
    std::function<void(const FixtureHome&)> files = {};
    // Nothing of these may stand in any string of the bundle (in any letter case, when `anyCase`).
    QStringList identities = {};
    // Only the first case sets this to false, so its identities are matched exactly as written.
    bool anyCase = true;
    // Lines the bundle's log must still hold whole.
    QStringList diagnosis = {};
    // Becomes USER in the rig's environment; the third case sets "josé" and expects both "jose"
    // and "josé" gone from paths that spell the name with a combining mark or percent-encoded.
    QString login = QStringLiteral("alice");
    // Files changed after the launch, before the bundle is written.
    std::function<void(const FixtureHome&)> afterLaunch = {};
    // The refusal expected instead of a bundle.
    QString refusal = QString();
};

// Each non-empty line of the crash report, so a case can require the whole report to survive
// redaction line by line.
QStringList crashLines()
{
    return QString::fromUtf8(crashReport).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The last four cases expect refusals, built from the two pieces below around the path of the
// offending file.
std::vector<Case> cases()
{
    // The rig's data folder shows home-relative under this prefix, so each refusal adds only the
    // path inside it.
    const QString refused = QStringLiteral("Orvane did not write the diagnostic bundle: ~/Library/Application Support/technic/");
    // The ending for a source that cannot be vouched for; the rotated-log case has its own ending
    // instead.
    const QString moveAside = QStringLiteral(", so Orvane cannot tell whom it names. Move it aside or fix it, then write "
                                             "diagnostics again.");
    // Chat names that equal words of the crash report (Crash, Memory, Mesa, Intel, Miner and
    // others) must be hidden in the chat lines while every line of the report itself stays whole.
    return {
        {"friends named like the words of a crash report",
         "[20:16:10] [Server thread/INFO] [minecraft/MinecraftServer]: Crash joined the game\n"
         "[20:16:11] [Server thread/INFO] [minecraft/MinecraftServer]: <Memory> anyone know why my quarry stopped?\n"
         "[20:16:12] [Server thread/INFO] [minecraft/MinecraftServer]: Block was slain by Zombie\n"
         "[20:16:13] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] \u00a77[\u00a7aMember\u00a77] \u00a7fIntel\u00a77: lag?\n"
         "[20:16:14] [Server thread/INFO] [minecraft/MinecraftServer]: Mesa left the game\n"
         "[20:16:15] [Server thread/INFO] [minecraft/MinecraftServer]: <Caused> <Ticking> <Details> <Miner> o/\n"
         "[20:16:16] [Server thread/INFO] [minecraft/MinecraftServer]: Caused joined the game\n"
         "[20:16:17] [Server thread/INFO] [minecraft/MinecraftServer]: Ticking joined the game\n"
         "[20:16:18] [Server thread/INFO] [minecraft/MinecraftServer]: Details joined the game\n"
         "[20:16:19] [Server thread/INFO] [minecraft/MinecraftServer]: Miner joined the game\n",
         [](const FixtureHome& home) {
             // Server entries named and addressed like words of the report; crashLines() in the
             // diagnosis still requires those words to survive in the report.
             writeFile(home.instanceRoot() / "servers.dat",
                       serverListBytes({{QStringLiteral("OutOfMemoryError"), QStringLiteral("OutOfMemoryError"),
                                         std::nullopt, false},
                                        {QStringLiteral("LWJGL"), QStringLiteral("LWJGL:25565"), std::nullopt, false}}));
         },
         {"Crash joined", "<Memory>", "Block was slain", "fIntel", "Mesa left", "<Caused>", "<Ticking>", "<Details>",
          "<Miner>", "Miner joined", "SteveCraft42"},
         false,
         crashLines() + QStringList{"> anyone know why my quarry stopped?", "[REDACTED_USER]\u00a77: lag?"}},
        {"text typed into chat teaches nothing",
         "[20:16:20] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> Setting user: preview\n"
         "[20:16:21] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> USER=NullPointerException "
         "HOSTNAME=message --username capability --uuid 2026 x86_64\n",
         {},
         {"Kayla_B", "SteveCraft42"},
         true,
         crashLines() + QStringList{"java.lang.NullPointerException: Ticking block entity", "x86_64"}},
        {"the player's identity however it is written",
         "[20:16:30] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] \u00a77[\u00a7aMember\u00a77] \u00a7fSteveCraft42\u00a77: hi\n"
         "[20:16:31] [Client thread/INFO] [STDOUT]: {\"text\":\"\\u003cSteveCraft42\\u003e\",\"color\":\"\\u00a7eSteveCraft42\"}\n"
         "[20:16:32] [Server thread/INFO] [STDOUT]: Saving SteveCraft42s world to saves/SteveCraft42_base\n"
         "[20:16:33] [Server thread/INFO] [STDOUT]: playerdata/069A79F4-44E9-4726-A5BE-FCA90E38AAF5.dat, "
         "069a79f444e94726a5befca90e38aaf5, UUIDMost:475826800676128550L,UUIDLeast:-6503483008858150155L\n"
         "[20:16:34] [Server thread/INFO] [STDOUT]: textures "
         "ewogICJwcm9maWxlSWQiIDogIjA2OWE3OWY0NDRlOTQ3MjZhNWJlZmNhOTBlMzhhYWY1IiwKfQ==\n"
         "[20:16:35] [Server thread/INFO] [STDOUT]: Loading file:///media/jose%CC%81/TECHNIC and /srv/jose\u0301/x\n"
         "[20:16:36] [Server thread/INFO] [STDOUT]: \tLevel name: SteveCraft42sWorld\n",
         {},
         {"SteveCraft42", "069a79f4", "44e9", "fca90e38aaf5", "475826800676128550", "6503483008858150155",
          "ewogICJwcm9maWxl", "jose", "jos\u00e9", "eyJhbGci"},
         true,
         crashLines() + QStringList{"(Session ID is token:[REDACTED_TOKEN]:[REDACTED_ID])"},
         QStringLiteral("jos\u00e9")},
        {"every account the launcher knows",
         "[20:16:40] [Server thread/INFO] [STDOUT]: Loaded WorldMaker_7's world, playerdata/"
         "fca90e38-aaf5-4726-a5be-069a79f444e9.dat\n",
         [](const FixtureHome& home) {
             // An account other than the player's, with a client token, an access token, a profile
             // id and name, an e-mail key and a gamertag; each of these listed identities must be
             // gone from the bundle.
             writeFile(home.dataRoot() / "users.json",
                       R"({"clientToken":"3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c","savedUsers":{"maker@example.net":{)"
                       R"("accessToken":"ZXhhbXBsZS1hY2Nlc3MtdG9rZW4","profile":{"id":"fca90e38aaf54726a5be069a79f444e9",)"
                       R"("name":"WorldMaker_7"},"gamertag":"Zo\u00eb Builds"}}})");
             // The same client token also appears in a launcher log.
             writeFile(home.dataRoot() / "logs" / "techniclauncher_2026-12-10.log",
                       "[B#910] 2026-12-10 20:13:40 Using clientToken 3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c\n");
         },
         {"WorldMaker_7", "fca90e38", "3c0a8f2e", "maker@example.net", "ZXhhbXBsZS1hY2Nlc3Mt"},
         true,
         crashLines()},
        {.what = "a game log that is a FIFO",
         .files = [](const FixtureHome& home) {
             // mkfifo needs the logs folder to exist first.
             std::filesystem::create_directories(home.instanceRoot() / "logs");
             // A named pipe where fml-client-latest.log would be; the expected refusal calls it
             // not a regular file.
             ASSERT_EQ(::mkfifo((home.instanceRoot() / "logs" / "fml-client-latest.log").c_str(), 0600), 0);
         },
         .refusal = refused + QStringLiteral("modpacks/tekkit-2/logs/fml-client-latest.log is not a regular file") + moveAside},
        {.what = "a server list over its limit",
         .afterLaunch = [](const FixtureHome& home) {
             // One byte over 4 × 1024 × 1024 = 4,194,304 bytes, which the refusal rounds to 4.2
             // MB; it is written after the launch, so the refusal comes only when the bundle is
             // written.
             writeFile(home.instanceRoot() / "servers.dat", QByteArray(4 * 1024 * 1024 + 1, '\0'));
         },
         .refusal = refused + QStringLiteral("modpacks/tekkit-2/servers.dat is larger than 4.2 MB") + moveAside},
        {.what = "the launcher's accounts not a file",
         .afterLaunch = [](const FixtureHome& home) { std::filesystem::create_directories(home.dataRoot() / "users.json"); },
         .refusal = refused + QStringLiteral("users.json is not a regular file") + moveAside},
        {.what = "the game started again since the launch",
         .afterLaunch = [](const FixtureHome& home) {
             // A new log, as if the game ran again, so latest.log no longer matches the launch's
             // excerpt.
             writeFile(home.instanceRoot() / "logs" / "latest.log",
                       "[21:00:00] [Client thread/INFO] [minecraft/Minecraft]: Setting user: SteveCraft42\n");
         },
         .refusal = refused
             + QStringLiteral("modpacks/tekkit-2/logs/latest.log is no longer the log of the last launch, so Orvane "
                              "cannot tell whom that launch’s log names. Launch the pack again, then write diagnostics.")},
    };
}

} // namespace

// Bundles written through the session for each kind of source: whom the bundle must not name, the
// diagnosis it must keep, and the sources it must refuse.
TEST(DiagnosticBundleSources, EachKindOfSourceIsVouchedForOrRefused)
{
    // Each case gets its own provider and rig, so no file or launch record carries from one case
    // to the next.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto provider = std::make_shared<ScriptedProvider>();
        LaunchRig::Options options;
        options.environment = {{QStringLiteral("USER"), c.login}};
        options.hostName = QStringLiteral("alice-laptop");
        LaunchRig rig(provider, options);
        // The log on disk is gameLog followed by the case's own lines.
        const QByteArray log = gameLog + c.logLines;
        writeFile(rig.home.instanceRoot() / "logs" / "latest.log", log);
        // Files the case adds are written before the launch.
        if (c.files)
            c.files(rig.home);
        // As the watch redacts its excerpt: from the excerpt alone.
        provider->script = crashedLaunch(
            DiagnosticRedactor::redact(QString::fromUtf8(log) + QString::fromUtf8(crashReport), pathText(rig.home.home())));
        // The launch records the scripted crash, which becomes the bundle's lastLaunch.
        rig.session->launchSelectedPack({});
        // Changes made here happen between the launch and the bundle.
        if (c.afterLaunch)
            c.afterLaunch(rig.home);

        // A refusal must come as an OrvaneError with exactly the expected text; if
        // writeDiagnostics returns instead, the case fails.
        if (!c.refusal.isEmpty()) {
            try {
                rig.session->writeDiagnostics();
                ADD_FAILURE() << "written";
            } catch (const OrvaneError& error) {
                EXPECT_EQ(error.description(), c.refusal);
            }
            // No file may exist under the name the writer would give for the rig clock's date, so
            // a refusal leaves no bundle behind.
            EXPECT_FALSE(std::filesystem::exists(rig.paths().diagnostics / pathFromText(SupportBundleWriter::fileName(
                                                                                  rig.clock->currentDate()))));
            continue;
        }
        const auto written = rig.session->writeDiagnostics();
        QJsonParseError parsed;
        const QJsonObject bundle = QJsonDocument::fromJson(readFile(written.url), &parsed).object();
        ASSERT_EQ(parsed.error, QJsonParseError::NoError);
        // QJsonObject::keys() is sorted, so the bundle must hold these seven keys and no others.
        EXPECT_EQ(bundle.keys(), (QStringList{"capability", "createdAt", "inspection", "lastLaunch", "lastLaunchResult",
                                              "preview", "redactedLog"}));
        QStringList strings;
        collectStrings(bundle, strings);
        for (const QString& identity : c.identities) {
            for (const QString& text : strings) {
                // anyCase picks the letter-case rule for the whole identity list.
                EXPECT_FALSE(text.contains(identity, c.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
                    << identity.toStdString() << " in " << text.toStdString();
            }
        }
        // The diagnosis is checked only against redactedLog, not against the lastLaunch excerpt.
        const QString redactedLog = bundle.value(QStringLiteral("redactedLog")).toString();
        for (const QString& line : c.diagnosis)
            EXPECT_TRUE(redactedLog.contains(line)) << line.toStdString();
        EXPECT_TRUE(written.summary.preview.startsWith(QLatin1String("Orvane diagnostic\nChip: ")));
    }
}

// A 50 MB log, and a server list of 155,000 servers at its size limit: how long learning from each and
// redacting with what it teaches take, through the session.
TEST(DiagnosticBundleSources, ALargeLogAndAFullServerListAreMeasured)
{
    // Builds about 50,000,000 bytes of join lines naming 600 players, Gamer0 to Gamer599; the
    // chunk number makes every line distinct.
    QByteArray log = gameLog;
    log.reserve(50 * 1000 * 1000 + 200);
    // The seconds field is 10 + i % 50, so it stays within 10 to 59.
    for (int i = 0; log.size() < 50 * 1000 * 1000; ++i)
        log += "[20:17:" + QByteArray::number(10 + i % 50) + "] [Server thread/INFO] [minecraft/MinecraftServer]: Gamer"
            + QByteArray::number(i % 600) + " joined the game; chunk " + QByteArray::number(i) + " loaded at x=12 z=-40\n";
    // 155,000 entries with empty names and base-36 addresses, which must still fit the 4 MiB limit
    // checked below.
    std::vector<ServerListEntry> servers;
    for (int i = 0; i < 155000; ++i)
        servers.push_back({QString(), QString::number(i, 36) + QStringLiteral(".gg"), std::nullopt, false});
    const QByteArray list = serverListBytes(servers);
    ASSERT_LE(list.size(), 4 * 1024 * 1024);
    // The last entry's address, which the excerpt names as a server it connected to.
    const QString lastServer = QString::number(154999, 36) + QStringLiteral(".gg");

    // The large run has the 50 MB log and no server list; the small run has a 64 KiB tail of the
    // log and the full server list.
    for (const bool large : {true, false}) {
        const auto provider = std::make_shared<ScriptedProvider>();
        LaunchRig::Options options;
        options.environment = {{QStringLiteral("USER"), QStringLiteral("alice")}};
        LaunchRig rig(provider, options);
        // The small run keeps gameLog's head, so its "Setting user" line is still in the file.
        const QByteArray written = large ? log : gameLog + log.mid(log.size() - 64 * 1024);
        writeFile(rig.home.instanceRoot() / "logs" / "latest.log", written);
        if (!large)
            writeFile(rig.home.instanceRoot() / "servers.dat", list);
        // The watch keeps the end of the log.
        const QString excerpt = QString::fromUtf8(written.right(64 * 1024));
        provider->script = [&](ScriptedPlay& play, std::stop_token) {
            play.report(LaunchEventKind::failed);
            LaunchResult result = play.result(LaunchResultState::failed, QStringLiteral("Crashed."));
            // Dropping everything up to the first newline removes the partial line at the cut; the
            // connection line names lastServer.
            result.legacyObservation->logExcerpt = excerpt.mid(excerpt.indexOf(QLatin1Char('\n')) + 1)
                + QStringLiteral("[20:18:00] [Server Connector #1/INFO]: Connected to ") + lastServer + QLatin1Char('\n');
            return result;
        };
        rig.session->launchSelectedPack({});

        QElapsedTimer timer;
        timer.start();
        // Only writeDiagnostics is timed.
        const QString redactedLog = rig.session->writeDiagnostics().summary.redactedLog;
        std::cout << "[ MEASURED ] a bundle with " << (large ? "a 50 MB log" : "155,000 servers in servers.dat") << ": "
                  << timer.elapsed() << " ms\n";
        // Both runs must hide every Gamer name.
        EXPECT_FALSE(redactedLog.contains(QLatin1String("Gamer")));
        // The address is hidden only when servers.dat lists it, so it survives in the large run
        // and is gone in the small run.
        EXPECT_EQ(redactedLog.contains(lastServer), large);
        // The join lines keep their shape, with the name replaced.
        EXPECT_TRUE(redactedLog.contains(QLatin1String("[REDACTED_USER] joined the game; chunk")));
    }
}
