#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

// The architecture of the game's Java: "arm64", "x86_64" or "unknown", and whether it runs translated.
struct GameJavaArchitecture {
    QString architecture;
    bool translated = false;
    bool operator==(const GameJavaArchitecture&) const = default;
};

// One process as the table showed it at one look. The id and the start time together name it: an
// id alone may be given again to a later process.
struct ProcessRecord {
    std::int32_t pid = 0;
    std::int32_t parentID = 0;
    std::uint64_t startTime = 0;
    QString name;
    // Read only for processes named java (any letter case); empty for the others.
    QString commandLine;
    bool operator==(const ProcessRecord&) const = default;
};

// The narrow set of process questions everyone asks: is Technic or the game running, and on what.
// Implementations never throw; a process that vanishes midway is skipped.
class ProcessInspecting {
public:
    virtual ~ProcessInspecting() = default;

    virtual bool isProcessRunning(const QString& nameContaining) const = 0;
    virtual bool isApplicationRunning(const QString& bundleIdentifierPrefix) const = 0;
    virtual bool isGameJavaRunning() const = 0;
    virtual bool isTechnicLauncherJavaRunning() const = 0;
    virtual std::optional<GameJavaArchitecture> gameJavaArchitecture() const = 0;

    // Every process running now, with its parent and start time (those that ended but are not yet
    // reaped, and those whose status cannot be read, are left out): what a launch watch follows one
    // game process by.
    virtual std::vector<ProcessRecord> processSnapshot() const = 0;
    // The architecture of the Java process `pid`.
    virtual GameJavaArchitecture processArchitecture(std::int32_t pid) const = 0;
};

} // namespace orvane
