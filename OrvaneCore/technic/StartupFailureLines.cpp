/*
 * Finds the lines after which the game cannot start, in any log text, and turns them into
 * sentences for the user. scan runs one prebuilt Boyer-Moore matcher per marker and sets that
 * marker's kind bit in the caller's Found set. It skips kinds already set, then checks the
 * two-part download line on its own. Found is only ever added to, so a caller can scan a log piece
 * by piece into one set, searching seamLength characters of the earlier piece again. first then
 * picks the winning kind by enum order, and message, isJvmStartKind and awaitsCrashReport describe
 * that kind.
 */
#include "technic/StartupFailureLines.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <vector>

namespace orvane {

namespace LaunchMessages {
// The apostrophes and curly quotes are written as escapes, which QStringLiteral stores as the
// typographic characters.
const QString jvmHeapTooLarge = QStringLiteral(
    "Java refused Technic\u2019s memory setting as too large, as a 32-bit Java does; use a 64-bit Java 8 for the "
    "game or a lower memory setting, then press Play in Technic again.");
const QString jvmHeapSizeUnreadable = QStringLiteral(
    "The game\u2019s Java arguments hold a memory size Java does not understand, so the game never started; "
    "write it as Java does (such as -Xmx8g or -Xmx8192m) in Technic\u2019s Java settings, then press Play in "
    "Technic again.");
const QString jvmCannotReserveMemory = QStringLiteral(
    "Java could not reserve the memory Technic asked for, so the game never started; close other programs or "
    "lower the memory setting in Technic, then press Play in Technic again.");
const QString jvmOptionRefused = QStringLiteral(
    "The game\u2019s Java refused a Java option of Tekkit 2, as Java newer than 8 does; set Technic to run the "
    "game on Java 8 (Use Mojang Java on), then press Play in Technic again.");
const QString jvmDidNotStart = QStringLiteral(
    "Java could not start the game; close other programs or lower the memory setting in Technic, make sure the "
    "game runs on Java 8, then press Play in Technic again.");
const QString wrongJava = QStringLiteral(
    "Tekkit 2 needs Java 8, but the game was started on another Java version; set Technic to run the game on "
    "Java 8 (Use Mojang Java on), then press Play in Technic again.");
const QString outOfMemory = QStringLiteral(
    "The game ran out of Java memory while starting; Apply Balanced again or raise the memory setting in "
    "Technic, close other programs, then press Play in Technic again.");
const QString missingMods = QStringLiteral(
    "Forge stopped because a mod needs another mod that is missing; put the missing mod back or reinstall "
    "Tekkit 2 in Technic, then press Play in Technic again.");
const QString duplicateMods = QStringLiteral(
    "Forge stopped because a mod is installed twice; remove the extra copy from the instance\u2019s mods folder, "
    "then press Play in Technic again.");
const QString wrongMinecraftVersion = QStringLiteral(
    "Forge stopped because a mod is made for another Minecraft version; remove it from the instance\u2019s mods "
    "folder, then press Play in Technic again.");
const QString modLoadingFailed = QStringLiteral(
    "Forge stopped because a mod failed while loading; remove or update the mod the log names, or use Restore, "
    "then press Play in Technic again.");
const QString packDownloadFailed = QStringLiteral(
    "Technic could not download the modpack; check the internet connection, then press Play in Technic again.");
const QString gameEndedBeforeForge = QStringLiteral(
    "The game stopped before Forge finished loading; close other programs or lower the memory setting in "
    "Technic, press Play in Technic again, and send a redacted diagnostic if it stops again.");
const QString jvmStartFailed = QStringLiteral(
    "The game\u2019s Java stopped before the game started; press Play in Technic again, and if it stops again, "
    "reinstall Tekkit 2 in Technic and send a redacted diagnostic.");
// Two placeholders: %1 comes before the Java text, and %2 is the Java text, shown inside curly
// quotes.
const QString jvmSaid = QStringLiteral("%1 Java said: \u201c%2\u201d");
} // namespace LaunchMessages

namespace StartupFailureLines {

namespace {

// Pairs one searched substring with the kind it reports; several markers share a kind, as the two
// heap-size markers do.
struct Marker {
    Kind kind;
    QLatin1String text;
};

// Each a substring of the line, exactly as the writer spells it.
constexpr std::array markers{
    Marker{Kind::heapTooLarge, QLatin1String("The specified size exceeds the maximum representable size")},
    Marker{Kind::heapSizeUnreadable, QLatin1String("Invalid maximum heap size")},
    Marker{Kind::heapSizeUnreadable, QLatin1String("Invalid initial heap size")},
    Marker{Kind::cannotReserveMemory, QLatin1String("Could not reserve enough space for")},
    Marker{Kind::optionRefused, QLatin1String("Unrecognized VM option")},
    Marker{Kind::wrongJava, QLatin1String("UnsupportedClassVersionError")},
    // LaunchWrapper on Java 9 and later: the application class loader is no URLClassLoader there.
    Marker{Kind::wrongJava, QLatin1String("ClassLoaders$AppClassLoader cannot be cast to")},
    Marker{Kind::didNotStart, QLatin1String("Error occurred during initialization of VM")},
    Marker{Kind::didNotStart, QLatin1String("Could not create the Java Virtual Machine")},
    Marker{Kind::outOfMemory, QLatin1String("java.lang.OutOfMemoryError")},
    Marker{Kind::missingMods, QLatin1String("MissingModsException")},
    Marker{Kind::duplicateMods, QLatin1String("Found a duplicate mod")},
    Marker{Kind::duplicateMods, QLatin1String("DuplicateModsFoundException")},
    Marker{Kind::wrongMinecraftVersion, QLatin1String("WrongMinecraftVersionException")},
    Marker{Kind::wrongMinecraftVersion, QLatin1String("does not wish to run in Minecraft version")},
    // The launcher's pack download, from the mirror that serves it.
    Marker{Kind::packDownloadFailed, QLatin1String("UnknownHostException: mirror.technicpack.net")},
    Marker{Kind::modLoadingFailed, QLatin1String("Fatal errors were detected during the transition from")},
};

// The launcher's line for a download that failed: "Download of <what> Failed!".
constexpr QLatin1String downloadOf("Download of ");
// The closing half counts only after an opening "Download of " and before the next newline, so a
// "Failed!" elsewhere in the text is ignored.
constexpr QLatin1String failed(" Failed!");

// Boyer-Moore matchers, one per marker: the markers are long, so a search skips most of a piece.
const std::vector<QStringMatcher>& matchers()
{
    // Built once, on first use, in the same order as markers, so matcher i belongs to marker i;
    // C++ initialises a function-local static only once, even with several threads.
    static const std::vector<QStringMatcher> all = [] {
        std::vector<QStringMatcher> made;
        for (const Marker& marker : markers)
            made.emplace_back(QString(marker.text));
        return made;
    }();
    return all;
}

// For each opening it looks at most lineLength characters past the opening and accepts only when "
// Failed!" starts there before any newline. For example, "Download of pack Failed!" matches, but
// "Download of pack\n Failed!" does not.
bool holdsFailedDownload(QStringView text)
{
    // Resuming one character after each hit visits every later opening; the loop ends when indexOf
    // returns -1.
    for (qsizetype at = text.indexOf(downloadOf); at >= 0; at = text.indexOf(downloadOf, at + 1)) {
        // mid stops at the end of text, so an opening near the end gives a shorter window instead
        // of reading past it.
        const QStringView rest = text.mid(at + downloadOf.size(), lineLength);
        const qsizetype end = rest.indexOf(QLatin1Char('\n'));
        const qsizetype found = rest.indexOf(failed);
        // A negative end means the window holds no newline, so any match counts.
        if (found >= 0 && (end < 0 || found < end))
            return true;
    }
    return false;
}

} // namespace

// Kinds already marked are not searched again, so scanning many pieces into one Found costs less
// as kinds are seen. The download check is also skipped once packDownloadFailed is set, whether by
// its marker or by an earlier piece.
void scan(QStringView text, Found& found)
{
    const auto& matcher = matchers();
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const auto kind = std::size_t(markers[i].kind);
        if (!found.test(kind) && matcher[i].indexIn(text) >= 0)
            found.set(kind);
    }
    if (!found.test(std::size_t(Kind::packDownloadFailed)) && holdsFailedDownload(text))
        found.set(std::size_t(Kind::packDownloadFailed));
}

// A line split at a seam keeps at least one character in the new piece, so at most its length
// minus one lies before the seam. Every marker here is far shorter than lineLength, so the result
// is 1023.
qsizetype seamLength()
{
    qsizetype longest = lineLength;
    for (const Marker& marker : markers)
        longest = std::max(longest, marker.text.size());
    return longest - 1;
}

// Returns the lowest set bit, which is the kind declared first. For example, with outOfMemory and
// missingMods both set, outOfMemory wins.
std::optional<Kind> first(const Found& found)
{
    for (int kind = 0; kind < kindCount; ++kind) {
        if (found.test(std::size_t(kind)))
            return Kind(kind);
    }
    return std::nullopt;
}

const QString& message(Kind kind)
{
    switch (kind) {
    case Kind::heapTooLarge: return LaunchMessages::jvmHeapTooLarge;
    case Kind::heapSizeUnreadable: return LaunchMessages::jvmHeapSizeUnreadable;
    case Kind::cannotReserveMemory: return LaunchMessages::jvmCannotReserveMemory;
    case Kind::optionRefused: return LaunchMessages::jvmOptionRefused;
    case Kind::wrongJava: return LaunchMessages::wrongJava;
    case Kind::didNotStart: return LaunchMessages::jvmDidNotStart;
    case Kind::outOfMemory: return LaunchMessages::outOfMemory;
    case Kind::missingMods: return LaunchMessages::missingMods;
    case Kind::duplicateMods: return LaunchMessages::duplicateMods;
    case Kind::wrongMinecraftVersion: return LaunchMessages::wrongMinecraftVersion;
    case Kind::packDownloadFailed: return LaunchMessages::packDownloadFailed;
    case Kind::modLoadingFailed: return LaunchMessages::modLoadingFailed;
    }
    // Reached only for a Kind value that the switch does not name.
    return LaunchMessages::jvmDidNotStart;
}

// True for the six kinds declared first, heapTooLarge through didNotStart; outOfMemory, the Forge
// kinds and the download kind fall to default.
bool isJvmStartKind(Kind kind)
{
    switch (kind) {
    case Kind::heapTooLarge:
    case Kind::heapSizeUnreadable:
    case Kind::cannotReserveMemory:
    case Kind::optionRefused:
    case Kind::wrongJava:
    case Kind::didNotStart: return true;
    default: return false;
    }
}

// Only modLoadingFailed waits; every other kind can be decided on its line at once.
bool awaitsCrashReport(Kind kind)
{
    return kind == Kind::modLoadingFailed;
}

} // namespace StartupFailureLines

} // namespace orvane
