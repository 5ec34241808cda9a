/*
 * Follows one game start from the outside. The constructor treats every log and report present now
 * as already read. Each poll then asks whether Technic runs, hands a fresh process snapshot to the
 * game follower, and reads what the newest launcher log, the two game logs, new crash reports and
 * new fatal-error logs gained. Every chunk read goes to the markers (launcher text also to the
 * Play record) and onto the kept text tails. decide asks the Play record first, the markers second
 * and the game's end last. finish and failedStart build their observation from the same state
 * without reading any file.
 */
#include "technic/LaunchWatch.h"

#include "redaction/DiagnosticRedactor.h"
#include "technic/TechnicFileReading.h"

#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace orvane {

// readGameLogs walks this array in order, so within one poll the text of latest.log is appended to
// the game text before that of fml-client-latest.log.
const std::array<const char*, 2> LaunchWatch::gameLogPaths{"logs/latest.log", "logs/fml-client-latest.log"};

namespace {

// Carries a path with its date, so latestLauncherLog can compare dates without asking the file
// system again.
struct ListedEntry {
    std::filesystem::path path;
    // Modification time in milliseconds since the epoch; the distant past when it cannot be read.
    std::int64_t modifiedMs = std::numeric_limits<std::int64_t>::min();
};

// The folder's entries that `matches` accepts (all without it), in the order the file system
// gives them; empty when it cannot be listed.
std::vector<ListedEntry> listWithDates(const std::filesystem::path& folder,
                                       bool (*matches)(const std::filesystem::path&) = nullptr)
{
    std::vector<ListedEntry> entries;
    // A folder that cannot be listed gives an empty list here, not an error.
    for (auto& path : listFolder(folder).value_or(std::vector<std::filesystem::path>())) {
        if (matches && !matches(path))
            continue;
        ListedEntry entry{std::move(path)};
        struct stat status {};
        // lstat reads a symbolic link's own date, not its target's; when it fails the entry is
        // still kept, with the minimum date.
        if (::lstat(entry.path.c_str(), &status) == 0)
            entry.modifiedMs = std::int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Case-sensitive: "techniclauncher.log" matches, but "TechnicLauncher.log" and
// "techniclauncher.txt" do not.
bool isLauncherLogName(const std::filesystem::path& path)
{
    const std::string name = path.filename().native();
    return name.starts_with("techniclauncher") && path.extension() == ".log";
}

// The log a HotSpot JVM writes into its working folder (the instance) as it dies.
bool isFatalErrorLogName(const std::filesystem::path& path)
{
    const std::string name = path.filename().native();
    // Case-sensitive as well, and only names directly in the folder handed to listWithDates are
    // tested.
    return name.starts_with("hs_err_pid") && path.extension() == ".log";
}

} // namespace

// m_game's initializer uses m_enumerator and m_instanceRoot; it is correct only because both are
// declared, and so initialized, before m_game in the header.
LaunchWatch::LaunchWatch(std::shared_ptr<ProcessInspecting> enumerator,
                         std::optional<std::filesystem::path> instanceRoot,
                         std::optional<std::filesystem::path> dataRoot, QDateTime start,
                         QString hostArchitecture, std::optional<std::int32_t> launcherPid)
    : m_enumerator(std::move(enumerator)),
      m_instanceRoot(std::move(instanceRoot)),
      m_dataRoot(std::move(dataRoot)),
      m_hostArchitecture(std::move(hostArchitecture)),
      m_game(m_enumerator->processSnapshot(), m_instanceRoot, launcherPid)
{
    if (m_instanceRoot) {
        for (const char* relative : gameLogPaths)
            m_gameLogs.emplace_back(WatchedFile{LogTail(*m_instanceRoot / relative), {}}).tail.skipExisting();
        // One instant serves both freshness checks, so crash reports and fatal-error logs are
        // judged against the same start.
        const std::int64_t startMs = start.toMSecsSinceEpoch();
        m_crashReportFreshness =
            ReportFreshness(*m_instanceRoot / "crash-reports", nullptr, startMs, crashReportEdgeBytes);
        m_fatalErrorLogFreshness =
            ReportFreshness(*m_instanceRoot, isFatalErrorLogName, startMs, crashReportEdgeBytes);
    }
    if (m_dataRoot) {
        // Only the launcher logs listed now are registered with their existing text skipped; any
        // that appears later is registered by readLauncherLog without skipping.
        for (const auto& entry : listWithDates(*m_dataRoot / "logs", isLauncherLogName)) {
            LogTail tail(entry.path);
            tail.skipExisting();
            m_launcherLogs.emplace(entry.path, WatchedFile{std::move(tail), {}});
        }
    }
}

bool LaunchWatch::isTechnicRunning(const ProcessInspecting& enumerator)
{
    // The || stops at the first yes. LauncherAdapter::isTechnicRunning asks the same four
    // questions in a different order.
    return enumerator.isTechnicLauncherJavaRunning()
        || enumerator.isProcessRunning(QStringLiteral("TechnicLauncher"))
        || enumerator.isProcessRunning(QStringLiteral("Technic Launcher"))
        || enumerator.isApplicationRunning(QStringLiteral("net.technicpack"));
}

std::optional<std::filesystem::path> LaunchWatch::latestLauncherLog(const std::filesystem::path& dataRoot)
{
    std::optional<ListedEntry> latest;
    for (auto& entry : listWithDates(dataRoot / "logs", isLauncherLogName)) {
        // The strict > keeps the first listed of equal dates, and a readable date always beats an
        // unreadable (minimum) one. With dates 5, 9, 9 the second entry wins.
        if (!latest || entry.modifiedMs > latest->modifiedMs)
            latest = std::move(entry);
    }
    if (!latest)
        return std::nullopt;
    return latest->path;
}

std::optional<LaunchObservation> LaunchWatch::poll()
{
    m_technicRunning = isTechnicRunning(*m_enumerator);
    // The process update comes before any reading, so decide sees the ended flag and the text of
    // the same cycle.
    const auto change = m_game.update(m_enumerator->processSnapshot());
    // Once set, m_javaGone stays true until a later start clears it below.
    if (change.ended)
        m_javaGone = true;
    if (change.started) {
        if (m_javaGone) {
            // The player pressed Play again after the game had ended: a new run.
            m_javaGone = false;
            m_markers.forgetStopping();
        }
        // The architecture is asked once per start; a later start overwrites both values.
        const GameJavaArchitecture architecture = m_enumerator->processArchitecture(m_game.game()->pid);
        m_javaArchitecture = architecture.architecture;
        m_translated = architecture.translated;
        m_javaSeen = true;
    }
    readLauncherLog();
    readGameLogs();
    if (m_instanceRoot) {
        readNewReports(m_crashReportFreshness, m_crashReports);
        // Only fatal-error logs that gave text this poll tell the markers. Crash reports only add
        // game text.
        if (readNewReports(m_fatalErrorLogFreshness, m_fatalErrorLogs))
            m_markers.noteFatalErrorLog();
    }
    return decide();
}

std::optional<LaunchObservation> LaunchWatch::decide()
{
    // The natives must suit the game's Java; until it has been seen, this machine's architecture.
    const QString architecture = m_javaArchitecture && *m_javaArchitecture != QLatin1String("unknown")
                                   ? *m_javaArchitecture
                                   : m_hostArchitecture;
    // A JVM failure recorded by the Play record wins over anything the markers find.
    if (auto failedStart = m_playRecord.decide(launcherText()))
        return observation(failedStart->outcome, failedStart->message, failedStart->excerpt);
    auto decided = m_markers.decide(gameText(), launcherText(), m_translated.value_or(false), architecture);
    if (decided && decided->awaitsCrashReport) {
        // A game that is gone has written whatever crash report it was going to write.
        m_awaiting = decided;
        // m_awaiting is replaced every poll, so it holds the latest decision. With
        // crashReportWaitPolls 5, the count reaches 1 to 5 on the first five deciding polls and
        // nothing is returned; on the sixth (6 > 5) the decision is returned. A game already gone
        // returns at once. The count is never reset.
        if (!m_javaGone && ++m_pollsAwaiting <= crashReportWaitPolls)
            return std::nullopt;
    }
    if (decided)
        return observation(decided->outcome, decided->message, decided->excerpt);
    // Gone before Forge loaded, with its last lines to show why: the game could not start.
    if (m_javaGone && !m_markers.stoppedNormally() && !(gameText().isEmpty() && launcherText().isEmpty()))
        return observation(LaunchOutcome::crashDetected, LaunchMessages::gameEndedBeforeForge,
                           gameText() + launcherText());
    return std::nullopt;
}

LaunchObservation LaunchWatch::finish()
{
    m_technicRunning = isTechnicRunning(*m_enumerator);
    // A failure still held for its crash report at the deadline is reported as it was last
    // decided.
    if (m_awaiting)
        return observation(m_awaiting->outcome, m_awaiting->message, m_awaiting->excerpt);
    // The launcher's "Running …" line says it started the game's Java, whether a poll saw it or not:
    // Play was pressed, and "Press Play there" would be untrue.
    const bool javaStarted = m_javaSeen || m_playRecord.playPressed();
    // Precedence: a Java seen or a Play pressed gives javaStarted, even when Technic has closed.
    // Otherwise Technic running gives openedTechnicWaitingForPlayer, else timedOut.
    const LaunchOutcome outcome = javaStarted        ? LaunchOutcome::javaStarted
                                : m_technicRunning ? LaunchOutcome::openedTechnicWaitingForPlayer
                                                   : LaunchOutcome::timedOut;
    return observation(outcome, javaStarted ? LaunchMessages::javaStarted : LaunchMessages::technicOpen,
                       gameText() + launcherText());
}

LaunchObservation LaunchWatch::failedStart(const QString& message, const QString& errorOutput)
{
    m_technicRunning = isTechnicRunning(*m_enumerator);
    // The outcome is always crashDetected; the error output is redacted by observation like every
    // other excerpt.
    return observation(LaunchOutcome::crashDetected, message, errorOutput);
}

LaunchObservation LaunchWatch::observation(LaunchOutcome outcome, const QString& message,
                                           const QString& excerpt) const
{
    // Every excerpt passes through DiagnosticRedactor here, so callers hand over raw text. The
    // values must stay in the order of LaunchObservation's fields.
    return LaunchObservation{
        true,
        m_technicRunning,
        m_javaSeen,
        m_javaArchitecture,
        m_translated,
        DiagnosticRedactor::redact(excerpt),
        outcome,
        message,
    };
}

std::uint64_t LaunchWatch::bytesRead() const
{
    std::uint64_t total = 0;
    for (const WatchedFile& file : m_gameLogs)
        total += file.tail.bytesRead();
    // This includes files registered during the watch, as well as older launcher logs that are no
    // longer read.
    for (const WatchedFiles* files : {&m_launcherLogs, &m_crashReports, &m_fatalErrorLogs}) {
        for (const auto& [path, file] : *files)
            total += file.tail.bytesRead();
    }
    return total;
}

void LaunchWatch::readLauncherLog()
{
    if (!m_dataRoot)
        return;
    // Only the newest launcher log is read each poll; once a newer one appears, the older one is
    // left where it stopped.
    const auto latest = latestLauncherLog(*m_dataRoot);
    if (!latest)
        return;
    auto found = m_launcherLogs.find(*latest);
    if (found == m_launcherLogs.end()) // new since the start: all of it
        found = m_launcherLogs.emplace(*latest, WatchedFile{LogTail(*latest), {}}).first;
    read(found->second, Stream::launcher);
}

void LaunchWatch::readGameLogs()
{
    for (WatchedFile& file : m_gameLogs)
        read(file, Stream::game);
}

bool LaunchWatch::readNewReports(ReportFreshness& freshness, WatchedFiles& reports)
{
    bool gained = false;
    for (const auto& path : freshness.entries()) {
        auto found = reports.find(path);
        if (found == reports.end()) {
            // Files not yet new are checked again next poll. Once registered, a report is read
            // every poll whatever isNew later says.
            if (!freshness.isNew(path))
                continue;
            found = reports.emplace(path, WatchedFile{LogTail(path, crashReportEdgeBytes), {}}).first;
        }
        // read comes first so that it runs even after an earlier report gave text; `gained ||
        // read(...)` would skip it.
        gained = read(found->second, Stream::game) || gained;
    }
    return gained;
}

bool LaunchWatch::read(WatchedFile& file, Stream stream)
{
    bool gained = false;
    file.tail.readNew([&](QStringView text, bool continues) {
        // Text from the start of a file must not join the unfinished line kept from before.
        if (!continues)
            file.carry.clear();
        if (stream == Stream::game) {
            m_markers.scanGameText(text, file.carry);
            m_gameText.append(text);
        } else {
            m_markers.scanLauncherText(text, file.carry);
            // Only launcher text reaches the Play record, and it gets the same `continues` flag.
            m_playRecord.scan(text, continues);
            m_launcherText.append(text);
        }
        gained = true;
    });
    return gained;
}

} // namespace orvane
