/*
 * Follows one game run across repeated looks at the process table. The constructor records what
 * was already running and the instance folder as given and as resolved. Each update first checks
 * whether the followed process, matched by pid and start time, is still listed, and only once it
 * is gone searches for a new game. isGame rejects anything present at construction, non-Java
 * processes and servers, then applies the --gameDir, folder-name and launcher-ancestry tests.
 * Callers feed update successive tables, and game() reflects the latest one.
 */
#include "technic/GameProcessFollower.h"

#include "platform/PathText.h"
#include "technic/ProcessEnumerator.h"

#include <algorithm>
#include <array>
#include <map>

namespace orvane {

namespace {

// A parent chain longer than this is no real one (a table read while it changed).
constexpr int maximumAncestors = 64;

constexpr std::array<QLatin1String, 5> serverMarkers = {
    QLatin1String("nogui"), QLatin1String("serverlaunchwrapper"), QLatin1String("minecraft_server"),
    QLatin1String("fmlservertweaker"), QLatin1String("net.minecraft.server")};

constexpr QLatin1String gameDirOption("--gameDir ");

// The name must equal "java" apart from case, so "javaw" or "java.exe" do not count.
bool isJava(const ProcessRecord& process)
{
    return process.name.compare(QLatin1String("java"), Qt::CaseInsensitive) == 0;
}

// A pid can be reused by a later process. Pairing it with the start time keeps a new process with
// an old pid from passing as the followed game, or as one present when the watch began.
bool sameProcess(const ProcessRecord& a, const ProcessRecord& b)
{
    return a.pid == b.pid && a.startTime == b.startTime;
}

QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// What may follow a folder named in a command line: the end, a separator of arguments, class path
// entries or options, or a path within it.
bool endsName(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return true;
    const QChar next = text.at(at);
    return next == QLatin1Char(' ') || next == QLatin1Char('/') || next == QLatin1Char(':')
        || next == QLatin1Char(';') || next == QLatin1Char('"') || next == QLatin1Char('\'');
}

} // namespace

GameProcessFollower::GameProcessFollower(std::vector<ProcessRecord> present,
                                         std::optional<std::filesystem::path> instanceRoot,
                                         std::optional<std::int32_t> launcherPid)
    : m_present(std::move(present)),
      m_launcherPid(launcherPid)
{
    if (!instanceRoot)
        return;
    // lexically_normal removes "." and ".." by text alone; this first entry is always the spelling
    // that was given.
    m_instance.push_back(withoutTrailingSlash(pathText(instanceRoot->lexically_normal())));
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(*instanceRoot, error);
    // The resolved spelling is added only when resolution succeeds and differs from the given one,
    // so m_instance holds one or two entries.
    if (!error) {
        const QString text = withoutTrailingSlash(pathText(resolved));
        if (text != m_instance.front())
            m_instance.push_back(text);
    }
}

bool GameProcessFollower::isInstance(const QString& folder) const
{
    if (std::find(m_instance.begin(), m_instance.end(), folder) != m_instance.end())
        return true;
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(pathFromText(folder), error);
    // The command line's folder is resolved the same way the constructor resolved the instance, so
    // a linked or relative spelling still matches.
    return !error
        && std::find(m_instance.begin(), m_instance.end(), withoutTrailingSlash(pathText(resolved))) != m_instance.end();
}

bool GameProcessFollower::isServer(const QString& commandLine)
{
    // The markers are lowercase and the text is lowered, so the match ignores case.
    const QString lowered = commandLine.toLower();
    return std::any_of(serverMarkers.begin(), serverMarkers.end(),
                       [&](QLatin1String marker) { return lowered.contains(marker); });
}

std::optional<QString> GameProcessFollower::gameFolder(const QString& commandLine)
{
    const qsizetype at = commandLine.indexOf(gameDirOption);
    if (at < 0)
        return std::nullopt;
    // The command line joins its arguments with blanks: the folder runs to the next option.
    const qsizetype from = at + gameDirOption.size();
    const qsizetype nextOption = commandLine.indexOf(QLatin1String(" --"), from);
    // For "java --gameDir /g/inst --width 800", the folder is "/g/inst"; with no later option, the
    // rest of the line is taken.
    const QString folder = commandLine.mid(from, nextOption < 0 ? -1 : nextOption - from).trimmed();
    if (folder.isEmpty())
        return std::nullopt;
    return withoutTrailingSlash(folder);
}

bool GameProcessFollower::wasPresent(const ProcessRecord& process) const
{
    // This is a linear scan of the processes recorded at the start, repeated for each process that
    // each update examines.
    return std::any_of(m_present.begin(), m_present.end(),
                       [&](const ProcessRecord& old) { return sameProcess(old, process); });
}

bool GameProcessFollower::isLauncher(const ProcessRecord& process) const
{
    if (m_launcherPid && process.pid == *m_launcherPid)
        return true;
    if (process.name.contains(QLatin1String("TechnicLauncher"), Qt::CaseInsensitive)
        || process.name.contains(QLatin1String("Technic Launcher"), Qt::CaseInsensitive))
        return true;
    // A process counts as a Java launcher only by its command line, since its name is "java".
    return isJava(process) && ProcessEnumerator::hasTechnicLauncherMarker(process.commandLine);
}

bool GameProcessFollower::descendsFromLauncher(const ProcessRecord& process,
                                               const std::vector<ProcessRecord>& now) const
{
    std::map<std::int32_t, const ProcessRecord*> byPid;
    for (const ProcessRecord& record : now)
        byPid.emplace(record.pid, &record);
    std::int32_t parent = process.parentID;
    // The walk ends at a parent id of zero or below, at a parent missing from the table, or after
    // the hop cap, which stops a cycle.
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

bool GameProcessFollower::namesInstance(const QString& commandLine) const
{
    for (const QString& instance : m_instance) {
        for (qsizetype at = commandLine.indexOf(instance); at >= 0; at = commandLine.indexOf(instance, at + 1)) {
            // Every occurrence is tried, because an earlier one may only be the start of a longer
            // folder name that endsName rejects.
            if (endsName(commandLine, at + instance.size()))
                return true;
        }
    }
    return false;
}

bool GameProcessFollower::isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const
{
    // A game already running when the watch began is never followed, even if it names this
    // instance.
    if (!isJava(process) || wasPresent(process) || isServer(process.commandLine))
        return false;
    // A game names its folder: only this instance's counts.
    if (const auto folder = gameFolder(process.commandLine))
        return isInstance(*folder);
    // Without --gameDir, the launcher's own Java is excluded before the looser tests below.
    if (ProcessEnumerator::hasTechnicLauncherMarker(process.commandLine))
        return false;
    if (namesInstance(process.commandLine))
        return true;
    // A marker alone would match other instances' games too, so it counts only together with a
    // launcher ancestor.
    return ProcessEnumerator::hasGameMarker(process.commandLine) && descendsFromLauncher(process, now);
}

GameProcessFollower::Change GameProcessFollower::update(const std::vector<ProcessRecord>& now)
{
    Change change;
    // While the followed game is still listed, no other is looked for. The search below runs only
    // when nothing is followed or the followed game just vanished, which is how one look can
    // report both ended and started.
    if (m_game) {
        const bool running = std::any_of(now.begin(), now.end(),
                                         [&](const ProcessRecord& process) { return sameProcess(process, *m_game); });
        if (running)
            return change;
        m_game.reset();
        change.ended = true;
    }
    // The earliest of the new games, should one look show two.
    const ProcessRecord* first = nullptr;
    // The earliest start time makes the choice independent of table order: if new games start at
    // 10 and 12, the one at 10 is followed.
    for (const ProcessRecord& process : now) {
        if (!isGame(process, now))
            continue;
        if (!first || process.startTime < first->startTime)
            first = &process;
    }
    if (first) {
        // The record is stored by value, so it stays available after the table it came from is
        // gone.
        m_game = *first;
        change.started = true;
    }
    return change;
}

} // namespace orvane
