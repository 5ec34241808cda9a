/*
 * Checks that DiagnosticRedactor::redact hides people, accounts, machines, servers and secrets in
 * game and launcher log text while diagnostic wording stays, and checks how RedactionIdentities
 * and learnIdentities collect and normalise the values to hide. Most tests pass a fixed home path
 * and an optional RedactionIdentities to redact, compare the exact output, and run redact a second
 * time to require an unchanged result. Some cases rely only on line shapes and on what redact
 * picks up from the same text. Others use identities built up front through the add* calls. The
 * RedactionIdentities tests read the stored sets directly to pin down trimming, case folding and
 * which values are refused.
 */
#include "redaction/DiagnosticRedactor.h"
#include "redaction/IdentityLearner.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A fixed home path keeps results independent of the machine running the tests; for example
// "/home/alice/.technic/..." in a case becomes "$HOME/.technic/...".
const QString home = QStringLiteral("/home/alice");

// One table row: the text handed to redact and the exact text it must return.
struct Case {
    const char* input;
    const char* expected; // nullptr: unchanged
};

// Shared check for every table: one exact comparison, then an idempotence check; known defaults to
// an empty set, so only built-in shapes and what redact finds in the text itself take effect.
void expectRedacted(const Case& c, const RedactionIdentities& known = {})
{
    // The cases run in loops, so the input is attached to any failure to show which row broke.
    SCOPED_TRACE(c.input);
    // The literals carry UTF-8 bytes for characters such as the section sign of colour codes, so
    // they are decoded as UTF-8 rather than Latin-1.
    const QString input = QString::fromUtf8(c.input);
    const QString once = DiagnosticRedactor::redact(input, home, known);
    // A null expected value means the text must come back exactly as given.
    EXPECT_EQ(once, c.expected ? QString::fromUtf8(c.expected) : input);
    // Redacting the output again must change nothing, so no placeholder such as [REDACTED_USER]
    // may itself match a shape, and nothing a rule uncovers may be left for a later call.
    EXPECT_EQ(DiagnosticRedactor::redact(once, home, known), once);
}

// The identities of one player on one machine, as the session gathers them from the logs and files.
RedactionIdentities aliceOnHerLaptop()
{
    // Each add* call files a value under a kind, and the kind decides the placeholder: names and
    // the login become [REDACTED_USER], ids [REDACTED_ID], secrets [REDACTED_TOKEN], and the
    // machine and hosts [REDACTED_SERVER].
    RedactionIdentities known;
    known.addOwnName(QStringLiteral("SteveCraft42"));
    known.addOwnName(QStringLiteral("AlicePlays 42"));
    known.addOwnName(QStringLiteral("Jos\u00e9Mine"));
    // The reverse direction: the cases expect the precomposed spelling in a save folder to be
    // hidden, and even when followed directly by "World".
    known.addOwnName(QStringLiteral("Zoe\u0301Builds")); // as a decomposed file name gives it
    // An ordinary name, unlike the own names: the cases hide it as a chat speaker in "<Miner>" but
    // keep "ic2:miner", "TileEntityMiner" and "Miner's base".
    known.addName(QStringLiteral("Miner"));
    // The login is hidden as a whole word in any case, as in "ALICE" and "Alice's", but "malice"
    // and "alice_b" stay.
    known.addLogin(QStringLiteral("alice"));
    // The cases expect this id to be hidden without dashes, in upper case, in a save file name,
    // and in the UUIDMost and UUIDLeast values and the textures value beside it.
    known.addId(QStringLiteral("069a79f4-44e9-4726-a5be-fca90e38aaf5"));
    // Matched only as a whole number, so the cases keep "12535405290987654", which has one more
    // digit in front.
    known.addId(QStringLiteral("2535405290987654"));
    // A secret is found by its value alone, so even an unlabelled "cached <value>" becomes
    // [REDACTED_TOKEN].
    known.addSecret(QStringLiteral("3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c"));
    // The machine name contains the login; the longer value is matched first, so
    // "alice-laptop.lan" becomes "[REDACTED_SERVER].lan" and is not split around
    // "[REDACTED_USER]".
    known.addMachine(QStringLiteral("alice-laptop"));
    // The port is dropped when the host is stored, so in the cases ":25565" stays after the
    // placeholder; a longer host ending ".network" and one with an "x" in front stay whole.
    known.addHost(QStringLiteral("play.tekkit-friends.net:25565"));
    // Stored without brackets or port, so "[2001:db8::25]:25565" becomes
    // "[[REDACTED_SERVER]]:25565", while "2001:db8::255" stays.
    known.addHost(QStringLiteral("[2001:db8::25]:25565"));
    return known;
}

} // namespace

