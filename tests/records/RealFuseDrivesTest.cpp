#include "records/BackupStore.h"
#include "records/DriveProbe.h"
#include "support/TempDir.h"

#include "support/QtPrinters.h"

#include "RestoreLayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <csignal>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

bool run(const std::string& command)
{
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.native() + "'";
}

// What mounting one drive made, undone in reverse order when the test ends.
struct Mounted {
    std::vector<std::string> undo;
    ~Mounted()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            run(*it);
    }
};

// Mounts a drive at `at` with what `dir` may hold; the reason when it cannot be done here.
using Mount = std::function<std::optional<std::string>(const TempDir& dir, const std::filesystem::path& at, Mounted&)>;

std::optional<std::string> missingTool(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools) {
        if (!run(std::string("command -v ") + tool + " || test -x /usr/sbin/" + tool))
            return std::string(tool) + " is not installed";
    }
    return std::nullopt;
}

// An image of `megabytes` formatted by `mkfs`, mounted by `driver` (on a loop device when it wants a
// block device, as exfat-fuse does for root).
std::optional<std::string> mountImage(const TempDir& dir, const std::filesystem::path& at, Mounted& mounted,
                                      const std::string& mkfs, const std::string& driver, bool blockDevice)
{
    const auto image = dir / "drive.img";
    if (!run("truncate -s 64M " + quoted(image) + " && " + mkfs + " " + quoted(image)))
        return mkfs + " could not format an image";
    std::filesystem::path device = image;
    if (blockDevice) {
        const auto name = dir / "loop";
        if (!run("losetup -f --show " + quoted(image) + " > " + quoted(name)))
            return "no loop device can be set up here (root and /dev/loop-control are needed)";
        device = readFile(name).trimmed().toStdString();
        // Detached once the driver let go of it, which may come a moment after the unmount.
        mounted.undo.push_back("for i in 1 2 3 4 5 6 7 8 9 10; do losetup -d " + quoted(device) + " && break; sleep 0.2; done");
    }
    if (!run(driver + " " + quoted(device) + " " + quoted(at)))
        return driver + " could not mount the image";
    mounted.undo.push_back("fusermount -u " + quoted(at) + " || umount -l " + quoted(at));
    return std::nullopt;
}

// sshfs over this machine's own ssh server on loopback, with keys made for the test.
std::optional<std::string> mountSshfs(const TempDir& dir, const std::filesystem::path& at, Mounted& mounted)
{
    const auto remote = dir / "remote", config = dir / "sshd_config";
    std::filesystem::create_directories(remote);
    const std::string port = std::to_string(20000 + ::getpid() % 20000);
    if (!run("ssh-keygen -q -t ed25519 -N '' -f " + quoted(dir / "hostkey") + " && ssh-keygen -q -t ed25519 -N '' -f "
             + quoted(dir / "userkey") + " && cp " + quoted(dir / "userkey.pub") + " " + quoted(dir / "authorized_keys")))
        return "ssh-keygen could not make keys";
    writeFile(config, QByteArray::fromStdString("ListenAddress 127.0.0.1\nPort " + port + "\nHostKey " + (dir / "hostkey").native()
                                                + "\nAuthorizedKeysFile " + (dir / "authorized_keys").native()
                                                + "\nPermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\nPidFile "
                                                + (dir / "sshd.pid").native() + "\nSubsystem sftp internal-sftp\n"));
    if (!run("mkdir -p /run/sshd && /usr/sbin/sshd -f " + quoted(config)))
        return "the ssh server could not be started on loopback";
    mounted.undo.push_back("kill $(cat " + quoted(dir / "sshd.pid") + ")");
    const std::string login = std::string(::getuid() == 0 ? "root" : std::getenv("USER") ? std::getenv("USER") : "");
    for (int attempt = 0; attempt < 20; ++attempt) { // the server may take a moment to listen
        if (run("sshfs -o IdentityFile=" + (dir / "userkey").native() + ",StrictHostKeyChecking=no,"
                "UserKnownHostsFile=/dev/null,BatchMode=yes,port=" + port + " " + login + "@127.0.0.1:"
                + quoted(remote) + " " + quoted(at))) {
            mounted.undo.push_back("fusermount -u " + quoted(at) + " || umount -l " + quoted(at));
            return std::nullopt;
        }
        ::usleep(100000);
    }
    return "sshfs could not log in to the ssh server on loopback";
}

// A gocryptfs folder, as KDE Vaults make.
std::optional<std::string> mountGocryptfs(const TempDir& dir, const std::filesystem::path& at, Mounted& mounted)
{
    const auto cipher = dir / "cipher";
    std::filesystem::create_directories(cipher);
    if (!run("gocryptfs -q -init -extpass 'echo orvane' " + quoted(cipher)))
        return "gocryptfs could not make an encrypted folder";
    if (!run("gocryptfs -q -extpass 'echo orvane' " + quoted(cipher) + " " + quoted(at)))
        return "gocryptfs could not mount the encrypted folder";
    mounted.undo.push_back("fusermount -u " + quoted(at) + " || umount -l " + quoted(at));
    return std::nullopt;
}

struct Drive {
    const char* name;
    std::initializer_list<const char*> tools;
    Mount mount;
};

