/*
 * Checks that LauncherPlayRecord, fed a launcher log in pieces, notices Play being pressed and
 * decides a failed start only from a JVM line that follows Play and comes before the game's own
 * logging. scan is called once per poll; its second argument tells whether a piece continues the
 * log already read. decide then gets the whole text read so far and returns either nothing or a
 * crashDetected decision. That decision's message is jvmSaid filled with advice chosen by the kind
 * of failure and with the JVM's own sentence. Each table case lists its pieces and the message
 * expected, or none.
 */
#include "technic/LauncherPlayRecord.h"

#include "technic/StartupFailureLines.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The launcher's prefix on each line of `lines`.
QString logged(const QString& lines)
{
    // Lines split on newlines; empty lines are dropped, and every kept line ends with a newline.
    // Example: "a\nb\n" gives two prefixed lines.
    QString out;
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QStringLiteral("[B#910] 2026-12-09 10:03:41 ") + line + QLatin1Char('\n');
    return out;
}

// The launcher's line for starting Java; the cases treat it as Play having been pressed.
const QString play = QStringLiteral("Running /home/jo/.technic/runtimes/jre8/bin/java -Xmx8gb -cp "
                                    "/home/jo/.technic/modpacks/tekkit-2/bin/modpack.jar "
                                    "net.minecraft.launchwrapper.Launch\n");
// A JVM start failure that decides when it follows play.
const QString mainClass =
    QStringLiteral("Error: Could not find or load main class net.minecraft.launchwrapper.Launch\n");
// A line written by the game itself, after which error lines no longer decide anything.
const QString gameLine = QStringLiteral("[10:03:44] [main/INFO] [LaunchWrapper]: Loading tweak class name "
                                        "net.minecraftforge.fml.common.launcher.FMLTweaker\n");

} // namespace

TEST(LauncherPlayRecord, AJvmLineAfterPlayAndBeforeTheGameLogsDecidesWithTheJvmsOwnSentence)
{
    using namespace LaunchMessages;
    // Builds the expected message from the advice chosen for the case and the sentence quoted from
    // the log.
    const auto said = [](const QString& advice, const char* sentence) {
        return std::optional(jvmSaid.arg(advice, QString::fromUtf8(sentence)));
    };
    struct Case {
        const char* name;
        std::vector<QString> pieces; // as the polls read them
        std::optional<QString> message; // absent: nothing decided
        // Only the case without a play line expects false.
        bool playPressed = true;
    } cases[] = {
        {"the game's classes cannot be found", {logged(play + mainClass)},
         said(jvmStartFailed, "Error: Could not find or load main class net.minecraft.launchwrapper.Launch")},
        {"an option refused", {logged(play + "Unrecognized VM option 'UseConcMarkSweepGC'\nError: Could not create "
                                              "the Java Virtual Machine.\nError: A fatal exception has occurred. "
                                              "Program will exit.\n")},
         said(jvmOptionRefused, "Unrecognized VM option 'UseConcMarkSweepGC'")},
        {"the heap cannot be reserved", {logged(play + "Error occurred during initialization of VM\nCould not "
                                                       "reserve enough space for 4194304KB object heap\n")},
         said(jvmCannotReserveMemory, "Could not reserve enough space for 4194304KB object heap")},
        {"a 32-bit Java cannot represent the heap",
         {logged(play + "Invalid maximum heap size: -Xmx4096m\nThe specified size exceeds the maximum representable "
                        "size.\nError: Could not create the Java Virtual Machine.\n")},
         said(jvmHeapTooLarge, "Invalid maximum heap size: -Xmx4096m")},
        {"a 64-bit Java cannot read the heap size",
         {logged(play + "Invalid maximum heap size: -Xmx8gb\nError: Could not create the Java Virtual Machine.\n")},
         said(jvmHeapSizeUnreadable, "Invalid maximum heap size: -Xmx8gb")},
        {"classes for a newer Java",
         {logged(play + "Exception in thread \"main\" java.lang.UnsupportedClassVersionError: "
                        "net/minecraft/launchwrapper/Launch : Unsupported major.minor version 52.0\n")},
         said(wrongJava, "Exception in thread \"main\" java.lang.UnsupportedClassVersionError: "
                         "net/minecraft/launchwrapper/Launch : Unsupported major.minor version 52.0")},
        {"a jar it cannot read, its home folder redacted",
         {logged(play + "Error: Unable to access jarfile /home/jo/.technic/cache/launchwrapper-1.12.jar\n")},
         said(jvmStartFailed, "Error: Unable to access jarfile $HOME/.technic/cache/launchwrapper-1.12.jar")},
        {"lines relayed without the launcher's prefix", {logged(play) + mainClass},
         said(jvmStartFailed, "Error: Could not find or load main class net.minecraft.launchwrapper.Launch")},
        {"lines split between polls",
         {logged(play).left(40), logged(play).mid(40) + mainClass.left(20), mainClass.mid(20)},
         said(jvmStartFailed, "Error: Could not find or load main class net.minecraft.launchwrapper.Launch")},
        {"Play pressed again after a game that ran",
         {logged(play + gameLine + "Error: a mod's complaint\n"), logged(play + mainClass)},
         said(jvmStartFailed, "Error: Could not find or load main class net.minecraft.launchwrapper.Launch")},
        // What decides nothing.
        {"no Play pressed during the watch", {logged(mainClass)}, std::nullopt, false},
        {"an error once the game logs", {logged(play + gameLine + "Error: a mod's complaint\n")}, std::nullopt},
        {"an error once the game logs log4j events",
         {logged(play + "<log4j:Event logger=\"LaunchWrapper\" level=\"INFO\" thread=\"main\">\nError: x\n")},
         std::nullopt},
        {"a JVM warning", {logged(play + "OpenJDK 64-Bit Server VM warning: ignoring option MaxPermSize=256m\n")},
         std::nullopt},
        {"a line not yet ended", {logged(play) + mainClass.chopped(1)}, std::nullopt},
    };
    // Each case gets a fresh record, so nothing carries over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherPlayRecord record;
        QString text;
        for (const QString& piece : c.pieces) {
            // Every piece is passed with true, meaning it continues the same log, so a line cut at
            // the 40- and 20-character splits has to be rejoined across scans.
            record.scan(piece, true);
            // decide is given the full accumulated text, and the decision's excerpt must equal it.
            text += piece;
        }
        EXPECT_EQ(record.playPressed(), c.playPressed);
        const auto decided = record.decide(text);
        // Compares only the message, so a missing decision and a missing expectation count as
        // equal.
        EXPECT_EQ(decided ? std::optional(decided->message) : std::nullopt, c.message);
        if (decided) {
            // Every decided case is a crash from the JVM itself, so no crash report is awaited.
            EXPECT_EQ(decided->outcome, LaunchOutcome::crashDetected);
            EXPECT_EQ(decided->excerpt, text);
            EXPECT_FALSE(decided->awaitsCrashReport);
        }
    }

    // A new log begins: the unfinished line of the last one is no line of it.
    LauncherPlayRecord record;
    record.scan(logged(play) + QStringLiteral("Error: Could not find"), true);
    // This piece is passed with false, so it is not joined to the unfinished "Error: Could not
    // find" and no sentence forms to decide on.
    record.scan(QStringLiteral(" or load main class x\n"), false);
    // Even with empty text, nothing decides after the log restarts.
    EXPECT_FALSE(record.decide(QString()));
}