TEST(DiagnosticRedactor, EveryAccountShapeRuleCompiles)
{
    // The count fixes the list at 45 rules, so a rule that goes missing, or one added without
    // updating this number, fails here.
    EXPECT_EQ(DiagnosticRedactor::accountShapeRules().size(), 45u);
}

// The shapes that name other people, the player's account, machine and servers, and more secrets, in
// the forms a Linux client, its integrated server and the Technic launcher write them; and the
// diagnosis lines beside them that must stay.
TEST(DiagnosticRedactor, AccountShapesLoseWhomTheyNameAndDiagnosisStays)
{
    // No identities are passed for these rows, so every name, id and host hidden here is found
    // through its line shape alone. Loopback addresses, the integrated server's "local:E:" tag,
    // public service hosts and bare words stay.
    const Case cases[] = {
        // Chat: the speaker goes, however the line is written; what was said stays.
        {"[12:05:12] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> anyone know why my quarry stopped?",
         "[12:05:12] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <[REDACTED_USER]> anyone know why my quarry "
         "stopped?"},
        {"[12:05:12] [Server thread/INFO] [minecraft/MinecraftServer]: <SteveCraft42> meet at \"the base\", ok?",
         "[12:05:12] [Server thread/INFO] [minecraft/MinecraftServer]: <[REDACTED_USER]> meet at \"the base\", ok?"},
        {"[CHAT] * Kayla_B waves at you\n[CHAT] Kayla_B whispers to you: see you\n[CHAT] You whisper to Kayla_B: thanks",
         "[CHAT] * [REDACTED_USER] waves at you\n[CHAT] [REDACTED_USER] whispers to you: see you\n"
         "[CHAT] You whisper to [REDACTED_USER]: thanks"},
        {"  <log4j:Message><![CDATA[[CHAT] <Kayla_B> see you]]></log4j:Message>",
         "  <log4j:Message><![CDATA[[CHAT] <[REDACTED_USER]> see you]]></log4j:Message>"},
        {"[CHAT] \u00a77[\u00a7aMember\u00a77] \u00a7fCrash\u00a77: hi all\n[CHAT] [Admin] Bob_2 \u00bb brb",
         "[CHAT] \u00a77[\u00a7aMember\u00a77] \u00a7f[REDACTED_USER]\u00a77: hi all\n[CHAT] [Admin] [REDACTED_USER] \u00bb brb"},
        // Deaths and the players a server lists.
        {"[Server thread/INFO]: Memory was slain by Zombie\n[Server thread/INFO]: There are 2/20 players online: Crash, Bob_2",
         "[Server thread/INFO]: [REDACTED_USER] was slain by Zombie\n"
         "[Server thread/INFO]: There are 2/20 players online: [REDACTED_USER], [REDACTED_USER]"},
        // Names in the lines about players.
        {"[CHAT] Kayla_B joined the game\n[CHAT] Kayla_B left the game\n[CHAT] SteveCraft42 has made the advancement [Stone Age]",
         "[CHAT] [REDACTED_USER] joined the game\n[CHAT] [REDACTED_USER] left the game\n"
         "[CHAT] [REDACTED_USER] has made the advancement [Stone Age]"},
        {"[Server thread/INFO] [minecraft/PlayerList]: Kayla_B[/203.0.113.9:53422] logged in with entity id 312 at "
         "(120.5, 64.0, -300.5)",
         "[Server thread/INFO] [minecraft/PlayerList]: [REDACTED_USER][/[REDACTED_SERVER]] logged in with entity id 312 "
         "at (120.5, 64.0, -300.5)"},
        {"[Server thread/INFO] [minecraft/PlayerList]: SteveCraft42[local:E:1a2b3c4d] logged in with entity id 7 at "
         "(0.5, 70.0, 0.5)\n[Server thread/INFO] [minecraft/PlayerList]: Bob_2[/127.0.0.1:53422] logged in with entity "
         "id 8 at (1.5, 70.0, 1.5)",
         "[Server thread/INFO] [minecraft/PlayerList]: [REDACTED_USER][local:E:1a2b3c4d] logged in with entity id 7 at "
         "(0.5, 70.0, 0.5)\n[Server thread/INFO] [minecraft/PlayerList]: [REDACTED_USER][/127.0.0.1:53422] logged in with "
         "entity id 8 at (1.5, 70.0, 1.5)"},
        {"[Server thread/INFO] [minecraft/NetHandlerPlayServer]: Kayla_B lost connection: Disconnected",
         "[Server thread/INFO] [minecraft/NetHandlerPlayServer]: [REDACTED_USER] lost connection: Disconnected"},
        {"[User Authenticator #1/INFO] [minecraft/NetHandlerLoginServer]: UUID of player Kayla_B is "
         "8667ba71-b85a-4004-af54-457a9734eed7",
         "[User Authenticator #1/INFO] [minecraft/NetHandlerLoginServer]: UUID of player [REDACTED_USER] is [REDACTED_ID]"},
        // The player in profiles, crash reports and the launcher's sign-in.
        {"com.mojang.authlib.GameProfile@6f2b958e[id=069a79f4-44e9-4726-a5be-fca90e38aaf5,name=SteveCraft42,"
         "properties={},legacy=false]",
         "com.mojang.authlib.GameProfile@6f2b958e[id=[REDACTED_ID],name=[REDACTED_USER],properties={},legacy=false]"},
        {"\tAll players: 1 total; [EntityPlayerSP['SteveCraft42'/312, l='MpServer', x=120.50, y=64.00, z=-300.50]]",
         "\tAll players: 1 total; [EntityPlayerSP['[REDACTED_USER]'/312, l='MpServer', x=120.50, y=64.00, z=-300.50]]"},
        {"\tEntity Type: null (net.minecraft.entity.player.EntityPlayerMP)\n\tEntity ID: 312\n\tEntity Name: Kayla_B\n"
         "\tEntity's Exact location: 120.50, 64.00, -300.50",
         "\tEntity Type: null (net.minecraft.entity.player.EntityPlayerMP)\n\tEntity ID: 312\n\tEntity Name: [REDACTED_USER]\n"
         "\tEntity's Exact location: 120.50, 64.00, -300.50"},
        {"[B#910] 2026-12-10 20:14:03 Logged in as SteveCraft42", "[B#910] 2026-12-10 20:14:03 Logged in as [REDACTED_USER]"},
        {R"({"DisplayClaims":{"xui":[{"gtg":"AlicePlays 42","xid":"2535405290987654","uhs":"12345678901234567890"}]}})",
         R"({"DisplayClaims":{"xui":[{"gtg":"[REDACTED_USER]","xid":"[REDACTED_ID]","uhs":"[REDACTED_ID]"}]}})"},
        {R"({"id":"069a79f444e94726a5befca90e38aaf5","name":"SteveCraft42","skins":[{"state":"ACTIVE"}]})",
         R"({"id":"[REDACTED_ID]","name":"[REDACTED_USER]","skins":[{"state":"ACTIVE"}]})"},
        {R"({"accessToken":"8f14e45f","clientToken":"c0ffee00-1234-5678-9abc-def012345678","selectedProfile":)"
         R"({"name":"SteveCraft42","id":"069a79f444e94726a5befca90e38aaf5"}})",
         R"({"accessToken":"[REDACTED_TOKEN]","clientToken":"[REDACTED_TOKEN]","selectedProfile":)"
         R"({"name":"[REDACTED_USER]","id":"[REDACTED_ID]"}})"},
        {"[Client thread/INFO] [minecraft/Minecraft]: Session ID is token:eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0."
         "c2lnbmF0dXJl:069a79f444e94726a5befca90e38aaf5",
         "[Client thread/INFO] [minecraft/Minecraft]: Session ID is token:[REDACTED_TOKEN]:[REDACTED_ID]"},
        {"[B#910] 2026-12-10 20:13:40 Using clientToken 3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c; \"profileName\" : \"SteveCraft42\"",
         "[B#910] 2026-12-10 20:13:40 Using clientToken [REDACTED_TOKEN]; \"profileName\" : \"[REDACTED_USER]\""},
        {"java.io.FileNotFoundException: /home/alice/.technic/modpacks/tekkit-2/saves/New World/stats/"
         "069a79f4-44e9-4726-a5be-fca90e38aaf5.json (Permission denied)",
         "java.io.FileNotFoundException: $HOME/.technic/modpacks/tekkit-2/saves/New World/stats/[REDACTED_ID].json "
         "(Permission denied)"},
        // Microsoft sign-in: the account id in the token reply and in the redirect.
        {R"({"token_type":"bearer","expires_in":86400,"access_token":"EwAoA8l6BAAU","user_id":"9f2c1a7b3d4e5f60"})",
         R"({"token_type":"bearer","expires_in":86400,"access_token":"[REDACTED_TOKEN]","user_id":"[REDACTED_ID]"})"},
        {"https://login.live.com/oauth20_desktop.srf?lc=1033#access_token=EwAoA8l6&token_type=bearer&user_id=9f2c1a7b3d4e5f60",
         "https://login.live.com/oauth20_desktop.srf?lc=1033#access_token=[REDACTED_TOKEN]&token_type=bearer"
         "&user_id=[REDACTED_ID]"},
        // Secrets under names that say so, whole Xbox tokens and webhook tokens.
        {"POST https://pastebin.com/api/api_post.php api_dev_key=0123456789abcdef&api_option=paste",
         "POST https://pastebin.com/api/api_post.php api_dev_key=[REDACTED_TOKEN]&api_option=paste"},
        {"GET https://maps.example.net/tile?key=AIzaSyA1b2C3d4&zoom=3 -Djavax.net.ssl.trustStorePassword=changeit",
         "GET https://maps.example.net/tile?key=[REDACTED_QUERY]&zoom=3 -Djavax.net.ssl.trustStorePassword=[REDACTED_TOKEN]"},
        {R"({"privateKey":"MIIEvQIBADANBgkq","RpsTicket":"d=EwAo","translationKey":"tile.stone.name"})",
         R"({"privateKey":"[REDACTED_TOKEN]","RpsTicket":"d=[REDACTED_TOKEN]","translationKey":"tile.stone.name"})"},
        {"XSTS eyJlbmMiOiJBMTI4Q0JDK0hTMjU2In0.KNd7gXxSk3bV0m8qHc1aZ2w.Ww2vL0t1xQyq8FZ3mN4pRg."
         "b4dG9kLmx2cGtzZXRfYmxvYi1jaXBo.yR3fq8VbN0x1TzQmL4pK7w for rp://api.minecraftservices.com/",
         "XSTS [REDACTED_TOKEN] for rp://api.minecraftservices.com/"},
        {"XSTS eyJlbmMiOiJBMTI4R0NNIiwiYWxnIjoiZGlyIn0..Ww2vL0t1xQyq8FZ3mN4pRg.b4dG9kLmx2cGtzZXRf.yR3fq8VbN0x1TzQmL4pK7w",
         "XSTS [REDACTED_TOKEN]"},
        {"POST https://discord.com/api/webhooks/1180000000000000000/AbCdEfGhIjKl_MnOp-QrStUvWxYz0123 204",
         "POST https://discord.com/api/webhooks/1180000000000000000/[REDACTED_TOKEN] 204"},
        // The account in paths: removable media, the JVM's performance data, a home under Wine.
        {"[main/INFO] [FML]: Searching /media/alice/TECHNIC/.technic/modpacks/tekkit-2/mods for mods",
         "[main/INFO] [FML]: Searching /media/[REDACTED_USER]/TECHNIC/.technic/modpacks/tekkit-2/mods for mods"},
        {"Loading /run/media/bob/USB/.technic/assets; could not create /tmp/hsperfdata_bob/4242",
         "Loading /run/media/[REDACTED_USER]/USB/.technic/assets; could not create /tmp/hsperfdata_[REDACTED_USER]/4242"},
        {"Z:\\home\\bob\\.technic\\modpacks\\tekkit-2\\mods and C:\\users\\bob\\AppData\\Roaming\\.technic",
         "Z:$HOME\\.technic\\modpacks\\tekkit-2\\mods and C:$HOME\\AppData\\Roaming\\.technic"},
        // The network card, and the machine's name.
        {"wlp2s0 ether 3c:22:fb:1a:2b:3c, usb0 3C-22-FB-1A-2B-3D; inet6 fe80::3e22:fbff:fe1a:2b3c%wlp2s0 prefixlen 64",
         "wlp2s0 ether [REDACTED_ID], usb0 [REDACTED_ID]; inet6 [REDACTED_SERVER] prefixlen 64"},
        {"HOSTNAME=bob-desktop\njava.net.UnknownHostException: bob-desktop: bob-desktop: Name or service not known",
         "HOSTNAME=[REDACTED_SERVER]\njava.net.UnknownHostException: [REDACTED_SERVER]: [REDACTED_SERVER]: "
         "Name or service not known"},
        // The player's servers.
        {"[Server Pinger #1/ERROR] [minecraft/ServerData]: Can't ping play.tekkit-friends.net:25565: Timed out",
         "[Server Pinger #1/ERROR] [minecraft/ServerData]: Can't ping [REDACTED_SERVER]: Timed out"},
        {"--username SteveCraft42 --server mc.friends.example --port 25565 --version 1.12.2",
         "--username [REDACTED_USER] --server [REDACTED_SERVER] --port 25565 --version 1.12.2"},
        {"[Server Connector #1/INFO]: Connecting to play.tekkit-friends.net:25565",
         "[Server Connector #1/INFO]: Connecting to [REDACTED_SERVER]"},
        {"AnnotatedSocketException: Network is unreachable: play.tekkit-friends.net/2001:db8::25:25565",
         "AnnotatedSocketException: Network is unreachable: [REDACTED_SERVER]"},
        {"Looking up _minecraft._tcp.play.tekkit-friends.net; lastServer:play.tekkit-friends.net:25565",
         "Looking up _minecraft._tcp.[REDACTED_SERVER]; lastServer:[REDACTED_SERVER]"},
        // Diagnosis stays: public services with the resolver's words, the own machine with its port.
        {"java.net.UnknownHostException: sessionserver.mojang.com: Name or service not known", nullptr},
        {"java.net.UnknownHostException: api.technicpack.net: Temporary failure in name resolution", nullptr},
        {"Can't ping localhost:25565: Connection refused; Connecting to 127.0.0.1:25565", nullptr},
        {"[CHAT] Steve: meet at x=120, y=64; z=-300 on ~Tuesday", nullptr},
        {"[Client thread/WARN] [minecraft/Minecraft]: Skipping bad option: lastServer:", nullptr},
        {"[main/ERROR] [FML]: * Loading the coremod list failed; see Suspected Mods: * vintagefix", nullptr},
        {"[Server thread/INFO] [minecraft/MinecraftServer]: Starting integrated minecraft server version 1.12.2\n"
         "[Server thread/INFO] [minecraft/MinecraftServer]: Saving chunks for level 'New World'/overworld\n"
         "[Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] Game paused, press ESC to continue\n"
         "resolved fe80::1 on eth0; tokens=5 keys=12; the key_key.jump setting is key.keyboard.space",
         nullptr},
    };
    // Each case uses the default empty identities.
    for (const Case& c : cases)
        expectRedacted(c);
}

