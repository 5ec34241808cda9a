/*
 * Tests gatherDiagnosticIdentities directly, on a temporary home laid out like a launcher data
 * folder with one instance. Folders gives each test its own directory and builds the sources: the
 * home, an environment, a host name, the instance and data folders, and an optional launch
 * excerpt. The first test fills every source and checks each set of the result; it also checks
 * that a bare home with nothing else gives an empty result. The second test breaks one source per
 * case and expects an exact refusal.
 */
#include "session/DiagnosticIdentities.h"

#include "json/DescribedError.h"
#include "model/OrvaneError.h"
#include "platform/FileOperations.h"

#include "support/FaultyFileOperations.h"
#include "support/QtPrinters.h"
#include "support/ServerListBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// Repeats the line until the result holds at least `bytes`; it may overshoot by part of one line.
QByteArray lines(const char* line, qsizetype bytes)
{
    QByteArray out;
    while (out.size() < bytes)
        out += line;
    return out;
}

struct Folders {
    // dir is declared first, because the two paths below are initialised from it.
    TempDir dir;
    std::filesystem::path instance = dir / "home" / "alice" / ".technic" / "modpacks" / "tekkit-2";
    std::filesystem::path data = dir / "home" / "alice" / ".technic";

    // The excerpt defaults to empty and is moved into the sources.
    DiagnosticIdentitySources sources(QString excerpt = QString()) const
    {
        // LOGNAME=root does not appear in the gathered names, while USER and both host names do.
        return DiagnosticIdentitySources{dir / "home" / "alice",
                                         {{QStringLiteral("USER"), QStringLiteral("alice")},
                                          {QStringLiteral("LOGNAME"), QStringLiteral("root")},
                                          {QStringLiteral("HOSTNAME"), QStringLiteral("alice-laptop.lan")}},
                                         QStringLiteral("alice-desktop"),
                                         instance,
                                         data,
                                         std::move(excerpt)};
    }
};

} // namespace

TEST(DiagnosticIdentities, GathersEverySourceThatSpeaksForThePlayerAndNothingChatSays)
{
    Folders f;
    // The gathered host comes out in lower case and without the port.
    writeFile(f.instance / "options.txt", "lang:en_us\nlastServer:Play.Tekkit-Friends.net:25565\n");
    // localhost is listed but is absent from the expected hosts.
    writeFile(f.instance / "servers.dat", serverListBytes({{QStringLiteral("SMP"), QStringLiteral("mc.friends-smp.example"),
                                                            std::nullopt, false},
                                                           {QStringLiteral("Me"), QStringLiteral("localhost"), std::nullopt,
                                                            false}}));
    // A long game log is read whole: its middle names a player too.
    const QByteArray filler = lines("[20:16:12] [Client thread/INFO] [FML]: Injecting itemstacks\n", 600 * 1024);
    // Two 600 KiB blocks of filler put MiddleMia deep in the log; Kayla_B's chat text ("Setting
    // user: preview", USER=, --username) must add no name, and "Crash was slain" adds "crash" only
    // as shapeOnly.
    writeFile(f.instance / "logs" / "latest.log",
              "[20:14:38] [Client thread/INFO] [minecraft/Minecraft]: Setting user: SteveCraft42\n" + filler
                  + "[20:30:00] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] MiddleMia joined the game\n"
                    "[20:30:01] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> Setting user: preview "
                    "USER=NullPointerException --username x86_64\n"
                    "[20:30:02] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] Crash was slain by Zombie\n"
                  + filler + "[20:31:00] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] Kayla_B left the game\n");
    // Kayla_B's UUID comes from this log, with its hyphens removed in ids.
    writeFile(f.instance / "logs" / "fml-client-latest.log",
              "[20:14:39] [Server thread/INFO] [minecraft/PlayerList]: UUID of player Kayla_B is "
              "8667ba71-b85a-4004-af54-457a9734eed7\n");
    // Each field of this account is gathered, in lower case: the e-mail key, the profile name and
    // the gamertag go to names and ownNames, the profile id and the xuid to ids, and the two
    // tokens to secrets.
    writeFile(f.data / "users.json",
              R"({"clientToken":"3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c","savedUsers":{"old@example.net":{
                  "accessToken":"eyJraWQiOiJhYmMifQ.payload.sig","username":"old@example.net",
                  "profile":{"id":"fca90e38aaf54726a5be069a79f444e9","name":"WorldMaker_7"},
                  "xboxProfile":{"gamertag":"Zo\u00eb Plays","xuid":"2535405290987654"}}},"lastUser":"old@example.net"})");
    // The launch command gives the player's own name, UUID and access token.
    writeFile(f.data / "logs" / "techniclauncher_2026-12-10.log",
              "[B#910] 2026-12-10 20:13:41 Running java: /usr/bin/java -cp x net.minecraft.launchwrapper.Launch "
              "--username SteveCraft42 --uuid 069a79f444e94726a5befca90e38aaf5 --accessToken eyJhbGciOiJIUzI1NiJ9.e30.sig1\n");

    const RedactionIdentities gathered = gatherDiagnosticIdentities(f.sources(), *FileOperations::system());
    // All names are lower case; "crash" is among them and is also marked shapeOnly.
    EXPECT_EQ(gathered.names, (std::set<QString>{"alice", "crash", "kayla_b", "middlemia", "old@example.net",
                                                 "stevecraft42", "worldmaker_7", "zo\u00eb plays"}));
    EXPECT_EQ(gathered.shapeOnly, (std::set<QString>{"crash"}));
    // ownNames holds only names from the account and the launch command, not players seen in chat.
    EXPECT_EQ(gathered.ownNames, (std::set<QString>{"old@example.net", "stevecraft42", "worldmaker_7", "zo\u00eb plays"}));
    EXPECT_EQ(gathered.ids, (std::set<QString>{"069a79f444e94726a5befca90e38aaf5", "2535405290987654",
                                               "8667ba71b85a4004af54457a9734eed7", "fca90e38aaf54726a5be069a79f444e9"}));
    EXPECT_EQ(gathered.hosts, (std::set<QString>{"alice-desktop", "alice-laptop", "alice-laptop.lan",
                                                 "mc.friends-smp.example", "play.tekkit-friends.net"}));
    EXPECT_EQ(gathered.secrets, (std::set<QString>{"3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c", "eyJhbGciOiJIUzI1NiJ9.e30.sig1",
                                                   "eyJraWQiOiJhYmMifQ.payload.sig"}));

    // Without an instance or a data folder, only the user and the machine.
    Folders bare;
    // No folder under bare.dir is created; with the environment and host name cleared and home one
    // level up, nothing is left to gather.
    DiagnosticIdentitySources none = bare.sources();
    none.environment.clear();
    none.hostName.clear();
    none.home = bare.dir / "home";
    EXPECT_EQ(gatherDiagnosticIdentities(none, *FileOperations::system()), RedactionIdentities{});
}

