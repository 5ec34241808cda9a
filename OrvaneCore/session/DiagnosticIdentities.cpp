/*
 * Collects the identities a diagnostic bundle must redact: login and machine names from the
 * environment and home folder, server hosts from options.txt and servers.dat, accounts from
 * users.json, and names learned from the game and launcher logs. gatherDiagnosticIdentities drives
 * this order, reading every file through readWhole, which treats an absent file as nothing to
 * learn and turns any other read failure into a refusal that shows the path with the home folder
 * as "~". Last, the launch excerpt must still be traceable to a game log on disk; otherwise the
 * bundle is refused, because names in that launch's log could go unlearned.
 */
#include "session/DiagnosticIdentities.h"

#include "model/ByteCountFormat.h"
#include "model/OrvaneError.h"
#include "platform/FileOperations.h"
#include "platform/PathText.h"
#include "redaction/IdentityLearner.h"
#include "technic/LaunchWatch.h"
#include "technic/OptionsFile.h"
#include "technic/ServerListFile.h"
#include "technic/TechnicFileReading.h"

#include <QRegularExpression>

#include <cerrno>
#include <system_error>
#include <vector>

namespace orvane {

namespace {

// The file as the user finds it: the home folder written "~".
QString shownPath(const std::filesystem::path& path, const std::filesystem::path& home)
{
    // With home /home/u, "/home/u/a/log" becomes "~/a/log"; the added slash keeps "/home/u2/x"
    // whole, and a home of "/" is never shortened.
    const QString text = pathText(path);
    const QString homeText = pathText(standardised(home));
    if (!homeText.isEmpty() && homeText != QLatin1String("/") && text.startsWith(homeText + QLatin1Char('/')))
        return QLatin1Char('~') + text.mid(homeText.size());
    return text;
}

OrvaneError refusal(const QString& reason)
{
    return OrvaneError::io(QStringLiteral("Orvane did not write the diagnostic bundle: ") + reason);
}

OrvaneError unvouched(const QString& shown, const QString& why)
{
    return refusal(shown + why + QStringLiteral(", so Orvane cannot tell whom it names. Move it aside or fix it, "
                                                "then write diagnostics again."));
}

// The whole file, or nothing when it is not there; any other failure refuses the bundle.
std::optional<QByteArray> readWhole(FileOperations& files, const std::filesystem::path& path,
                                    std::uint64_t limit, const std::filesystem::path& home)
{
    try {
        return files.readRegularFile(path, limit);
    } catch (const std::system_error& error) {
        // ENOENT or ENOTDIR means absent, EFBIG means over the limit, and EINVAL, EISDIR or ELOOP
        // mean not a regular file; every other code refuses as unreadable.
        const int code = error.code().value();
        if (code == ENOENT || code == ENOTDIR)
            return std::nullopt;
        const QString shown = shownPath(path, home);
        if (code == EFBIG)
            throw unvouched(shown, QStringLiteral(" is larger than ") + fileByteCountText(std::int64_t(limit)));
        if (code == EINVAL || code == EISDIR || code == ELOOP)
            throw unvouched(shown, QStringLiteral(" is not a regular file"));
        throw refusal(QStringLiteral("it could not read ") + shown
                      + QStringLiteral(", so it cannot tell whom that file names. Make the file readable or move it "
                                       "aside, then write diagnostics again."));
    }
}

void addUserAndMachine(const DiagnosticIdentitySources& sources, RedactionIdentities& identities)
{
    // Each of these variables that is present adds a login, as does the last component of the home
    // path.
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const auto found = sources.environment.find(QLatin1String(variable));
        if (found != sources.environment.end())
            identities.addLogin(found->second);
    }
    if (const auto name = exactPathText(standardised(sources.home).filename()))
        identities.addLogin(*name);