// A name or id the game's own lines name is hidden in every other line of the text, in every spelling;
// what chat says teaches nothing.
TEST(DiagnosticRedactor, WhatTheGamesOwnLinesNameIsHiddenEverywhere)
{
    // Also run without identities, so anything hidden outside a shape here must come from a
    // learning line in the same text. The "Setting user:" value is then hidden in upper case, in
    // the possessive and inside "SteveCraft42s". The same words typed after a chat speaker are
    // hidden in place but teach nothing, so "Memory" and "preview" in the crash report stay.
    const Case cases[] = {
        {"[10:03:50] [Client thread/INFO] [minecraft/Minecraft]: Setting user: SteveCraft42\n"
         "[10:09:01] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] STEVECRAFT42 was slain by Zombie\n"
         "[10:09:02] [Server thread/INFO] [STDOUT]: stevecraft42's world saved to saves/SteveCraft42s World",
         "[10:03:50] [Client thread/INFO] [minecraft/Minecraft]: Setting user: [REDACTED_USER]\n"
         "[10:09:01] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] [REDACTED_USER] was slain by Zombie\n"
         "[10:09:02] [Server thread/INFO] [STDOUT]: [REDACTED_USER]'s world saved to saves/[REDACTED_USER]s World"},
        {"[B#910] 2026-12-10 20:13:41 Running java: java -cp x Launch --username SteveCraft42 --uuid "
         "069a79f444e94726a5befca90e38aaf5\n"
         "Loaded playerdata 069A79F4-44E9-4726-A5BE-FCA90E38AAF5 for https://example.net/u?n=SteveCraft42&x=1",
         "[B#910] 2026-12-10 20:13:41 Running java: java -cp x Launch --username [REDACTED_USER] --uuid [REDACTED_ID]\n"
         "Loaded playerdata [REDACTED_ID] for https://example.net/u?n=[REDACTED_USER]&x=1"},
        // Anyone may type a learning shape into chat: it names no one, and the crash report stays whole.
        {"[10:09:03] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> Setting user: preview USER=Memory\n"
         "---- Minecraft Crash Report ----\nDescription: Rendering screen\n\nMemory: 123 bytes; preview ok",
         "[10:09:03] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <[REDACTED_USER]> Setting user: [REDACTED_USER] "
         "USER=[REDACTED_USER]\n"
         "---- Minecraft Crash Report ----\nDescription: Rendering screen\n\nMemory: 123 bytes; preview ok"},
        // A friend named like a word of the diagnosis is hidden in the name's shapes only.
        {"[10:09:04] [Server thread/INFO]: Crash joined the game\n[10:09:05] [Server thread/INFO]: <Crash> hi\n"
         "---- Minecraft Crash Report ----\n\tLevel name: Crash\n\tEntity Name: Crash\n"
         "java.lang.NullPointerException: Crash in ticking; Caused by: Crash",
         "[10:09:04] [Server thread/INFO]: [REDACTED_USER] joined the game\n"
         "[10:09:05] [Server thread/INFO]: <[REDACTED_USER]> hi\n"
         "---- Minecraft Crash Report ----\n\tLevel name: [REDACTED_USER]\n\tEntity Name: [REDACTED_USER]\n"
         "java.lang.NullPointerException: Crash in ticking; Caused by: Crash"},
        // In JSON text: chat keeps its words up to its line's or string's end.
        {"{\"log\": \"x\\n[CHAT] <Kayla_B> bye \\\"all\\\"\\n[CHAT] <Kayla_B> see you\",\n  \"next\": 1}",
         "{\"log\": \"x\\n[CHAT] <[REDACTED_USER]> bye \\\"all\\\"\\n[CHAT] <[REDACTED_USER]> see you\",\n  \"next\": 1}"},
        // Only whole names go; a name that is also a word stays a word outside the shapes.
        {"[10:09:06] [Server thread/INFO]: Kay joined the game\n[CHAT] <Kayla_B> hi\nKayak mod 1.2 loaded by kay",
         "[10:09:06] [Server thread/INFO]: [REDACTED_USER] joined the game\n[CHAT] <[REDACTED_USER]> hi\n"
         "Kayak mod 1.2 loaded by kay"},
    };
    // The default empty identities again: everything hidden is learned from the same input.
    for (const Case& c : cases)
        expectRedacted(c);
}

