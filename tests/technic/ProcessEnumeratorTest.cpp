/*
 * Exercises ProcessEnumerator against a fake /proc tree that ProcFixture writes and
 * LinuxProcessTable reads, with executables whose first bytes are Mach-O, fat or ELF headers.
 * Machine keeps one temporary directory: sys holds the process table and fs holds the files those
 * processes name, so an enumerator built over it reads real paths through
 * FileOperations::system(). Several tests add or remove processes after the enumerator exists and
 * expect the next query to see the change. The checks cover name matching, telling Java, launcher
 * and game apart, choosing the game's Java and its architecture, bundle identifiers, table size
 * and snapshots.
 */
#include "technic/ProcessEnumerator.h"

#include "platform/LinuxProcessTable.h"
#include "support/ExecutableSamples.h"
#include "support/ProcFixture.h"
#include "support/TempDir.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace orvane;
using namespace orvane::test;

namespace orvane {

// Sits in GameJavaArchitecture's namespace so gtest finds it by argument-dependent lookup and
// prints failures as, for example, (x86_64, translated).
void PrintTo(const GameJavaArchitecture& value, std::ostream* out)
{
    *out << "(" << value.architecture.toStdString() << ", " << (value.translated ? "translated" : "native") << ")";
}

} // namespace orvane

namespace {

// Builds the smallest Info.plist these tests need, with CFBundleIdentifier as its only key; the
// identifier is pasted in as-is, so callers pass plain dotted names.
QByteArray infoPlist(const char* identifier)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleIdentifier</key>\n\t<string>")
        + identifier + "</string>\n</dict>\n</plist>\n";
}

// A fake machine: a /proc tree under root()/sys and the executables it names under root()/fs.
class Machine {
public:
    // m_dir is declared before m_proc, so the temporary directory exists before the fixture is
    // built inside it; swapping the two fields would break that order.
    Machine() : m_proc(m_dir / "sys") {}

    std::filesystem::path file(const std::string& relative) const { return m_dir / "fs" / relative; }

    // A Java executable with the given header at fs/<relative>.
    std::filesystem::path java(const std::string& relative, const QByteArray& header) const
    {
        // The header alone decides the architecture the enumerator later reads from this file; the
        // path is returned for addProcess.
        writeFile(file(relative), header);
        return file(relative);
    }

    // An application bundle fs/<name>.app whose executable runs as `pid`.
    void application(std::int32_t pid, const std::string& name, const char* identifier)
    {
        // Lays out name.app/Contents/Info.plist and name.app/Contents/MacOS/name, an x86_64
        // Mach-O, and registers that executable as both the process's path and its only argument.
        const auto app = file(name + ".app");
        writeFile(app / "Contents" / "Info.plist", infoPlist(identifier));
        writeFile(app / "Contents" / "MacOS" / name, machOHeader(cpuTypeX86_64));
        m_proc.addProcess(pid, app / "Contents" / "MacOS" / name, {(app / "Contents" / "MacOS" / name).native()});
    }

    ProcFixture& proc() { return m_proc; }

    // Each call gives a new enumerator over the same sys tree; host is the machine's own
    // architecture, against which a Java is judged translated or native.
    ProcessEnumerator enumerator(const QString& host = QStringLiteral("arm64")) const
    {
        return ProcessEnumerator(std::make_shared<LinuxProcessTable>(m_dir / "sys"), FileOperations::system(), host);
    }

private:
    TempDir m_dir;
    ProcFixture m_proc;
};

// hasTechnicLauncherMarker accepts a command line holding this path, while a file named
// Technic-Launcher.jar is refused.
const std::string kJar = "/Users/someone/Applications/TechnicLauncher.jar";

} // namespace

