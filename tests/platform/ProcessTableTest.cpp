/*
 * Tests LinuxProcessTable against a fake process folder that ProcFixture builds under a TempDir,
 * and ProcessTable::system() against the running system. The cases cover the process list, names
 * taken from the executable, executable paths, command lines and the parent, start time and ended
 * state parsed from each stat line. A table is built on the root folder, and its lookups read the
 * fixture when called: a process removed after the table was made gives no answers. Missing,
 * unreadable or vanished processes give nothing instead of throwing.
 */
#include "platform/LinuxProcessTable.h"
#include "support/ProcFixture.h"
#include "support/TempDir.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using orvane::test::ProcFixture;
using orvane::test::TempDir;
using orvane::test::writeFile;

namespace {

// Its name, longer than 15 characters, is cut short in the kernel's command name, and its path
// contains spaces.
const std::filesystem::path kLauncher = "/Applications/Technic Launcher.app/Contents/MacOS/Technic Launcher";
const std::filesystem::path kJava = "/usr/lib/jvm/zulu8/bin/java";

} // namespace

TEST(ProcessTable, NamesComeFromTheExecutableBeforeTheShortCommandName)
{
    TempDir dir;
    ProcFixture proc(dir.path());
    proc.addProcess(1, "/sbin/init", {"/sbin/init"});
    proc.addProcess(300, kLauncher, {kLauncher.native()});
    proc.addProcess(412, kJava, {"java", "-jar", "TechnicLauncher.jar"});
    // A process with only a command name and no readable executable, as for a kernel thread.
    proc.addUnreadableProcess(20, "kworker/0:1");
    // The executable link ends in " (deleted)", as it does after the file was replaced while the
    // process ran.
    proc.addProcess(90, "/usr/lib/jvm/old/bin/java (deleted)", {"java"});
    proc.addVanishedProcess(777);
    std::filesystem::create_directories(dir / "proc" / "self");
    std::filesystem::create_directories(dir / "proc" / "sys");
    // "self", "sys" and "12x" are not all digits, so none of them may be listed.
    writeFile(dir / "proc" / "12x", "not a process");

    LinuxProcessTable table(dir.path());
    // IDs are listed in ascending order, and unreadable and vanished processes are included.
    EXPECT_EQ(table.processIDs(), (std::vector<std::int32_t> {1, 20, 90, 300, 412, 777}));

    // The kernel keeps "Technic Launche"; the executable keeps the whole name.
    EXPECT_EQ(test::readFile(proc.folder(300) / "comm"), QByteArray("Technic Launche\n"));
    EXPECT_EQ(table.name(300), QString("Technic Launcher"));
    EXPECT_EQ(table.executablePath(300), kLauncher);
    EXPECT_EQ(table.name(412), QString("java"));
    EXPECT_EQ(table.name(20), QString("kworker/0:1"));
    EXPECT_EQ(table.executablePath(20), std::nullopt);
    // A Java upgraded under a running game is still "java".
    EXPECT_EQ(table.name(90), QString("java"));
    // The " (deleted)" suffix is removed from the path, and the name comes from what remains.
    EXPECT_EQ(table.executablePath(90), std::filesystem::path("/usr/lib/jvm/old/bin/java"));

    // A process gone between listing and lookup has no answers, and nothing is thrown.
    EXPECT_EQ(table.name(777), std::nullopt);
    EXPECT_EQ(table.executablePath(777), std::nullopt);
    EXPECT_EQ(table.commandLine(777), std::nullopt);
    proc.removeProcess(412);
    EXPECT_EQ(table.name(412), std::nullopt);
    EXPECT_EQ(table.commandLine(412), std::nullopt);
    // An ID that was never in the table gives no name.
    EXPECT_EQ(table.name(99999), std::nullopt);
}

// Arguments are joined with single spaces and not quoted, so "Tekkit 2" reads as two words in the
// result.
TEST(ProcessTable, CommandLinesJoinArgumentsAndNeverHang)
{
    TempDir dir;
    ProcFixture proc(dir.path());
    proc.addProcess(412, kJava,
                    {"java", "-Xmx4G", "-Djava.library.path=/x/natives", "-cp", "/a/forge-1.12.2.jar:/b/lwjgl.jar",
                     "net.minecraft.launchwrapper.Launch", "--tweakClass",
                     "net.minecraftforge.fml.common.launcher.FMLTweaker", "--title", "Tekkit 2"});
    proc.addUnreadableProcess(2, "kthreadd");
    proc.addProcess(500, kJava, {"java"});
    // sizeof - 1 drops only the literal's own terminator, so the embedded separators, including
    // the last, are written.
    const char invalid[] = "java\0-Dbad=\xff\xfe\0net.technicpack.x\0";
    writeFile(proc.folder(500) / "cmdline", QByteArray(invalid, sizeof invalid - 1));
    proc.addProcess(600, kJava, {"java"});
    std::filesystem::remove(proc.folder(600) / "cmdline");
    // A FIFO in place of cmdline would block a plain read; the lookup must give nothing instead of
    // hanging.
    ASSERT_EQ(::mkfifo((proc.folder(600) / "cmdline").c_str(), 0600), 0);

    LinuxProcessTable table(dir.path());
    EXPECT_EQ(table.commandLine(412),
              QString("java -Xmx4G -Djava.library.path=/x/natives -cp /a/forge-1.12.2.jar:/b/lwjgl.jar "
                      "net.minecraft.launchwrapper.Launch --tweakClass "
                      "net.minecraftforge.fml.common.launcher.FMLTweaker --title Tekkit 2"));
    // A readable but empty command line gives an empty string, not "no answer".
    EXPECT_EQ(table.commandLine(2), QString(""));
    // Bytes that are not UTF-8 are replaced; the rest of the line still counts.
    const auto replaced = table.commandLine(500);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->startsWith("java -Dbad="));
    EXPECT_TRUE(replaced->endsWith(" net.technicpack.x"));
    EXPECT_TRUE(replaced->contains(QChar::ReplacementCharacter));
    EXPECT_EQ(table.commandLine(600), std::nullopt);
}