// What the session knows from the logs' beginnings and the instance's files reaches a crash excerpt that
// names none of it, and JSON text, where the bundle writer redacts the whole file again.
TEST(DiagnosticRedactor, KnownIdentitiesAreHiddenInEveryForm)
{
    // With the prepared identities, values are found through JSON escapes such as "\\" and "\/",
    // in other letter cases, and in shapes redact would not otherwise recognise.
    const Case cases[] = {
        {"---- Minecraft Crash Report ----\nDescription: Ticking player\n\tEntity Name: SteveCraft42\n"
         "\tLevel name: AlicePlays 42's base\n\tUUID: 069a79f4-44e9-4726-a5be-fca90e38aaf5",
         "---- Minecraft Crash Report ----\nDescription: Ticking player\n\tEntity Name: [REDACTED_USER]\n"
         "\tLevel name: [REDACTED_USER]'s base\n\tUUID: [REDACTED_ID]"},
        {R"({"redactedLog": "x\nSteveCraft42\tAlicePlays 42\\alice-laptop\/stevecraft42\"069a79f444e94726a5befca90e38aaf5"})",
         R"({"redactedLog": "x\n[REDACTED_USER]\t[REDACTED_USER]\\[REDACTED_SERVER]\/[REDACTED_USER]\"[REDACTED_ID]"})"},
        // The login name alone, and inside the machine's name: the longer value is found first.
        {"alice-laptop.lan: ALICE logged on; Alice's files; malice and alice_b stay",
         "[REDACTED_SERVER].lan: [REDACTED_USER] logged on; [REDACTED_USER]'s files; malice and alice_b stay"},
        // Servers of the server list: with their port kept, in URLs and as a subdomain's end; a longer
        // host and an address with more digits stay.
        {"ping PLAY.tekkit-friends.net:25565 and http://play.tekkit-friends.net/map, not play.tekkit-friends.network "
         "or xplay.tekkit-friends.net; [2001:db8::25]:25565 and 2001:db8::255",
         "ping [REDACTED_SERVER]:25565 and http://[REDACTED_SERVER]/map, not play.tekkit-friends.network "
         "or xplay.tekkit-friends.net; [[REDACTED_SERVER]]:25565 and 2001:db8::255"},
        {"xuid 2535405290987654 and 12535405290987654", "xuid [REDACTED_ID] and 12535405290987654"},
        // Written as the game and JSON write it: colour codes, escapes, another case, NBT's halves, NFD.
        {"[CHAT] \u00a7eSteveCraft42\u00a7r joined; \\u003cSteveCraft42\\u003e; \\u00a7eSteveCraft42; &lt;SteveCraft42&gt;",
         "[CHAT] \u00a7e[REDACTED_USER]\u00a7r joined; \\u003c[REDACTED_USER]\\u003e; \\u00a7e[REDACTED_USER]; "
         "&lt;[REDACTED_USER]&gt;"},
        {"Jos\\u00e9Mine and Jose\u0301Mine and file:///srv/Jos%C3%A9Mine/x and SteveCraft42_base",
         "[REDACTED_USER] and [REDACTED_USER] and file:///srv/[REDACTED_USER]/x and [REDACTED_USER]_base"},
        // An own name learned in decomposed form, run into a word as a save folder writes it.
        {"saves/Zo\u00e9BuildsWorld/level.dat", "saves/[REDACTED_USER]World/level.dat"},
        {"069A79F444E94726A5BEFCA90E38AAF5; UUIDMost:475826800676128550L,UUIDLeast:-6503483008858150155L",
         "[REDACTED_ID]; UUIDMost:[REDACTED_ID],UUIDLeast:-[REDACTED_ID]"},
        {"textures ewogICJwcm9maWxlSWQiIDogIjA2OWE3OWY0NDRlOTQ3MjZhNWJlZmNhOTBlMzhhYWY1IiwKfQ== ok",
         "textures [REDACTED_ID] ok"},
        // A secret by its value; a name that is a word leaves the block and class names whole.
        {"clientToken 3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c, cached 3c0a8f2e-5b1d-4c3e-9f7a-0d1e2f3a4b5c",
         "clientToken [REDACTED_TOKEN], cached [REDACTED_TOKEN]"},
        {"Block: ic2:miner, TileEntityMiner at Miner's base; <Miner> hi", "Block: ic2:miner, TileEntityMiner at Miner's base; <[REDACTED_USER]> hi"},
    };
    // Each row gets a freshly built identity set.
    for (const Case& c : cases)
        expectRedacted(c, aliceOnHerLaptop());
}

