#pragma once

#include "records/DriveAbilities.h"
#include "records/FileEvidence.h"

#include <cstdint>
#include <filesystem>
#include <map>

namespace orvane {

// Tries what DriveAbilities holds in the existing folder `folder` with one-byte files of its own (probe
// names, which a clean-up removes should this be cut off), by the system's own calls: what the drive
// does, never what a test's double of the file operations does. A refusal as such is an answer; any
// other failure (the drive is full or stopped answering) is thrown as std::system_error.
DriveAbilities probeDrive(const std::filesystem::path& folder);

// The answers of the drives one operation works on, each asked once (by device).
class DriveAbilitiesCache final {
public:
    // The abilities of the drive that holds the existing folder `folder`, probed there the first time.
    const DriveAbilities& of(const std::filesystem::path& folder);
    // Those of a drive probed already; a device not probed is taken to do everything (its refusals
    // are then met as they come).
    const DriveAbilities& known(std::uint64_t device) const;
    // Whether `now` is the file stamped `before`, renamed since, bytes unchanged as far as stamps tell: on
    // a drive that dates a file when it is renamed, its time is no sign of a write.
    bool sameSinceMoved(const FileStamp& now, const FileStamp& before) const;

private:
    std::map<std::uint64_t, DriveAbilities> m_drives;
};

} // namespace orvane
