/*
 * Implements the model's construction and teardown, its change notification and error reporting,
 * and one setter per AppModelState field. Every setter goes through assign, which stores the value
 * and emits the field's signal only when the value differs. scheduleChanged then coalesces all
 * those changes into one queued changed(). runOperation wraps an operation: it sets busy and
 * clears the error line around the body, and routes failures through describeError into both the
 * error line and the status.
 */
#include "model/AppModel.h"

#include "json/DescribedError.h"
#include "model/OpenFailureText.h"
#include "model/UpdateCheck.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvane {

AppModel::AppModel(std::shared_ptr<SessionPort> session, AppSeams seams, QObject* parent)
    : QObject(parent)
    , m_seams(std::move(seams))
    , m_latestReleaseURL(updateCheck::latestReleaseURL(m_seams.releaseHost))
    , m_session(std::move(session))
{
    // Without an application instance, as in some tests, no connection is made, and prepareToQuit
    // runs only when called directly.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppModel::prepareToQuit);
}

AppModel::~AppModel()
{
    // A watch holds a pool thread for minutes; the pool is waited for when the runner goes.
    if (m_state.providerOperationActive)
        m_session->cancelActiveLaunch();
}

void AppModel::setStateForTesting(const AppModelState& state)
{
    // Each setter compares on its own, so fields equal to the current state emit nothing, and all
    // changes of this call still yield a single changed().
    setAvailablePacks(state.availablePacks);
    setSelectedPackID(state.selectedPackID);
    setCapability(state.capability);
    setInspection(state.inspection);
    setBackup(state.backup);
    setBalancedInEffect(state.balancedInEffect);
    setApplyResult(state.applyResult);
    setRestoreResult(state.restoreResult);
    setProviderLaunchResult(state.providerLaunchResult);
    setLaunch(state.launch);
    setLiveLaunchEventStatus(state.liveLaunchEventStatus);
    setProviderOperationActive(state.providerOperationActive);
    setCancellationRequested(state.cancellationRequested);
    setLaunchWasCancelled(state.launchWasCancelled);
    setDiagnosticPreview(state.diagnosticPreview);
    setDiagnosticURL(state.diagnosticURL);
    setLabInstancePath(state.labInstancePath);
    setSavesBackup(state.savesBackup);
    setHandoffReadiness(state.handoffReadiness);
    setPersistedLaunchReceipt(state.persistedLaunchReceipt);
    setObservingLaunch(state.observingLaunch);
    setStatus(state.status);
    setErrorMessage(state.errorMessage);
    setBusy(state.busy);
    setUpdateCheckState(state.updateCheckState);
    setInitialInspectionCompleted(state.initialInspectionCompleted);
    setPrimaryActionInFlight(state.primaryActionInFlight);
    setActiveProviderOperationID(state.activeProviderOperationID);
    setTerminalProviderOperationIDs(state.terminalProviderOperationIDs);
}

void AppModel::scheduleChanged()
{
    // Any number of assigns before the event loop runs yield one changed(); for example, three
    // setters in one operation step emit three property signals but one changed().
    if (m_changedPending)
        return;
    m_changedPending = true;
    // The timer's context is this, so the lambda never runs after the model is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_changedPending = false;
        Q_EMIT changed();
    });
}

QCoro::Task<> AppModel::runOperation(std::function<QCoro::Task<>()> body)
{
    setBusy(true);
    setErrorMessage(std::nullopt);
    try {
        // Returns only while the model lives: the body awaits the session only through onSession.
        co_await body();
    } catch (const ModelGone&) {
        co_return;
    } catch (...) {
        // Any other exception becomes the error line and the status, and busy is still reset
        // below.
        showError(std::current_exception());
    }
    setBusy(false);
}

void AppModel::showError(const std::exception_ptr& error)
{
    // errorMessage is cleared when the next runOperation starts, while status keeps the sentence
    // until something else sets it.
    const QString text = describeError(error);
    setErrorMessage(text);
    setStatus(text);
}

// Only the status changes; errorMessage and busy are left as they are.
void AppModel::reportNotOpened(const QUrl& url) { setStatus(openFailureText(url)); }

QString AppModel::describeError(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how an exception_ptr's type is tested: std::exception and its subclasses
        // go to describe, and anything else, such as a thrown int, gets the fixed sentence.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return QStringLiteral("Orvane hit an unexpected error.");
    }
}

void AppModel::setAvailablePacks(const std::vector<PackDescriptor>& value)
{
    // Every setter below follows this one: assign takes the member pointer, the new value and the
    // matching change signal, so a new property needs a field, a signal and one such line.
    assign(&AppModelState::availablePacks, value, &AppModel::availablePacksChanged);
}

void AppModel::setSelectedPackID(const PackID& value)
{
    assign(&AppModelState::selectedPackID, value, &AppModel::selectedPackIDChanged);
}