// A server's log names thousands of players: more than one expression holds, and every one is hidden.
TEST(DiagnosticRedactor, EveryOneOfThousandsOfKnownNamesIsHidden)
{
    // Only plain names are added, so each name in the text must be found through the known set or
    // the death-message shape.
    RedactionIdentities known;
    QString text;
    for (int i = 0; i < 3000; ++i) {
        // The number is padded to four digits with zeros, so i = 7 gives "Gamer0007" and every
        // name has the same length.
        const QString name = QStringLiteral("Gamer%1").arg(i, 4, 10, QLatin1Char('0'));
        known.addName(name);
        // Only multiples of 7 from 0 to 2996 reach the text: 2996 / 7 = 428, plus 0, gives 429
        // lines.
        if (i % 7 == 0)
            text += QStringLiteral("[Server thread/INFO]: ") + name + QStringLiteral(" was slain by Zombie\n");
    }
    // A set of 3000 names is passed, so matching has to cover all of them in one call, whichever
    // expression ends up holding a given name.
    const QString redacted = DiagnosticRedactor::redact(text, home, known);
    // Not one "Gamer" may remain, so no name from any part of the set slipped through.
    EXPECT_FALSE(redacted.contains(QLatin1String("Gamer")));
    // All 429 lines keep their shape, with only the name replaced.
    EXPECT_EQ(redacted.count(QLatin1String("[REDACTED_USER] was slain by Zombie\n")), 429);
}