    // The given host name, plus HOSTNAME when set, are each added whole and cut at the first dot.
    QStringList hosts{sources.hostName};
    const auto hostVariable = sources.environment.find(QStringLiteral("HOSTNAME"));
    if (hostVariable != sources.environment.end())
        hosts << hostVariable->second;
    for (const QString& host : hosts) {
        identities.addMachine(host);
        // "alice-laptop.lan" is also written "alice-laptop".
        identities.addMachine(host.section(QLatin1Char('.'), 0, 0));
    }
}

void addInstanceServers(const std::filesystem::path& instanceRoot, FileOperations& files,
                        const std::filesystem::path& home, RedactionIdentities& identities)
{
    const std::filesystem::path options = instanceRoot / "options.txt";
    // options.txt must be strict UTF-8 or the bundle is refused; only its lastServer value is
    // learned.
    if (const auto bytes = readWhole(files, options, technicFileByteLimit, home)) {
        const auto text = strictUtf8(*bytes);
        if (!text)
            throw unvouched(shownPath(options, home), QStringLiteral(" is not UTF-8 text"));
        if (const auto lastServer = OptionsFile(*text).value(QStringLiteral("lastServer")))
            identities.addHost(*lastServer);
    }
    const std::filesystem::path servers = instanceRoot / "servers.dat";
    // A servers.dat that does not parse refuses the bundle rather than being skipped.
    if (const auto bytes = readWhole(files, servers, ServerListFile::byteLimit, home)) {
        const auto addresses = ServerListFile::addresses(*bytes);
        if (!addresses)
            throw unvouched(shownPath(servers, home), QStringLiteral(" is not a server list the game wrote"));
        for (const QString& address : *addresses)
            identities.addHost(address);
    }
}

void addAccounts(const std::filesystem::path& dataRoot, FileOperations& files, const std::filesystem::path& home,
                 RedactionIdentities& identities)
{
    const std::filesystem::path users = dataRoot / "users.json";
    // users.json must parse as a JSON object; what learnFromAccounts finds is merged in.
    if (const auto bytes = readWhole(files, users, technicFileByteLimit, home)) {
        const auto object = jsonObjectIfPossible(*bytes);
        if (!object)
            throw unvouched(shownPath(users, home), QStringLiteral(" is not the launcher’s JSON"));
        identities.merge(learnFromAccounts(*object));
    }
}

// The lines of an excerpt the game's log wrote, that redaction left as they were.
QStringList gameLines(const QString& excerpt)
{
    // Matches lines opening with a clock and a second bracket, such as "[9:05:07] [" or
    // "[12:34:56.789] [".
    static const QRegularExpression prefix(QStringLiteral(R"re(^\[\d{1,2}:\d{2}:\d{2}(?:\.\d+)?\] \[)re"));
    QStringList out;
    for (const QString& line : excerpt.split(QLatin1Char('\n'))) {
        if (prefix.match(line).hasMatch())
            out << line;
    }
    return out;
}

// The excerpt of the last launch came from a game log that is still the one on disk: one of its game
// lines stands in it.
void checkExcerptSource(const DiagnosticIdentitySources& sources, const QStringList& logTexts)
{
    const QStringList lines = gameLines(sources.launchExcerpt);
    // An excerpt with no game lines is not checked.
    if (lines.isEmpty())
        return;
    for (const QString& line : lines) {
        // Lines that redaction changed would not appear verbatim in the raw log, so they cannot
        // prove the source.
        if (line.contains(QLatin1String("[REDACTED")) || line.contains(QLatin1String("$HOME")))
            continue;
        for (const QString& log : logTexts) {
            if (log.contains(line))
                return;
        }
    }
    // Reached when no unredacted excerpt line appears in any game log, including when every line
    // was redacted.
    const QString shown = sources.instanceRoot
        ? shownPath(*sources.instanceRoot / LaunchWatch::gameLogPaths.front(), sources.home)
        : QStringLiteral("The game’s log");
    throw refusal(shown + QStringLiteral(" is no longer the log of the last launch, so Orvane cannot tell whom that "
                                         "launch’s log names. Launch the pack again, then write diagnostics."));
}

} // namespace

RedactionIdentities gatherDiagnosticIdentities(const DiagnosticIdentitySources& sources, FileOperations& files)
{
    RedactionIdentities identities;
    addUserAndMachine(sources, identities);
    std::vector<std::filesystem::path> logs;
    if (sources.instanceRoot) {
        addInstanceServers(*sources.instanceRoot, files, sources.home, identities);
        for (const char* relative : LaunchWatch::gameLogPaths)
            logs.push_back(*sources.instanceRoot / relative);
    }
    // Indices below this count are game logs; the launcher log appended after them only teaches
    // identities and is left out of the excerpt check.
    const std::size_t gameLogCount = logs.size();
    if (sources.dataRoot) {
        addAccounts(*sources.dataRoot, files, sources.home, identities);
        if (auto launcherLog = LaunchWatch::latestLauncherLog(*sources.dataRoot))
            logs.push_back(std::move(*launcherLog));
    }
    QStringList gameLogTexts;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // A log that is absent is skipped; one that is too large or unreadable refuses the bundle.
        const auto bytes = readWhole(files, logs[i], identityLogByteLimit, sources.home);
        if (!bytes)
            continue;
        // Decoded leniently, unlike options.txt, so invalid bytes never stop learning from a log.
        const QString text = QString::fromUtf8(*bytes);
        identities.merge(learnIdentities(text));
        if (i < gameLogCount)
            gameLogTexts << text;
    }
    checkExcerptSource(sources, gameLogTexts);
    return identities;
}

} // namespace orvane
