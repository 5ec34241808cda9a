#pragma once

#include "technic/GameJavaClassifier.h"
#include "technic/ProcessInspecting.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

// The game process one Play started, followed from its start to its end by its id and start time.
// Only a Java process started after the watch began counts, and only when GameJavaClassifier takes it
// for this instance's game: what ran when the watch began (an earlier game, the launcher itself) never
// counts.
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

private:
    bool isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const;
    bool wasPresent(const ProcessRecord& process) const;

    std::vector<ProcessRecord> m_present;
    GameJavaClassifier m_classifier;
    std::optional<ProcessRecord> m_game;
};

} // namespace orvane
