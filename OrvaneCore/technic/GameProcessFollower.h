#pragma once

#include "technic/ProcessInspecting.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

// The game process one Play started, followed from its start to its end by its id and start time.
// Only a Java process started after the watch began counts: a descendant of the Technic launcher,
// or, where the launcher handed it off, one whose command line names this instance's game folder.
// What ran when the watch began (an earlier game, the launcher itself), Java processes of other game
// folders and Minecraft servers never count.
class GameProcessFollower final {
public:
    // `present`: the processes running when the watch began. `launcherPid`: the launcher Orvane
    // started itself, when it did (any Technic launcher process counts as a launcher too).
    GameProcessFollower(std::vector<ProcessRecord> present, std::optional<std::filesystem::path> instanceRoot,
                        std::optional<std::int32_t> launcherPid = std::nullopt);

    // What one look at the table showed. Both may hold at once: the game ended and a new run began.
    struct Change {
        bool ended = false;
        bool started = false;
    };
    Change update(const std::vector<ProcessRecord>& now);

    // The game process followed now; absent before it started and after it ended.
    const std::optional<ProcessRecord>& game() const { return m_game; }

    // A Minecraft server's command line ("nogui", a server main class or tweaker).
    static bool isServer(const QString& commandLine);
    // The folder a game's command line gives with "--gameDir", without a trailing "/".
    static std::optional<QString> gameFolder(const QString& commandLine);

private:
    bool isLauncher(const ProcessRecord& process) const;
    bool descendsFromLauncher(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const;
    bool isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const;
    bool namesInstance(const QString& commandLine) const;
    bool isInstance(const QString& folder) const;
    bool wasPresent(const ProcessRecord& process) const;

    std::vector<ProcessRecord> m_present;
    // The instance folder as given and, when links lead elsewhere, as they resolve: a launcher may
    // name either.
    std::vector<QString> m_instance;
    std::optional<std::int32_t> m_launcherPid;
    std::optional<ProcessRecord> m_game;
};

} // namespace orvane
