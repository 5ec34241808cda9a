/*
 * Decides, from one snapshot of the process table, which Java processes belong to one instance's
 * game. The constructor stores the instance folder as given and, if different, as links resolve
 * it. isGame drops non-Java processes and servers, then trusts an explicit --gameDir when there is
 * one. Otherwise it accepts a command line that names the instance folder, or one with a game
 * marker whose parent chain reaches a launcher. games applies this test, or a looser one when no
 * instance is known, to every row of the table.
 */
#include "technic/GameJavaClassifier.h"

#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <map>

namespace orvane {

namespace {

// A parent chain longer than this is no real one (a table read while it changed).
constexpr int maximumAncestors = 64;

// Every marker is lowercase because containsAny lowers the text before searching; a marker with
// capitals would never match.
constexpr std::array<QLatin1String, 2> technicLauncherMarkers = {QLatin1String("techniclauncher"),
                                                                  QLatin1String("net.technicpack")};
constexpr std::array<QLatin1String, 5> gameMarkers = {
    QLatin1String("net.minecraft"), QLatin1String("minecraftforge"), QLatin1String("fmltweaker"),
    QLatin1String("tekkit"), QLatin1String("forge-1.12")};
constexpr std::array<QLatin1String, 5> serverMarkers = {
    QLatin1String("nogui"), QLatin1String("serverlaunchwrapper"), QLatin1String("minecraft_server"),
    QLatin1String("fmlservertweaker"), QLatin1String("net.minecraft.server")};

// The trailing blank is part of the option, so "--gameDirs" does not match, and the folder text
// starts right after the blank.
constexpr QLatin1String gameDirOption("--gameDir ");

template <std::size_t N>
bool containsAny(const QString& text, const std::array<QLatin1String, N>& markers)
{
    const QString lowered = text.toLower();
    return std::any_of(markers.begin(), markers.end(), [&](QLatin1String marker) { return lowered.contains(marker); });
}

// The name must equal "java" apart from case, so "javaw" or "java.exe" do not count.
bool isJava(const ProcessRecord& process)
{
    return process.name.compare(QLatin1String("java"), Qt::CaseInsensitive) == 0;
}

QString withoutTrailingSlash(QString folder)
{
    // At least one character is kept so that "/" survives; "/a/b//" becomes "/a/b".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// What may follow a folder named in a command line: the end, a separator of arguments, class path
// entries or options, or a path within it.
bool endsName(const QString& text, qsizetype at)
{
    // A position equal to the text's length means the folder ran to the very end of the command
    // line.
    if (at >= text.size())
        return true;
    const QChar next = text.at(at);
    return next == QLatin1Char(' ') || next == QLatin1Char('/') || next == QLatin1Char(':')
        || next == QLatin1Char(';') || next == QLatin1Char('"') || next == QLatin1Char('\'');
}

} // namespace

GameJavaClassifier::GameJavaClassifier(std::optional<std::filesystem::path> instanceRoot,
                                       std::optional<std::int32_t> launcherPid)
    : m_launcherPid(launcherPid)
{
    if (!instanceRoot)
        return;
    // lexically_normal removes "." and ".." by text alone, without touching the disk; this first
    // entry is always the spelling that was given.
    m_instance.push_back(withoutTrailingSlash(pathText(instanceRoot->lexically_normal())));
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(*instanceRoot, error);
    // When resolution fails, only the given spelling is kept. The resolved one is added only when
    // it differs, so m_instance holds one or two entries.
    if (!error) {
        const QString text = withoutTrailingSlash(pathText(resolved));
        if (text != m_instance.front())
            m_instance.push_back(text);
    }
}

bool GameJavaClassifier::isInstance(const QString& folder) const
{
    // An exact text match avoids touching the filesystem. Otherwise the folder is resolved the
    // same way the constructor resolved the instance, so a linked or relative spelling still
    // matches.
    if (std::find(m_instance.begin(), m_instance.end(), folder) != m_instance.end())
        return true;
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(pathFromText(folder), error);
    return !error
        && std::find(m_instance.begin(), m_instance.end(), withoutTrailingSlash(pathText(resolved))) != m_instance.end();
}

bool GameJavaClassifier::hasTechnicLauncherMarker(const QString& text)
{
    return containsAny(text, technicLauncherMarkers);
}

bool GameJavaClassifier::hasGameMarker(const QString& text)
{
    return containsAny(text, gameMarkers);
}

bool GameJavaClassifier::isServer(const QString& commandLine)
{
    return containsAny(commandLine, serverMarkers);
}

std::optional<QString> GameJavaClassifier::gameFolder(const QString& commandLine)
{
    const qsizetype at = commandLine.indexOf(gameDirOption);
    if (at < 0)
        return std::nullopt;
    // The command line joins its arguments with blanks: the folder runs to the next option.
    const qsizetype from = at + gameDirOption.size();
    const qsizetype nextOption = commandLine.indexOf(QLatin1String(" --"), from);
    // For "java --gameDir /g/inst --width 800", from points past the blank, nextOption finds "
    // --width", and the folder is "/g/inst". With no later option, the rest of the line is taken.
    const QString folder = commandLine.mid(from, nextOption < 0 ? -1 : nextOption - from).trimmed();
    if (folder.isEmpty())
        return std::nullopt;
    return withoutTrailingSlash(folder);
}

bool GameJavaClassifier::isLauncher(const ProcessRecord& process) const
{
    if (m_launcherPid && process.pid == *m_launcherPid)
        return true;
    // The name is checked case-insensitively for both spellings, with or without the blank.
    if (process.name.contains(QLatin1String("TechnicLauncher"), Qt::CaseInsensitive)
        || process.name.contains(QLatin1String("Technic Launcher"), Qt::CaseInsensitive))
        return true;
    return isJava(process) && hasTechnicLauncherMarker(process.commandLine);
}

bool GameJavaClassifier::descendsFromLauncher(const ProcessRecord& process,
                                              const std::vector<ProcessRecord>& now) const
{
    // For a pid listed twice, emplace keeps the first record.
    std::map<std::int32_t, const ProcessRecord*> byPid;
    for (const ProcessRecord& record : now)
        byPid.emplace(record.pid, &record);
    std::int32_t parent = process.parentID;
    // The walk ends at a parent id of zero or below, at a parent missing from the table, or after
    // the hop cap, which stops a cycle in a table read while it changed.
    for (int hop = 0; hop < maximumAncestors && parent > 0; ++hop) {
        const auto found = byPid.find(parent);
        if (found == byPid.end())
            return false;
        if (isLauncher(*found->second))
            return true;
        parent = found->second->parentID;
    }
    return false;
}

bool GameJavaClassifier::namesInstance(const QString& commandLine) const
{
    for (const QString& instance : m_instance) {
        // Every occurrence is tried, because an earlier one may only be the start of a longer
        // name. For example, "/g/inst" inside "/g/inst2" fails endsName, while a later "/g/inst/"
        // passes.
        for (qsizetype at = commandLine.indexOf(instance); at >= 0; at = commandLine.indexOf(instance, at + 1)) {
            if (endsName(commandLine, at + instance.size()))
                return true;
        }
    }
    return false;
}

bool GameJavaClassifier::isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const
{
    // A server is rejected even when it names this instance's folder.
    if (!isJava(process) || isServer(process.commandLine))
        return false;
    // A game names its folder: only this instance's counts.
    if (const auto folder = gameFolder(process.commandLine))
        return isInstance(*folder);
    // Without --gameDir, the launcher's own Java is excluded before the looser tests below, which
    // its command line might otherwise pass.
    if (hasTechnicLauncherMarker(process.commandLine))
        return false;
    if (namesInstance(process.commandLine))
        return true;
    // A game marker alone would match other instances' games too, so it counts only together with
    // a launcher ancestor.
    return hasGameMarker(process.commandLine) && descendsFromLauncher(process, now);
}

bool GameJavaClassifier::mayBeAnInstancesGame(const ProcessRecord& process) const
{
    if (!isJava(process) || isServer(process.commandLine) || isLauncher(process))
        return false;
    // Any --gameDir counts here, whatever folder it names.
    return gameFolder(process.commandLine) || hasGameMarker(process.commandLine);
}

std::vector<ProcessRecord> GameJavaClassifier::games(const std::vector<ProcessRecord>& now) const
{
    std::vector<ProcessRecord> found;
    for (const ProcessRecord& process : now) {
        // With no instance to tell ours from another's, any game Java may be the one whose files are
        // about to change: those asking refuse to change files or to offer Play, and a needless
        // refusal is the cheaper mistake than writing under a running game.
        if (m_instance.empty() ? mayBeAnInstancesGame(process) : isGame(process, now))
            found.push_back(process);
    }
    return found;
}

} // namespace orvane
