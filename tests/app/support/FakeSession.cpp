/*
 * Implements the scripted fake session. Every SessionPort operation goes through enter, which logs
 * the call and its thread under m_mutex. It then takes any gate that holdNext set for that name
 * and waits there outside the lock, and finally copies the script entry under the lock again.
 * Operations that return a record pass that copy to answer, which throws std::logic_error when the
 * entry is empty; the rest fall back to an empty default. Reads of Stored values only copy them
 * under the lock and are not logged. Gate pairs a test thread and a session thread through one
 * mutex and condition variable.
 */
#include "app/support/FakeSession.h"

#include <chrono>
#include <stdexcept>

namespace orvane::test {

bool Gate::waitUntilEntered(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked before waiting, so this returns true at once if the call entered
    // before the test started waiting; it returns false only if m_entered is still unset after
    // timeoutMs.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_entered; });
}

void Gate::release()
{
    const std::lock_guard lock(m_mutex);
    // Flags are never reset, so a gate is one-shot. A release that comes before enterAndWait is
    // kept, and the later enterAndWait then returns without blocking.
    m_released = true;
    m_changed.notify_all();
}

void Gate::enterAndWait()
{
    std::unique_lock lock(m_mutex);
    m_entered = true;
    // Notifying before the wait wakes a pending waitUntilEntered. The wait then gives up the
    // mutex, which lets release() take it.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
}

void FakeSession::script(const std::function<void(Script&)>& edit)
{
    const std::lock_guard lock(m_mutex);
    // The edit runs while m_mutex is held, and std::mutex is not recursive, so an edit must not
    // call other FakeSession members.
    edit(m_script);
}

void FakeSession::store(const std::function<void(Stored&)>& edit)
{
    const std::lock_guard lock(m_mutex);
    edit(m_stored);
}

std::shared_ptr<Gate> FakeSession::holdNext(const QString& operation)
{
    const std::lock_guard lock(m_mutex);
    auto gate = std::make_shared<Gate>();
    // A second holdNext for the same operation replaces an unreached gate. The replaced gate is
    // never entered, so waitUntilEntered on it times out.
    m_gates[operation] = gate;
    return gate;
}

std::vector<FakeSession::Call> FakeSession::calls() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so the test can iterate while session threads keep appending.
    return m_calls;
}

QStringList FakeSession::callNames() const
{
    QStringList names;
    // calls() locks once, so the names are one consistent snapshot in call order.
    for (const Call& call : calls())
        names.append(call.name);
    return names;
}

template <typename Entry>
Entry FakeSession::enter(const QString& name, Entry Script::*entry)
{
    std::shared_ptr<Gate> gate;
    {
        const std::lock_guard lock(m_mutex);
        // The call is logged before it waits at its gate, so a test sees a held call in calls()
        // while it is still in flight.
        m_calls.push_back(Call{name, QThread::currentThread()});
        if (const auto found = m_gates.find(name); found != m_gates.end()) {
            gate = found->second;
            // Erasing the gate means only the next call is held; a second call of the same
            // operation goes straight through.
            m_gates.erase(found);
        }
    }
    // Waiting outside m_mutex lets other calls, script edits and the test's release() go on while
    // this call is held.
    if (gate)
        gate->enterAndWait();
    const std::lock_guard lock(m_mutex);
    // The entry is read after the gate, so a script edit made while the call was held is the one
    // used. The copy is then invoked by the caller without the lock, so a scripted function may
    // call back into the fake.
    return m_script.*entry;
}

namespace {

[[noreturn]] void unscripted(const QString& name)
{
    // For an empty selectPack entry the message reads "FakeSession: selectPack was not scripted".
    throw std::logic_error("FakeSession: " + name.toStdString() + " was not scripted");
}

template <typename Result, typename Function, typename... Args>
Result answer(const QString& name, const Function& scripted, const Args&... args)
{
    // An empty std::function here means the test never set this entry.
    if (!scripted)
        unscripted(name);
    return scripted(args...);
}

} // namespace

std::optional<InstallInspection> FakeSession::lastInspection() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.lastInspection;
}

std::optional<CapabilityReport> FakeSession::lastCapability() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.lastCapability;
}

std::optional<BackupManifest> FakeSession::lastBackup() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.lastBackup;
}

PackID FakeSession::selectedPackID() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.selectedPackID;
}

bool FakeSession::instanceChosenExplicitly() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.instanceChosenExplicitly;
}

std::vector<PackDescriptor> FakeSession::availablePacks()
{
    const auto scripted = enter(QStringLiteral("availablePacks"), &Script::availablePacks);
    // If availablePacks is unscripted, it answers with one descriptor, PackDescriptor::tekkit2.
    return scripted ? scripted() : std::vector<PackDescriptor>{PackDescriptor::tekkit2};
}

