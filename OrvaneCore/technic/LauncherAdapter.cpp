/*
 * Holds the process inspector and the opener and passes each question or action straight to them;
 * it keeps no state of its own.
 */
#include "technic/LauncherAdapter.h"

#include "model/OrvaneError.h"

namespace orvane {

LauncherAdapter::LauncherAdapter(std::shared_ptr<ApplicationOpener> opener, std::shared_ptr<ProcessInspecting> processes)
    : m_opener(std::move(opener))
    , m_processes(std::move(processes))
{
}

bool LauncherAdapter::isTechnicRunning() const
{
    // The first yes ends the check. Asking the same four questions in another order than
    // LaunchWatch does can change the cost, not the answer.
    return m_processes->isApplicationRunning(QStringLiteral("net.technicpack"))
        || m_processes->isProcessRunning(QStringLiteral("TechnicLauncher"))
        || m_processes->isProcessRunning(QStringLiteral("Technic Launcher"))
        || m_processes->isTechnicLauncherJavaRunning();
}

void LauncherAdapter::ensureNothingRunning(const std::optional<std::filesystem::path>& instanceRoot) const
{
    if (isTechnicRunning())
        throw OrvaneError::technicRunning();
    // The instance root is passed on as given, absent included.
    if (m_processes->isGameJavaRunning(instanceRoot))
        throw OrvaneError::minecraftRunning();
}

void LauncherAdapter::open(const std::filesystem::path& target) const
{
    m_opener->open(target);
}

} // namespace orvane