TEST(RedactionIdentities, KeepsOnlyValuesThatCanBeToldApart)
{
    RedactionIdentities identities;
    // Of these eight only "Kayla_B" and the trimmed "SteveCraft42" are kept, as the names check
    // below expects; the others are refused.
    for (const char* name : {"Player", "steve", "HOME", "ab", "[REDACTED_USER]", "", "Kayla_B", "  SteveCraft42 "})
        identities.addName(QString::fromUtf8(name));
    // It is stored among the ids, lowercased and without dashes, and not among the names.
    identities.addName(QStringLiteral("8667BA71-B85A-4004-AF54-457A9734EED7")); // a UUID is an id
    // Only the 16-digit value survives, as the ids check below expects.
    for (const char* id : {"00000000-0000-0000-0000-000000000000", "1234", "null", "2535405290987654"})
        identities.addId(QString::fromUtf8(id));
    // Loopback forms, the two public service hosts, the value with a space and the value with a
    // slash are refused. The others are lowercased and lose their brackets, their port and a
    // trailing dot.
    for (const char* host : {"localhost", "127.0.0.1:25565", "[::1]:25565", "sessionserver.mojang.com",
                             "api.technicpack.net", "Play.Tekkit-Friends.NET.:25565", "[2001:DB8::25]:25565",
                             "203.0.113.7", "has space.example", "a/b"})
        identities.addHost(QString::fromUtf8(host));

    // std::set comparison is exact, so a value that was wrongly kept fails as surely as one that
    // is missing.
    EXPECT_EQ(identities.names, (std::set<QString>{"kayla_b", "stevecraft42"}));
    EXPECT_EQ(identities.ids, (std::set<QString>{"8667ba71b85a4004af54457a9734eed7", "2535405290987654"}));
    EXPECT_EQ(identities.hosts, (std::set<QString>{"play.tekkit-friends.net", "2001:db8::25", "203.0.113.7"}));
}