PackDescriptor FakeSession::selectPack(const PackID& id)
{
    // The name is given twice: once to log and gate the call, and once to name the operation in
    // the unscripted error.
    return answer<PackDescriptor>(QStringLiteral("selectPack"), enter(QStringLiteral("selectPack"), &Script::selectPack),
                                  id);
}

CapabilityReport FakeSession::refreshCapability()
{
    const QString name = QStringLiteral("refreshCapability");
    return answer<CapabilityReport>(name, enter(name, &Script::refreshCapability));
}

void FakeSession::setLabInstance(const std::optional<std::filesystem::path>& instance)
{
    const auto scripted = enter(QStringLiteral("setLabInstance"), &Script::setLabInstance);
    // If setLabInstance is unscripted, the call is only logged and has no effect.
    if (scripted)
        scripted(instance);
}

InstallInspection FakeSession::discoverAndInspect()
{
    const QString name = QStringLiteral("discoverAndInspect");
    return answer<InstallInspection>(name, enter(name, &Script::discoverAndInspect));
}

InstallInspection FakeSession::inspectCertified()
{
    const QString name = QStringLiteral("inspectCertified");
    return answer<InstallInspection>(name, enter(name, &Script::inspectCertified));
}

InstallInspection FakeSession::inspect()
{
    const QString name = QStringLiteral("inspect");
    return answer<InstallInspection>(name, enter(name, &Script::inspect));
}

HandoffReadinessReport FakeSession::handoffReadiness(const ProcessEnvironment& environment)
{
    const QString name = QStringLiteral("handoffReadiness");
    return answer<HandoffReadinessReport>(name, enter(name, &Script::handoffReadiness), environment);
}

std::vector<QString> FakeSession::endInterruptedRestores()
{
    const auto scripted = enter(QStringLiteral("endInterruptedRestores"), &Script::endInterruptedRestores);
    return scripted ? scripted() : std::vector<QString>{};
}

std::optional<LaunchReceipt> FakeSession::loadLatestLaunchReceipt()
{
    const auto scripted = enter(QStringLiteral("loadLatestLaunchReceipt"), &Script::loadLatestLaunchReceipt);
    // If unscripted, this answers as a session with no receipt would: std::nullopt.
    return scripted ? scripted() : std::nullopt;
}

BackupManifest FakeSession::createManualSnapshot()
{
    const QString name = QStringLiteral("createManualSnapshot");
    return answer<BackupManifest>(name, enter(name, &Script::createManualSnapshot));
}

WorldBackupResult FakeSession::backUpWorlds()
{
    const QString name = QStringLiteral("backUpWorlds");
    // If the scripted entry throws, the notice is never read. Otherwise the notice is read after
    // the entry returns, so a value the script set while it ran is the one reported.
    BackupManifest manifest = answer<BackupManifest>(name, enter(name, &Script::backUpWorlds));
    const std::lock_guard lock(m_mutex);
    return WorldBackupResult{std::move(manifest), m_script.worldBackupNotice};
}

SessionPort::LatestBackups FakeSession::latestBackups()
{
    const auto scripted = enter(QStringLiteral("latestBackups"), &Script::latestBackups);
    return scripted ? scripted() : LatestBackups{};
}

RestoreResult FakeSession::restoreWorlds()
{
    const QString name = QStringLiteral("restoreWorlds");
    return answer<RestoreResult>(name, enter(name, &Script::restoreWorlds));
}

ApplyResult FakeSession::applyBalanced()
{
    const QString name = QStringLiteral("applyBalanced");
    return answer<ApplyResult>(name, enter(name, &Script::applyBalanced));
}

RestoreResult FakeSession::restoreOverlay()
{
    const QString name = QStringLiteral("restoreOverlay");
    return answer<RestoreResult>(name, enter(name, &Script::restoreOverlay));
}

bool FakeSession::balancedInEffect()
{
    const std::lock_guard lock(m_mutex);
    return m_stored.balancedInEffect;
}

LaunchResult FakeSession::launchSelectedPack(const LaunchEventHandler& onEvent)
{
    const QString name = QStringLiteral("launchSelectedPack");
    return answer<LaunchResult>(name, enter(name, &Script::launchSelectedPack), onEvent);
}

bool FakeSession::cancelActiveLaunch()
{
    const auto scripted = enter(QStringLiteral("cancelActiveLaunch"), &Script::cancelActiveLaunch);
    // If unscripted, this reports that no launch was cancelled.
    return scripted ? scripted() : false;
}

SessionPort::WrittenDiagnostics FakeSession::writeDiagnostics()
{
    const QString name = QStringLiteral("writeDiagnostics");
    return answer<WrittenDiagnostics>(name, enter(name, &Script::writeDiagnostics));
}

} // namespace orvane::test
