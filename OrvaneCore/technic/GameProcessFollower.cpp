#include "technic/GameProcessFollower.h"

#include <algorithm>

namespace orvane {

namespace {

bool sameProcess(const ProcessRecord& a, const ProcessRecord& b)
{
    return a.pid == b.pid && a.startTime == b.startTime;
}

} // namespace

GameProcessFollower::GameProcessFollower(std::vector<ProcessRecord> present,
                                         std::optional<std::filesystem::path> instanceRoot,
                                         std::optional<std::int32_t> launcherPid)
    : m_present(std::move(present)),
      m_classifier(std::move(instanceRoot), launcherPid)
{
}

bool GameProcessFollower::wasPresent(const ProcessRecord& process) const
{
    return std::any_of(m_present.begin(), m_present.end(),
                       [&](const ProcessRecord& old) { return sameProcess(old, process); });
}

bool GameProcessFollower::isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const
{
    return !wasPresent(process) && m_classifier.isGame(process, now);
}

GameProcessFollower::Change GameProcessFollower::update(const std::vector<ProcessRecord>& now)
{
    Change change;
    if (m_game) {
        const bool running = std::any_of(now.begin(), now.end(),
                                         [&](const ProcessRecord& process) { return sameProcess(process, *m_game); });
        if (running)
            return change;
        m_game.reset();
        change.ended = true;
    }
    // The earliest of the new games, should one look show two.
    const ProcessRecord* first = nullptr;
    for (const ProcessRecord& process : now) {
        if (!isGame(process, now))
            continue;
        if (!first || process.startTime < first->startTime)
            first = &process;
    }
    if (first) {
        m_game = *first;
        change.started = true;
    }
    return change;
}

} // namespace orvane
