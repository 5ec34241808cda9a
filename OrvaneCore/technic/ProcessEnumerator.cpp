/*
 * Answers process questions from a ProcessTable, asking the table again on each call and dropping
 * pid 0. A process counts as Java only when its name is "java", ignoring case. Marker substrings
 * in its command line, also ignoring case, tell the launcher's Java from the game's. architecture
 * combines the executable's slices with the host architecture to tell whether an Intel Java runs
 * translated. processSnapshot gives the records that LaunchWatch's follower compares from poll to
 * poll.
 */
#include "technic/ProcessEnumerator.h"

#include "platform/ApplicationBundle.h"
#include "platform/ExecutableArchitecture.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

const QString kArm64 = QStringLiteral("arm64");
const QString kX86_64 = QStringLiteral("x86_64");
const QString kUniversal = QStringLiteral("universal");
const QString kUnknown = QStringLiteral("unknown");

const std::array<QLatin1String, 2> kTechnicLauncherMarkers = {
    QLatin1String("techniclauncher"), QLatin1String("net.technicpack")};
const std::array<QLatin1String, 5> kGameMarkers = {
    QLatin1String("net.minecraft"), QLatin1String("minecraftforge"), QLatin1String("fmltweaker"),
    QLatin1String("tekkit"), QLatin1String("forge-1.12")};

// The markers are lower case and the text is lowered once. So "-Dnet.MineCraft" matches
// "net.minecraft".
template <std::size_t N>
bool containsAny(const QString& text, const std::array<QLatin1String, N>& markers)
{
    const QString lowered = text.toLower();
    return std::any_of(markers.begin(), markers.end(), [&](QLatin1String marker) { return lowered.contains(marker); });
}

} // namespace

ProcessEnumerator::ProcessEnumerator(std::shared_ptr<ProcessTable> table, std::shared_ptr<FileOperations> files,
                                     QString hostArchitecture)
    : m_table(std::move(table))
    , m_files(std::move(files))
    , m_hostArchitecture(std::move(hostArchitecture))
{
}

std::vector<std::int32_t> ProcessEnumerator::processIDs() const
{
    std::vector<std::int32_t> pids = m_table->processIDs();
    // Pid 0 is removed here, so no query ever considers it.
    std::erase(pids, 0);
    return pids;
}

QStringList ProcessEnumerator::processNames() const
{
    QStringList names;
    for (const std::int32_t pid : processIDs()) {
        // Processes whose name cannot be read are left out rather than listed as empty.
        if (const auto name = m_table->name(pid))
            names << *name;
    }
    return names;
}

std::optional<QString> ProcessEnumerator::bundleIdentifier(std::int32_t pid) const
{
    const auto executable = m_table->executablePath(pid);
    if (!executable)
        return std::nullopt;
    // The identifier comes from the executable's path; without a path there is none.
    return orvane::bundleIdentifier(*executable, *m_files);
}

QStringList ProcessEnumerator::bundleIdentifiers() const
{
    QStringList identifiers;
    for (const std::int32_t pid : processIDs()) {
        if (const auto identifier = bundleIdentifier(pid))
            identifiers << *identifier;
    }
    return identifiers;
}

std::optional<QString> ProcessEnumerator::arguments(std::int32_t pid) const
{
    return m_table->commandLine(pid);
}

QString ProcessEnumerator::argumentsOrEmpty(std::int32_t pid) const
{
    return arguments(pid).value_or(QString());
}

bool ProcessEnumerator::isJava(std::int32_t pid) const
{
    const auto name = m_table->name(pid);
    // An exact name, not a substring: "java" matches, "javaw" does not.
    return name && name->compare(QLatin1String("java"), Qt::CaseInsensitive) == 0;
}

bool ProcessEnumerator::hasTechnicLauncherMarker(const QString& text)
{
    return containsAny(text, kTechnicLauncherMarkers);
}

bool ProcessEnumerator::hasGameMarker(const QString& text)
{
    return containsAny(text, kGameMarkers);
}

std::vector<std::int32_t> ProcessEnumerator::gameJavaProcessIDs() const
{
    std::vector<std::int32_t> pids;
    for (const std::int32_t pid : processIDs()) {
        // Uses the same test as isGameJavaRunning, but collects every match.
        if (isJava(pid) && hasGameMarker(argumentsOrEmpty(pid)))
            pids.push_back(pid);
    }
    return pids;
}