TEST(RedactionIdentities, LearnsOnlyFromTheLinesThatSpeakForTheGame)
{
    // The ids and secrets default to empty, so rows that teach only names can leave them out.
    struct LearnCase {
        const char* log;
        std::set<QString> names;
        std::set<QString> ids = {};
        std::set<QString> secrets = {};
    };
    // Names come from join, death and chat-prefix lines, colour codes included; "UUID of player"
    // gives both a name and a dashless id; the session token gives a secret and the id after it,
    // even inside parentheses. The last row teaches only the chat speaker: text typed after it, or
    // a learning shape without a log prefix, adds nothing.
    const LearnCase cases[] = {
        {"[20:14:38] [Client thread/INFO] [minecraft/Minecraft]: Setting user: SteveCraft42", {"stevecraft42"}},
        {"[20:16:25] [Server thread/INFO] [minecraft/MinecraftServer]: Kayla_B joined the game\n"
         "[20:16:26] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] Bob_2 was slain by Zombie\n"
         "[20:16:27] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] \u00a77[\u00a7aMember\u00a77] \u00a7fCarl_3\u00a77: hi",
         {"bob_2", "carl_3", "kayla_b"}},
        {"[20:16:28] [User Authenticator #1/INFO]: UUID of player Kayla_B is 8667ba71-b85a-4004-af54-457a9734eed7\n"
         "[20:16:29] [Client thread/INFO]: (Session ID is token:abcdefgh1234:069a79f444e94726a5befca90e38aaf5)",
         {"kayla_b"}, {"069a79f444e94726a5befca90e38aaf5", "8667ba71b85a4004af54457a9734eed7"}, {"abcdefgh1234"}},
        // Typed into chat, or outside a line's prefix: nothing.
        {"[20:16:31] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> Setting user: preview\n"
         "[20:16:32] [Client thread/INFO] [minecraft/GuiNewChat]: [CHAT] <Kayla_B> USER=capability Dan_4 joined the game\n"
         "Setting user: message\n{\"gtg\":\"AlicePlays 42\"}\n--username x86_64",
         {"kayla_b"}},
    };
    for (const LearnCase& c : cases) {
        SCOPED_TRACE(c.log);
        // learnIdentities reads the whole log at once and returns the sets it gathered.
        const RedactionIdentities learned = learnIdentities(QString::fromUtf8(c.log));
        // All three sets are compared, so learning an extra value fails just as missing one does.
        EXPECT_EQ(learned.names, c.names);
        EXPECT_EQ(learned.ids, c.ids);
        EXPECT_EQ(learned.secrets, c.secrets);
    }
}