// A source that is there but cannot be read whole refuses the bundle, naming the source and what to do.
TEST(DiagnosticIdentities, ASourceThatCannotBeReadWholeRefusesTheBundle)
{
    // failReads makes regular-file reads fail with EACCES, so options.txt cannot be read even
    // though its contents are well-formed.
    struct Case {
        const char* what;
        std::function<void(const Folders&)> make;
        const char* expected;
        QString excerpt = QString();
        bool failReads = false;
    };
    // Added to every expected message that does not already end with a full stop.
    const QString ending = QStringLiteral(", so Orvane cannot tell whom it names. Move it aside or fix it, then write "
                                          "diagnostics again.");
    // Bad data (a size over the limit, not a regular file, cut-short JSON, a two-byte server list)
    // gets the shared ending; the read failure and the rotated log carry their own.
    const Case cases[] = {
        {"servers.dat over its limit",
         [](const Folders& f) { writeFile(f.instance / "servers.dat", QByteArray(4 * 1024 * 1024 + 1, '\0')); },
         "Orvane did not write the diagnostic bundle: ~/.technic/modpacks/tekkit-2/servers.dat is larger than 4.2 MB"},
        {"the game log a FIFO",
         [](const Folders& f) {
             std::filesystem::create_directories(f.instance / "logs");
             ASSERT_EQ(::mkfifo((f.instance / "logs" / "latest.log").c_str(), 0600), 0);
         },
         "Orvane did not write the diagnostic bundle: ~/.technic/modpacks/tekkit-2/logs/latest.log is not a regular file"},
        {"users.json a folder", [](const Folders& f) { std::filesystem::create_directories(f.data / "users.json"); },
         "Orvane did not write the diagnostic bundle: ~/.technic/users.json is not a regular file"},
        {"users.json cut short", [](const Folders& f) { writeFile(f.data / "users.json", "{\"savedUsers\":{"); },
         "Orvane did not write the diagnostic bundle: ~/.technic/users.json is not the launcher’s JSON"},
        {"servers.dat malformed", [](const Folders& f) { writeFile(f.instance / "servers.dat", "\x0a\x00"); },
         "Orvane did not write the diagnostic bundle: ~/.technic/modpacks/tekkit-2/servers.dat is not a server list the "
         "game wrote"},
        {"options.txt unreadable",
         [](const Folders& f) { writeFile(f.instance / "options.txt", "lastServer:x.example\n"); },
         "Orvane did not write the diagnostic bundle: it could not read ~/.technic/modpacks/tekkit-2/options.txt, so it "
         "cannot tell whom that file names. Make the file readable or move it aside, then write diagnostics again.",
         QString(), true},
        {"the log rotated since the launch",
         [](const Folders& f) {
             // The excerpt below has a chat line at 20:16:31 that this file does not hold, so the
             // log reads as one from a later launch.
             writeFile(f.instance / "logs" / "latest.log", "[09:00:00] [Client thread/INFO] [minecraft/Minecraft]: "
                                                           "Setting user: SteveCraft42\n");
         },
         "Orvane did not write the diagnostic bundle: ~/.technic/modpacks/tekkit-2/logs/latest.log is no longer the log "
         "of the last launch, so Orvane cannot tell whom that launch’s log names. Launch the pack again, then write "
         "diagnostics.",
         QStringLiteral("[20:16:31] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <[REDACTED_USER]> hi Kayla\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        c.make(f);
        FaultyFileOperations faulty;
        if (c.failReads)
            faulty.failFrom(FaultyFileOperations::Op::readRegularFile, 1, EACCES);
        QString expected = QString::fromUtf8(c.expected);
        if (!expected.endsWith(QLatin1Char('.')))
            expected += ending;
        try {
            // Gathering must throw; if it returns, the case fails.
            gatherDiagnosticIdentities(f.sources(c.excerpt), faulty);
            ADD_FAILURE() << "gathered";
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error.description(), expected);
        }
    }
}