TEST(ProcessTable, ListsEveryProcessWithoutACap)
{
    TempDir dir;
    ProcFixture proc(dir.path());
    for (std::int32_t pid = 1; pid <= 2100; ++pid)
        proc.addVanishedProcess(pid);
    LinuxProcessTable table(dir.path());
    const auto pids = table.processIDs();
    // All 2100 IDs come back, from first to last, with none dropped.
    ASSERT_EQ(pids.size(), 2100u);
    EXPECT_EQ(pids.front(), 1);
    EXPECT_EQ(pids.back(), 2100);
}

TEST(ProcessTable, SeesThisProcessInTheRealTable)
{
    auto table = ProcessTable::system();
    const std::int32_t self = ::getpid();
    const auto pids = table->processIDs();
    EXPECT_NE(std::find(pids.begin(), pids.end(), self), pids.end());
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(table->executablePath(self), executable);
    EXPECT_EQ(table->name(self), QString::fromStdString(executable.filename().native()));
    const auto commandLine = table->commandLine(self);
    ASSERT_TRUE(commandLine);
    EXPECT_FALSE(commandLine->isEmpty());
    // The NUL bytes separating the real command line's arguments must not reach the text.
    EXPECT_FALSE(table->commandLine(self)->contains(QChar(0)));
}

TEST(ProcessTable, StatusGivesParentStartTimeAndEndFromTheStatLine)
{
    // "<pid> (<comm>) <state> <ppid> …" with the start time as field 22.
    const auto statLine = [](const std::string& pidAndComm, const std::string& state, int parent,
                             std::uint64_t start) {
        // Builds a stat line where parent and state follow the parenthesised command name, and the
        // start time lands as field 22.
        return pidAndComm + " " + state + " " + std::to_string(parent)
             + " 412 412 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 30 0 " + std::to_string(start)
             + " 1234567 890 18446744073709551615\n";
    };
    // A present status is parent, start time and an ended flag; an absent one means the line could
    // not be parsed or the file is missing.
    struct Case {
        const char* name;
        std::optional<std::string> stat; // absent: no stat file
        std::optional<ProcessStatus> status;
    } cases[] = {
        {"a running Java", statLine("412 (java)", "S", 300, 8812345), ProcessStatus{300, 8812345, false}},
        {"a command name with blanks and parentheses", statLine("300 (Technic (Launch) r)", "R", 1, 77),
         ProcessStatus{1, 77, false}},
        {"a zombie", statLine("413 (java)", "Z", 300, 8812399), ProcessStatus{300, 8812399, true}},
        {"a dead process", statLine("414 (java)", "X", 300, 8812400), ProcessStatus{300, 8812400, true}},
        {"a line cut short", std::string("415 (java) S 300 412"), std::nullopt},
        {"no parentheses", std::string("416 java S 300 412 412 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 30 0 9 1"),
         std::nullopt},
        {"a start time that is no number",
         std::string("418 (java) S 300 412 412 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 30 0 soon 1"), std::nullopt},
        {"no stat file", std::nullopt, std::nullopt},
    };
    TempDir dir;
    ProcFixture proc(dir.path());
    LinuxProcessTable table(dir.path());
    std::int32_t pid = 500;
    // Each case gets a new ID starting at 501 in the same fixture, so a case's stat file cannot
    // affect another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proc.addProcess(++pid, kJava, {"java"});
        if (c.stat)
            writeFile(proc.folder(pid) / "stat", QByteArray::fromStdString(*c.stat));
        else
            std::filesystem::remove(proc.folder(pid) / "stat");
        EXPECT_EQ(table.status(pid), c.status);
    }

    // The real table: this process's parent, and a start time that stays the same between looks.
    auto real = ProcessTable::system();
    const auto self = real->status(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->parentID, ::getppid());
    EXPECT_FALSE(self->ended);
    // A second read gives an equal status, so the start time does not drift between looks.
    EXPECT_EQ(real->status(::getpid()), self);
}