void AppModel::setCapability(const std::optional<CapabilityReport>& value)
{
    assign(&AppModelState::capability, value, &AppModel::capabilityChanged);
}

void AppModel::setInspection(const std::optional<InstallInspection>& value)
{
    assign(&AppModelState::inspection, value, &AppModel::inspectionChanged);
}

void AppModel::setBackup(const std::optional<BackupManifest>& value)
{
    assign(&AppModelState::backup, value, &AppModel::backupChanged);
}

void AppModel::setBalancedInEffect(bool value)
{
    assign(&AppModelState::balancedInEffect, value, &AppModel::balancedInEffectChanged);
}

void AppModel::setApplyResult(const std::optional<ApplyResult>& value)
{
    assign(&AppModelState::applyResult, value, &AppModel::applyResultChanged);
}

void AppModel::setRestoreResult(const std::optional<RestoreResult>& value)
{
    assign(&AppModelState::restoreResult, value, &AppModel::restoreResultChanged);
}

void AppModel::setProviderLaunchResult(const std::optional<LaunchResult>& value)
{
    assign(&AppModelState::providerLaunchResult, value, &AppModel::providerLaunchResultChanged);
}

void AppModel::setLaunch(const std::optional<LaunchObservation>& value)
{
    assign(&AppModelState::launch, value, &AppModel::launchChanged);
}

void AppModel::setLiveLaunchEventStatus(const std::optional<QString>& value)
{
    assign(&AppModelState::liveLaunchEventStatus, value, &AppModel::liveLaunchEventStatusChanged);
}

void AppModel::setProviderOperationActive(bool value)
{
    assign(&AppModelState::providerOperationActive, value, &AppModel::providerOperationActiveChanged);
}

void AppModel::setCancellationRequested(bool value)
{
    assign(&AppModelState::cancellationRequested, value, &AppModel::cancellationRequestedChanged);
}

void AppModel::setLaunchWasCancelled(bool value)
{
    assign(&AppModelState::launchWasCancelled, value, &AppModel::launchWasCancelledChanged);
}

void AppModel::setDiagnosticPreview(const std::optional<QString>& value)
{
    assign(&AppModelState::diagnosticPreview, value, &AppModel::diagnosticPreviewChanged);
}

void AppModel::setDiagnosticURL(const std::optional<std::filesystem::path>& value)
{
    assign(&AppModelState::diagnosticURL, value, &AppModel::diagnosticURLChanged);
}

void AppModel::setLabInstancePath(const std::optional<QString>& value)
{
    assign(&AppModelState::labInstancePath, value, &AppModel::labInstancePathChanged);
}

void AppModel::setSavesBackup(const std::optional<BackupManifest>& value)
{
    assign(&AppModelState::savesBackup, value, &AppModel::savesBackupChanged);
}

void AppModel::setHandoffReadiness(const std::optional<HandoffReadinessReport>& value)
{
    assign(&AppModelState::handoffReadiness, value, &AppModel::handoffReadinessChanged);
}

void AppModel::setPersistedLaunchReceipt(const std::optional<LaunchReceipt>& value)
{
    assign(&AppModelState::persistedLaunchReceipt, value, &AppModel::persistedLaunchReceiptChanged);
}

void AppModel::setObservingLaunch(bool value)
{
    assign(&AppModelState::observingLaunch, value, &AppModel::observingLaunchChanged);
}

void AppModel::setStatus(const QString& value)
{
    assign(&AppModelState::status, value, &AppModel::statusChanged);
}

void AppModel::setErrorMessage(const std::optional<QString>& value)
{
    assign(&AppModelState::errorMessage, value, &AppModel::errorMessageChanged);
}

void AppModel::setBusy(bool value)
{
    assign(&AppModelState::busy, value, &AppModel::busyChanged);
}

void AppModel::setUpdateCheckState(const UpdateCheckState& value)
{
    assign(&AppModelState::updateCheckState, value, &AppModel::updateCheckStateChanged);
}

void AppModel::setInitialInspectionCompleted(bool value)
{
    assign(&AppModelState::initialInspectionCompleted, value, &AppModel::initialInspectionCompletedChanged);
}

void AppModel::setPrimaryActionInFlight(bool value)
{
    assign(&AppModelState::primaryActionInFlight, value, &AppModel::primaryActionInFlightChanged);
}

void AppModel::setActiveProviderOperationID(const std::optional<QUuid>& value)
{
    assign(&AppModelState::activeProviderOperationID, value, &AppModel::activeProviderOperationIDChanged);
}

void AppModel::setTerminalProviderOperationIDs(const std::vector<QUuid>& value)
{
    // The vectors are compared whole with ==, so the same ids in a new order count as a change and
    // notify.
    assign(&AppModelState::terminalProviderOperationIDs, value, &AppModel::terminalProviderOperationIDsChanged);
}

} // namespace orvane