std::optional<std::int32_t> ProcessEnumerator::gameJavaProcessID() const
{
    // One pass over the table: the first game Java, else the first Java of any kind.
    std::optional<std::int32_t> firstJava;
    // With pid 10 a Java holding launcher arguments and pid 20 a Java with "tekkit" in its command
    // line, the result is 20. With only 10 running, it is 10.
    for (const std::int32_t pid : processIDs()) {
        if (!isJava(pid))
            continue;
        if (hasGameMarker(argumentsOrEmpty(pid)))
            return pid;
        if (!firstJava)
            firstJava = pid;
    }
    return firstJava;
}

GameJavaArchitecture ProcessEnumerator::architecture(std::int32_t pid) const
{
    const auto executable = m_table->executablePath(pid);
    if (!executable)
        return {kUnknown, false};
    auto found = executableArchitecture(*executable);
    if (found == kUniversal) {
        // A universal binary runs its arm64 slice wherever it has one; one with only an Intel slice
        // is an Intel Java.
        const auto slices = executableSliceArchitectures(*executable);
        const auto has = [&slices](const QString& name) {
            return std::find(slices.begin(), slices.end(), name) != slices.end();
        };
        // A universal binary with neither slice falls through to nullopt, which is reported as
        // unknown below.
        found = has(kArm64) ? std::optional(kArm64) : has(kX86_64) ? std::optional(kX86_64) : std::nullopt;
    }
    if (found == kArm64)
        return {kArm64, false};
    // An Intel Java is translated only where the host itself is not Intel.
    if (found == kX86_64)
        return {kX86_64, m_hostArchitecture == kArm64};
    return {kUnknown, false};
}

bool ProcessEnumerator::isProcessRunning(const QString& nameContaining) const
{
    // An empty text names no process.
    if (nameContaining.isEmpty())
        return false;
    // Matches a substring ignoring case, so "TechnicLauncher" also matches any longer name
    // containing it.
    for (const std::int32_t pid : processIDs()) {
        const auto name = m_table->name(pid);
        if (name && name->contains(nameContaining, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ProcessEnumerator::isApplicationRunning(const QString& bundleIdentifierPrefix) const
{
    // Both sides are lowered, so the prefix test ignores case.
    const QString prefix = bundleIdentifierPrefix.toLower();
    for (const std::int32_t pid : processIDs()) {
        const auto identifier = bundleIdentifier(pid);
        if (identifier && identifier->toLower().startsWith(prefix))
            return true;
    }
    return false;
}

bool ProcessEnumerator::isGameJavaRunning() const
{
    for (const std::int32_t pid : processIDs()) {
        if (isJava(pid) && hasGameMarker(argumentsOrEmpty(pid)))
            return true;
    }
    return false;
}

bool ProcessEnumerator::isTechnicLauncherJavaRunning() const
{
    for (const std::int32_t pid : processIDs()) {
        if (isJava(pid) && hasTechnicLauncherMarker(argumentsOrEmpty(pid)))
            return true;
    }
    return false;
}

std::optional<GameJavaArchitecture> ProcessEnumerator::gameJavaArchitecture() const
{
    // When no game Java runs, this is the first Java of any kind, so its architecture may not be
    // the game's.
    const auto pid = gameJavaProcessID();
    if (!pid)
        return std::nullopt;
    return architecture(*pid);
}

std::vector<ProcessRecord> ProcessEnumerator::processSnapshot() const
{
    std::vector<ProcessRecord> records;
    for (const std::int32_t pid : processIDs()) {
        // Both status and name are required; a process missing either is left out of the snapshot.
        const auto status = m_table->status(pid);
        const auto name = m_table->name(pid);
        // A zombie runs no more, however long its parent leaves it unreaped.
        if (!status || status->ended || !name)
            continue;
        ProcessRecord record{pid, status->parentID, status->startTime, *name, QString()};
        if (name->compare(QLatin1String("java"), Qt::CaseInsensitive) == 0)
            record.commandLine = argumentsOrEmpty(pid);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace orvane