TEST(ProcessEnumerator, NamesAreMatchedCaseInsensitivelyAndInFull)
{
    Machine machine;
    machine.proc().addProcess(1, "/sbin/init", {"/sbin/init"});
    // The kernel's command name would be cut to "Technic Launche".
    machine.proc().addProcess(300, machine.file("Technic Launcher"), {"Technic Launcher"});
    // An unreadable process still yields its name and a vanished one only its ID, so four IDs come
    // back but three names, in ascending ID order although 300 was added before 20.
    machine.proc().addUnreadableProcess(20, "kworker/0:1");
    machine.proc().addVanishedProcess(777);
    const auto processes = machine.enumerator();

    EXPECT_EQ(processes.processIDs(), (std::vector<std::int32_t> {1, 20, 300, 777}));
    EXPECT_EQ(processes.processNames(), (QStringList {"init", "kworker/0:1", "Technic Launcher"}));
    EXPECT_TRUE(processes.isProcessRunning(QStringLiteral("Technic Launcher")));
    EXPECT_TRUE(processes.isProcessRunning(QStringLiteral("technic launcher")));
    // Matching ignores case; TechnicLauncher without its space is a different name and fails
    // below.
    EXPECT_TRUE(processes.isProcessRunning(QStringLiteral("KWORKER")));
    EXPECT_FALSE(processes.isProcessRunning(QStringLiteral("TechnicLauncher")));
    EXPECT_FALSE(processes.isProcessRunning(QString()));

    // Every question looks afresh.
    machine.proc().removeProcess(300);
    // The same enumerator now answers false, so it reads the table again for each question instead
    // of keeping a list from construction.
    EXPECT_FALSE(processes.isProcessRunning(QStringLiteral("Technic Launcher")));
}

TEST(ProcessEnumerator, JavaIsJavaInAnyCaseButNotJavaw)
{
    Machine machine;
    const auto java = machine.java("jdk/bin/java", machOHeader(cpuTypeArm64));
    const auto capitalJava = machine.java("jdk/bin/Java", machOHeader(cpuTypeArm64));
    const auto javaw = machine.java("jdk/bin/javaw", machOHeader(cpuTypeArm64));
    // javaw is no Java here, even with the launcher jar and a Tekkit marker on its command line.
    machine.proc().addProcess(410, javaw, {"javaw", "-jar", kJar, "-Dfml.tekkit=1"});
    // The shell's command string mentions java, the jar and net.minecraft, yet the process is not
    // a Java, so neither launcher nor game is found.
    machine.proc().addProcess(420, "/bin/sh", {"/bin/sh", "-c", "java -jar " + kJar + " net.minecraft"});
    auto processes = machine.enumerator();
    EXPECT_FALSE(processes.isTechnicLauncherJavaRunning());
    EXPECT_FALSE(processes.isGameJavaRunning());
    EXPECT_EQ(processes.gameJavaArchitecture(), std::nullopt);

    // Added after the enumerator was built; Java in capitals counts, and the launchwrapper class
    // marks it as the game.
    machine.proc().addProcess(430, capitalJava, {"Java", "-cp", "x.jar", "net.minecraft.launchwrapper.Launch"});
    EXPECT_TRUE(processes.isGameJavaRunning());
    EXPECT_EQ(processes.gameJavaProcessIDs(), std::vector<std::int32_t> {430});

    machine.proc().addProcess(440, java, {"java", "-jar", kJar});
    EXPECT_TRUE(processes.isTechnicLauncherJavaRunning());
}

