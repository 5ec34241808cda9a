/*
 * Writes a fake proc tree of plain files and links under a root folder, one folder per pid, for
 * code that reads process details from disk. addProcess lays down the exe link, comm, cmdline and
 * a stat line, and records the parent and a rising start time in m_status. writeStat rebuilds the
 * stat line from that record and from comm as read back, so makeZombie changes only the state
 * letter. Only processes added through addProcess have that record, so makeZombie on any other pid
 * throws from map::at.
 */
#include "support/ProcFixture.h"

#include "support/TempDir.h"

namespace orvane::test {

namespace {

// Example: an executable named TechnicLauncher.jar keeps the command name TechnicLauncher, exactly
// its first 15 bytes.
constexpr std::size_t kKernelCommandNameBytes = 15;

// Copies the bytes as they are, with the size given, so no encoding is applied and a NUL inside
// the text is kept.
QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

ProcFixture::ProcFixture(std::filesystem::path root)
    : m_root(std::move(root))
{
    std::filesystem::create_directories(m_root / "proc");
}

std::filesystem::path ProcFixture::folder(std::int32_t pid) const
{
    return m_root / "proc" / std::to_string(pid);
}

void ProcFixture::writeStat(std::int32_t pid, char state)
{
    const auto dir = folder(pid);
    // The name is read back from comm and trimmed of its newline, so a name given through
    // addProcess's comm argument also appears in stat.
    const std::string name = readFile(dir / "comm").trimmed().toStdString();
    const auto [parent, start] = m_status.at(pid);
    // Fields 3 to 22 of proc/<pid>/stat: the state, the parent, … the start time.
    writeFile(dir / "stat", bytesOf(std::to_string(pid) + " (" + name + ") " + state + " " + std::to_string(parent)
                                    + " " + std::to_string(pid) + " " + std::to_string(pid)
                                    + " 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 1 0 " + std::to_string(start)
                                    + " 1234567 890\n"));
}

void ProcFixture::makeZombie(std::int32_t pid)
{
    const auto dir = folder(pid);
    // A zombie keeps its folder and stat line, but loses its exe link and has an empty command
    // line.
    std::filesystem::remove(dir / "exe");
    writeFile(dir / "cmdline", QByteArray());
    writeStat(pid, 'Z');
}

void ProcFixture::addProcess(std::int32_t pid, const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments, const std::optional<std::string>& comm,
                             std::int32_t parent)
{
    const auto dir = folder(pid);
    std::filesystem::create_directories(dir);
    // The link's target need not exist; adding the same pid twice throws here because exe is
    // already there.
    std::filesystem::create_symlink(executable, dir / "exe");
    const std::string name = comm.value_or(executable.filename().native().substr(0, kKernelCommandNameBytes));
    writeFile(dir / "comm", bytesOf(name + "\n"));
    QByteArray commandLine;
    // Each argument ends in a NUL, as in a real cmdline, so an empty argument list leaves an empty
    // file.
    for (const auto& argument : arguments) {
        commandLine += bytesOf(argument);
        commandLine += '\0';
    }
    writeFile(dir / "cmdline", commandLine);
    // Start times count up from 1000, one per added process: the first gets 1000, the second 1001.
    m_status[pid] = {parent, m_nextStart++};
    writeStat(pid, 'S');
}

void ProcFixture::addUnreadableProcess(std::int32_t pid, const std::string& comm)
{
    const auto dir = folder(pid);
    std::filesystem::create_directories(dir);
    writeFile(dir / "comm", bytesOf(comm + "\n"));
    writeFile(dir / "cmdline", QByteArray());
}

void ProcFixture::addVanishedProcess(std::int32_t pid)
{
    std::filesystem::create_directory(folder(pid));
}

void ProcFixture::removeProcess(std::int32_t pid)
{
    std::filesystem::remove_all(folder(pid));
}

} // namespace orvane::test
