/*
 * Watches the process table until a launch is decided, the launcher started here fails early, the
 * timeout passes, or the caller cancels. observe builds a LaunchWatch for the given folders and
 * then loops. Each pass checks the deadline, cancellation and the started launcher's early exit,
 * then asks the watch to poll, sleeping pollInterval between passes.
 */
#include "technic/LaunchObserver.h"

#include "json/DescribedError.h"
#include "technic/LaunchWatch.h"
#include "technic/LauncherStartFailure.h"

namespace orvane {

namespace {

void throwIfCancelled(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw CancellationError();
}

} // namespace

LaunchObserver::LaunchObserver(std::shared_ptr<ProcessInspecting> enumerator, double timeout,
                               std::shared_ptr<LaunchClock> clock, std::shared_ptr<const StartedProcess> launcher,
                               QString hostArchitecture)
    : m_enumerator(std::move(enumerator)),
      m_timeout(timeout),
      m_clock(std::move(clock)),
      m_launcher(std::move(launcher)),
      m_hostArchitecture(std::move(hostArchitecture))
{
}

LaunchObservation LaunchObserver::observe(const std::optional<std::filesystem::path>& instanceRoot,
                                          const std::optional<std::filesystem::path>& dataRoot,
                                          std::stop_token stop) const
{
    throwIfCancelled(stop);
    const auto started = m_clock->steadyNow();
    // Both limits are measured on the steady clock, from one start reading.
    const auto deadline = started + durationFromSeconds(m_timeout);
    const auto startWindowEnd = started + LauncherStartFailure::window;
    LaunchWatch watch(m_enumerator, instanceRoot, dataRoot, m_clock->currentDate(), m_hostArchitecture,
                      m_launcher ? std::optional<std::int32_t>(m_launcher->pid()) : std::nullopt);
    for (;;) {
        const auto now = m_clock->steadyNow();
        // Reaching the deadline ends with whatever the watch has concluded so far, not with an
        // error. Cancellation is checked first, so a cancelled observation never returns a result.
        if (now >= deadline) {
            throwIfCancelled(stop);
            return watch.finish();
        }
        throwIfCancelled(stop);
        // The launcher's exit is examined only within LauncherStartFailure::window of the start; a
        // later exit is left to the watch.
        if (m_launcher && now <= startWindowEnd) {
            const auto exit = m_launcher->exitStatus();
            if (exit && LauncherStartFailure::isFailure(*exit)) {
                const QByteArray errorOutput = m_launcher->errorOutput();
                return watch.failedStart(LauncherStartFailure::message(*exit, errorOutput),
                                         LauncherStartFailure::excerpt(errorOutput));
            }
        }
        if (auto decided = watch.poll())
            return std::move(*decided);
        // A false return from sleepUntil is treated as a stop during the wait, and raises the same
        // CancellationError as the other checks.
        if (!m_clock->sleepUntil(m_clock->steadyNow() + pollInterval, stop))
            throw CancellationError();
    }
}

} // namespace orvane