TEST(ProcessEnumerator, LauncherAndGameMarkers)
{
    EXPECT_TRUE(ProcessEnumerator::hasTechnicLauncherMarker(QString::fromStdString("java -jar " + kJar)));
    EXPECT_TRUE(ProcessEnumerator::hasTechnicLauncherMarker(QStringLiteral("java -Dnet.technicpack.launcher=1 Main")));
    EXPECT_FALSE(ProcessEnumerator::hasTechnicLauncherMarker(QStringLiteral("java -jar Technic-Launcher.jar")));

    // Markers are found anywhere in the text and, as TeKKiT-2 shows, in any case, including inside
    // a Forge library path.
    for (const char* text : {"net.minecraft.client.main.Main", "MinecraftForge", "FMLTweaker", "TeKKiT-2",
                             "/libraries/forge-1.12.2-14.23.5.2860.jar"})
        EXPECT_TRUE(ProcessEnumerator::hasGameMarker(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(ProcessEnumerator::hasGameMarker(QString::fromStdString("java -jar " + kJar)));
    EXPECT_FALSE(ProcessEnumerator::hasGameMarker(QString()));
}

TEST(ProcessEnumerator, GameJavaIsFoundInTableOrderAndFallsBackToAnyJava)
{
    Machine machine;
    const auto launcherJava = machine.java("zulu8/bin/java", machOHeader(cpuTypeArm64));
    const auto gameJava = machine.java("jre-legacy/bin/java", machOHeader(cpuTypeX86_64));
    machine.proc().addProcess(500, launcherJava, {"java", "-jar", kJar});
    auto processes = machine.enumerator();

    // Only the launcher's Java: no game, yet its architecture stands in for the game's.
    EXPECT_FALSE(processes.isGameJavaRunning());
    // With no game Java the ID falls back to the only Java, the launcher's 500, and its arm64
    // executable on an arm64 host is native.
    EXPECT_EQ(processes.gameJavaProcessID(), 500);
    EXPECT_EQ(processes.gameJavaArchitecture(), (GameJavaArchitecture {"arm64", false}));

    // 620 is added before 610, yet the IDs come back as 610 then 620 and the first, 610, is
    // chosen; its x86_64 Java on an arm64 host is translated.
    machine.proc().addProcess(620, gameJava, {"java", "-Dminecraft.applet=1", "--modpack", "TEKKIT-2"});
    machine.proc().addProcess(610, gameJava, {"java", "net.minecraft.launchwrapper.Launch"});
    EXPECT_EQ(processes.gameJavaProcessIDs(), (std::vector<std::int32_t> {610, 620}));
    EXPECT_EQ(processes.gameJavaProcessID(), 610);
    EXPECT_EQ(processes.gameJavaArchitecture(), (GameJavaArchitecture {"x86_64", true}));

    // A Java with no readable command line is a Java, never the game.
    machine.proc().removeProcess(500);
    machine.proc().removeProcess(610);
    machine.proc().removeProcess(620);
    // With no executable path the architecture cannot be read, but the process still counts as a
    // Java for the fallback ID.
    machine.proc().addUnreadableProcess(700, "java");
    EXPECT_FALSE(processes.isGameJavaRunning());
    EXPECT_EQ(processes.gameJavaProcessID(), 700);
    EXPECT_EQ(processes.gameJavaArchitecture(), (GameJavaArchitecture {"unknown", false}));
}

TEST(ProcessEnumerator, TranslatedMeansIntelJavaOnAnArm64Host)
{
    Machine machine;
    const std::vector<std::string> game = {"java", "net.minecraft.launchwrapper.Launch"};
    // Replaces process 800 and rewrites game/bin/java with the given header before building a
    // fresh enumerator for the given host, so each check stands alone.
    const auto architectureOf = [&](const QByteArray& header, const QString& host) {
        machine.proc().removeProcess(800);
        machine.proc().addProcess(800, machine.java("game/bin/java", header), game);
        return machine.enumerator(host).gameJavaArchitecture();
    };
    const QString arm64 = QStringLiteral("arm64");
    const QString x86_64 = QStringLiteral("x86_64");

    // Translated is true only for an x86_64 Java on an arm64 host; the same Java on an x86_64 host
    // is native, Mach-O or ELF alike.
    EXPECT_EQ(architectureOf(machOHeader(cpuTypeX86_64), arm64), (GameJavaArchitecture {"x86_64", true}));
    EXPECT_EQ(architectureOf(elfHeader(elfMachineX86_64), arm64), (GameJavaArchitecture {"x86_64", true}));
    EXPECT_EQ(architectureOf(machOHeader(cpuTypeX86_64), x86_64), (GameJavaArchitecture {"x86_64", false}));
    EXPECT_EQ(architectureOf(elfHeader(elfMachineX86_64), x86_64), (GameJavaArchitecture {"x86_64", false}));

    // A universal Java runs its arm64 slice, whichever slices come first.
    EXPECT_EQ(architectureOf(fatFile({cpuTypeX86_64, cpuTypeArm64}), arm64), (GameJavaArchitecture {"arm64", false}));
    // One with Intel slices alone is an Intel Java; one with neither slice is not known.
    EXPECT_EQ(architectureOf(fatFile({cpuTypePowerPC, cpuTypeX86_64}), arm64), (GameJavaArchitecture {"x86_64", true}));
    EXPECT_EQ(architectureOf(fatFile({cpuTypePowerPC}), arm64), (GameJavaArchitecture {"unknown", false}));
    EXPECT_EQ(architectureOf(machOHeader(cpuTypeArm64, true), arm64), (GameJavaArchitecture {"arm64", false}));
    EXPECT_EQ(architectureOf(elfHeader(elfMachineAarch64), arm64), (GameJavaArchitecture {"arm64", false}));

    // A RISC-V ELF and a file with no executable header both give unknown, never translated.
    EXPECT_EQ(architectureOf(elfHeader(elfMachineRiscV), arm64), (GameJavaArchitecture {"unknown", false}));
    EXPECT_EQ(architectureOf(QByteArray("#!/bin/sh\n"), arm64), (GameJavaArchitecture {"unknown", false}));
    // An executable removed under the running game cannot be read.
    machine.proc().removeProcess(800);
    // Nothing was written at this path, so the executable cannot be read.
    machine.proc().addProcess(800, machine.file("gone/bin/java"), game);
    EXPECT_EQ(machine.enumerator().gameJavaArchitecture(), (GameJavaArchitecture {"unknown", false}));
}

TEST(ProcessEnumerator, BundleIdentifierPrefixInAnyCase)
{
    Machine machine;
    machine.application(300, "Technic Launcher", "net.technicpack.launcher");
    machine.application(310, "Other", "com.example.Other");
    // Beside an Info.plist but not inside any application.
    writeFile(machine.file("loose/Contents/Info.plist"), infoPlist("net.technicpack.loose"));
    writeFile(machine.file("loose/Contents/MacOS/tool"), QByteArray("x"));
    // The tool sits under Contents/MacOS, but its parent is not a .app directory, so no identifier
    // is listed for it.
    machine.proc().addProcess(320, machine.file("loose/Contents/MacOS/tool"), {"tool"});
    machine.proc().addUnreadableProcess(330, "kthreadd");
    const auto processes = machine.enumerator();

    // Identifiers follow process ID order, 300 then 310; the unreadable kthreadd adds none.
    EXPECT_EQ(processes.bundleIdentifiers(), (QStringList {"net.technicpack.launcher", "com.example.Other"}));
    // A query matches when it begins an identifier, in any case: net.technicpack matches
    // net.technicpack.launcher, while net.technicpack.launcher2, being longer, and technicpack,
    // starting later, do not.
    EXPECT_TRUE(processes.isApplicationRunning(QStringLiteral("net.technicpack")));
    EXPECT_TRUE(processes.isApplicationRunning(QStringLiteral("NET.TechnicPack")));
    EXPECT_TRUE(processes.isApplicationRunning(QStringLiteral("com.example.other")));
    EXPECT_FALSE(processes.isApplicationRunning(QStringLiteral("net.technicpack.launcher2")));
    EXPECT_FALSE(processes.isApplicationRunning(QStringLiteral("technicpack")));
}

TEST(ProcessEnumerator, NoCapOnTheNumberOfProcesses)
{
    // More processes than the 2048 slots of a fixed-size table; the game comes last.
    class CrowdedTable final : public ProcessTable {
    public:
        std::filesystem::path gameJava;
        std::vector<std::int32_t> processIDs() override
        {
            // IDs 1 through 5000, with the only game Java at the very end so a list cut short
            // would miss it.
            std::vector<std::int32_t> pids(5000);
            std::iota(pids.begin(), pids.end(), 1);
            return pids;
        }
        std::optional<QString> name(std::int32_t pid) override
        {
            // Only 5000 is named java and has an executable path and a game command line; every
            // other process is a worker with neither.
            return pid == 5000 ? QStringLiteral("java") : QStringLiteral("worker");
        }
        std::optional<std::filesystem::path> executablePath(std::int32_t pid) override
        {
            return pid == 5000 ? std::optional(gameJava) : std::nullopt;
        }
        std::optional<QString> commandLine(std::int32_t pid) override
        {
            // The others return an empty string, not nullopt, so their command lines read as empty
            // rather than unreadable.
            return pid == 5000 ? QStringLiteral("java net.minecraft.launchwrapper.Launch") : QString();
        }
        // No process has a status; none of the queries checked here needs one.
        std::optional<ProcessStatus> status(std::int32_t) override { return std::nullopt; }
    };
    TempDir dir;
    auto table = std::make_shared<CrowdedTable>();
    table->gameJava = dir / "java";
    writeFile(table->gameJava, machOHeader(cpuTypeArm64));
    const ProcessEnumerator processes(table, FileOperations::system(), QStringLiteral("arm64"));
    EXPECT_EQ(processes.processIDs().size(), 5000u);
    EXPECT_TRUE(processes.isGameJavaRunning());
    EXPECT_EQ(processes.gameJavaProcessIDs(), std::vector<std::int32_t> {5000});
    EXPECT_EQ(processes.gameJavaArchitecture(), (GameJavaArchitecture {"arm64", false}));
}

TEST(ProcessEnumerator, SnapshotListsRunningProcessesWithParentsAndStartTimes)
{
    Machine machine;
    const auto java = machine.java("jre/bin/java", machOHeader(cpuTypeArm64));
    // The trailing arguments are an unset value and the parent ID; init's parent is 0.
    machine.proc().addProcess(1, "/sbin/init", {"/sbin/init"}, std::nullopt, 0);
    // Nothing is written at this path; name and command line still come from the table, and the
    // command line is kept because the name is java.
    machine.proc().addProcess(300, machine.file("launcher/bin/java"), {"java", "-jar", kJar});
    machine.proc().addProcess(310, "/bin/sh", {"sh", "-c", "exec java"}, std::nullopt, 300);
    machine.proc().addProcess(400, java, {"java", "net.minecraft.launchwrapper.Launch"}, std::nullopt, 310);
    machine.proc().addProcess(401, java, {"java", "-version"}, std::nullopt, 300);
    // 401 stays in the table as a zombie and is expected to be missing from the snapshot.
    machine.proc().makeZombie(401);
    machine.proc().addVanishedProcess(402);
    machine.proc().addUnreadableProcess(20, "kworker/0:1"); // no stat line to read

    // Each expected record is pid, parent, start time, name, command line; the start times run
    // 1000 to 1003 in the order the four kept processes were added.
    const auto snapshot = machine.enumerator().processSnapshot();
    // Only Java's command lines are read; a zombie and processes without a status are left out.
    EXPECT_EQ(snapshot, (std::vector<ProcessRecord>{
                            {1, 0, 1000, QStringLiteral("init"), QString()},
                            {300, 1, 1001, QStringLiteral("java"), QString::fromStdString("java -jar " + kJar)},
                            {310, 300, 1002, QStringLiteral("sh"), QString()},
                            {400, 310, 1003, QStringLiteral("java"),
                             QStringLiteral("java net.minecraft.launchwrapper.Launch")},
                        }));
    // Reads one process's executable, here jre/bin/java with an arm64 header, which is native on
    // the default arm64 host.
    EXPECT_EQ(machine.enumerator().processArchitecture(400), (GameJavaArchitecture{"arm64", false}));
}