const Drive drives[] = {
    {"sshfs", {"sshfs", "sshd", "ssh-keygen"}, mountSshfs},
    {"gocryptfs", {"gocryptfs"}, mountGocryptfs},
    {"exFAT through exfat-fuse", {"mkfs.exfat", "mount.exfat-fuse", "losetup"},
     [](const TempDir& dir, const auto& at, Mounted& mounted) {
         return mountImage(dir, at, mounted, "mkfs.exfat", "mount.exfat-fuse", true);
     }},
    {"FAT32 through fusefat", {"mkfs.vfat", "fusefat"},
     [](const TempDir& dir, const auto& at, Mounted& mounted) {
         return mountImage(dir, at, mounted, "mkfs.vfat -F 32", "fusefat -o rw+", false);
     }},
    {"NTFS through ntfs-3g", {"mkntfs", "ntfs-3g"},
     [](const TempDir& dir, const auto& at, Mounted& mounted) {
         return mountImage(dir, at, mounted, "mkntfs -F -f -Q", "ntfs-3g", false);
     }},
};

// A drive whose daemon stops answering without failing leaves a request waiting for ever: after a
// while its FUSE connection is aborted, so that every waiting call fails (ENOTCONN) and the test ends.
class Watchdog final {
public:
    explicit Watchdog(const std::filesystem::path& mounted)
    {
        struct stat st {};
        if (::stat(mounted.c_str(), &st) != 0)
            return;
        const std::string connections = "/sys/fs/fuse/connections";
        const std::string abort = connections + "/" + std::to_string(minor(st.st_dev)) + "/abort";
        m_thread = std::thread([this, connections, abort] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_finished; }))
                return;
            m_fired = true;
            run("test -e " + abort + " || mount -t fusectl fusectl " + connections);
            run("echo 1 > " + abort);
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_fired = false;
    std::thread m_thread;
};

// Ends the daemon serving `at` when it hung: the process whose command line names that mount point.
void endHungDaemon(const std::filesystem::path& at)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().native();
        if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == ::getpid())
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary); // a process that ended reads as empty
        const std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (QByteArray::fromStdString(command).split('\0').contains(QByteArray::fromStdString(at.native())))
            ::kill(std::stoi(pid), SIGKILL);
    }
    run("umount -l " + quoted(at));
}

// The drive mounted at `at` for the test, or the test skipped with the reason it cannot be here.
class RealFuseDrive : public ::testing::TestWithParam<Drive> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/dev/fuse"))
            GTEST_SKIP() << "no /dev/fuse here";
        if (const auto missing = missingTool(GetParam().tools))
            GTEST_SKIP() << *missing << " (scripts/bootstrap installs it)";
        std::filesystem::create_directories(at);
        if (const auto reason = GetParam().mount(dir, at, mounted))
            GTEST_SKIP() << *reason;
    }

    TempDir dir;
    std::filesystem::path at = dir / "drive";
    Mounted mounted;
};

void backUpAndRestore(const std::filesystem::path& at);

} // namespace

// A real backup and two restores over an existing world on each drive Linux players keep worlds on
// beyond local disks; skipped, with the reason, where the drive cannot be mounted here.
TEST_P(RealFuseDrive, AWorldOnItBacksUpAndRestoresOverTheExistingOne)
{
    const Drive& drive = GetParam();
    Watchdog watchdog(at);
    try {
        backUpAndRestore(at);
    } catch (const std::exception&) {
        if (!watchdog.fired())
            throw;
    }
    // fusefat does so while removing a file in the restore's work folder (it spins, never answering).
    if (watchdog.fired()) {
        endHungDaemon(at);
        GTEST_SKIP() << drive.name << ": the drive's daemon stopped answering in the middle of the test; its "
                     << "connection was aborted after 30 s";
    }
}

// What the probe finds on each drive is what the drive does: fusefat dates a file it renames, so there
// a moved file's time is no sign of a write (a local folder keeps it).
TEST_P(RealFuseDrive, ItsProbeSeesWhetherAMovedFileKeepsItsTime)
{
    TempDir local;
    EXPECT_TRUE(probeDrive(local.path()).movesKeepTimes);
    const DriveAbilities found = probeDrive(at);
    EXPECT_EQ(found.movesKeepTimes, std::string(GetParam().name) != "FAT32 through fusefat");
    EXPECT_TRUE(std::filesystem::is_empty(at)) << "the probe leaves nothing behind";
}

namespace {

void backUpAndRestore(const std::filesystem::path& at)
{

    const auto instance = at / "modpacks/tekkit-2";
    const auto level = instance / "saves/World/level.dat", region = instance / "saves/World/region/r.0.0.mca";
    writeFile(level, "level v1");
    writeFile(region, QByteArray(100000, 'a'));
    const TempDir dir;
    BackupStore store(dir / "backups/saves", FileOperations::system(), dir / "tmp");
    store.createWorldBackup(instance, "w");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        writeFile(level, "level v2, changed since");
        std::filesystem::remove(region);
        writeFile(instance / "saves/World/added.dat", "new");
        const RestoreResult result = store.restoreLatestBackup(instance, std::nullopt, BackupKind::saves);
        EXPECT_EQ(result.verification.verifiedFileCount, 2);
        EXPECT_EQ(readFile(level), "level v1");
        EXPECT_EQ(readFile(region), QByteArray(100000, 'a'));
        EXPECT_TRUE(restoreLeftovers(instance).empty()) << ::testing::PrintToString(restoreLeftovers(instance));
    }
    // A backup of the world as it is now goes through on the drive too.
    writeFile(level, "level v3");
    EXPECT_EQ(store.createWorldBackup(instance, "w2").files.size(), 3u);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Drives, RealFuseDrive, ::testing::ValuesIn(drives),
                         [](const ::testing::TestParamInfo<Drive>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });
