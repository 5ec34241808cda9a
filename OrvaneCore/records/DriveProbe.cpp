#include "records/DriveProbe.h"

#include "platform/FileDescriptor.h"
#include "platform/SystemError.h"
#include "records/RestoreTemporaryItems.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// The probe's own one-byte files (a size a drive may report wrongly for a second name, as gocryptfs
// does), removed whatever happens (a clean-up takes any left by a kill).
class ProbeFiles final {
public:
    explicit ProbeFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~ProbeFiles()
    {
        for (const auto& path : m_made)
            ::unlink(path.c_str());
    }
    ProbeFiles(const ProbeFiles&) = delete;
    ProbeFiles& operator=(const ProbeFiles&) = delete;

    const std::filesystem::path& fresh()
    {
        m_made.push_back(m_folder / restoreItems::probeName());
        return m_made.back();
    }
    FileDescriptor create(const std::filesystem::path& path)
    {
        FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd)
            throwErrno("create", path);
        if (::write(fd.get(), "o", 1) != 1)
            throwErrno("write", path);
        return fd;
    }

private:
    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_made;
};

// A refusal of the operation as such; anything else (a full drive, one that stopped answering) throws.
bool refused(int result, std::initializer_list<int> refusals, const char* operation, const std::filesystem::path& path)
{
    if (result == 0)
        return false;
    const int error = errno;
    for (const int refusal : refusals) {
        if (error == refusal)
            return true;
    }
    throwSystemError(error, operation, path);
}

constexpr time_t probeTime = 978307200; // 2001-01-01 00:00:00 UTC

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size;
}

bool keepsMode(int fd)
{
    struct stat st {};
    return ::fchmod(fd, 0640) == 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0777) == 0640 && ::fchmod(fd, 0600) == 0;
}

} // namespace

DriveAbilities probeDrive(const std::filesystem::path& folder)
{
    DriveAbilities drive;
    ProbeFiles probe(folder);
    const std::filesystem::path first = probe.fresh();
    const FileDescriptor fd = probe.create(first);
    // Dated on the open descriptor, as a stage is, to a time no clock shows now (even seconds, which FAT keeps).
    const struct timespec dated[2] = {{probeTime, 0}, {probeTime, 0}};
    const bool timesSet = ::futimens(fd.get(), dated) == 0;
    struct stat original {};
    if (::fstat(fd.get(), &original) != 0)
        throwErrno("stat", first);

    // A second name, looked at as a look-up sees it (sshfs gives it another inode number, gocryptfs
    // another size).
    const std::filesystem::path second = probe.fresh();
    if (refused(::link(first.c_str(), second.c_str()), {EPERM, EMLINK, EOPNOTSUPP, ENOSYS}, "link", second)) {
        drive.hardLinks = drive.linksKeepIdentity = false;
        probe.create(second);
    } else {
        struct stat linked {};
        drive.linksKeepIdentity = ::lstat(second.c_str(), &linked) == 0 && sameFile(linked, original);
    }

    const std::filesystem::path moved = probe.fresh();
    if (refused(::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, moved.c_str(), RENAME_NOREPLACE),
                {EINVAL, EOPNOTSUPP, ENOSYS}, "move", moved)) {
        drive.exclusiveRename = false;
        if (::rename(first.c_str(), moved.c_str()) != 0)
            throwErrno("rename", moved);
    }
    // The same file at its new name: inode numbers that hold across look-ups, and its time.
    struct stat renamed {};
    const bool found = ::lstat(moved.c_str(), &renamed) == 0;
    if (!found || !sameFile(renamed, original))
        drive.linksKeepIdentity = false;
    if (found && timesSet && renamed.st_mtim.tv_sec != probeTime)
        drive.movesKeepTimes = false;

    if (refused(::renameat2(AT_FDCWD, moved.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE),
                {EINVAL, EOPNOTSUPP, ENOSYS}, "swap", second))
        drive.exchange = false;
    drive.keepsPermissions = keepsMode(fd.get());
    return drive;
}

const DriveAbilities& DriveAbilitiesCache::of(const std::filesystem::path& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        throwErrno("stat", folder);
    const auto found = m_drives.find(std::uint64_t(st.st_dev));
    if (found != m_drives.end())
        return found->second;
    return m_drives.emplace(std::uint64_t(st.st_dev), probeDrive(folder)).first->second;
}

const DriveAbilities& DriveAbilitiesCache::known(std::uint64_t device) const
{
    static const DriveAbilities everything;
    const auto found = m_drives.find(device);
    return found == m_drives.end() ? everything : found->second;
}

bool DriveAbilitiesCache::sameSinceMoved(const FileStamp& now, const FileStamp& before) const
{
    if (known(before.device).movesKeepTimes)
        return now.sameContent(before);
    return now.device == before.device && now.inode == before.inode && now.size == before.size
        && now.regular == before.regular;
}

} // namespace orvane
