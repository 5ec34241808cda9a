/*
 * Decides, before the primary action runs, whether it may open Technic at once, must apply
 * Balanced first, or must stop with an OrvaneError that carries the text to show.
 * primaryActionGate checks for a Technic app first, then the readiness report's setupKind, then
 * the Balanced flags. launcherJavaRefusal and firstRequiredAction supply the refusal text,
 * preferring what the issue or the report says over built-in wording.
 */
#include "model/PrimaryActionGate.h"

#include "model/OrvaneError.h"
#include "technic/LauncherJavaReadiness.h"

namespace orvane {

namespace {

// The first required action of the report, or `fallback` when it lists none.
QString firstRequiredAction(const HandoffReadinessReport& report, const QString& fallback)
{
    return report.requiredActions.empty() ? fallback : report.requiredActions.front();
}

} // namespace

// A reported issue's own text always wins. Otherwise the message names arm64 Java only when
// requiredArchitecture for the host gives arm64.
QString launcherJavaRefusal(const std::optional<QString>& issue, const QString& hostArchitecture)
{
    if (issue)
        return *issue;
    if (LauncherJavaReadiness::requiredArchitecture(hostArchitecture) == QLatin1String("arm64"))
        return QStringLiteral("Arm64 Java 8 is required to open Technic.");
    return QStringLiteral("Java 8 is required to open Technic.");
}

PrimaryActionStep primaryActionGate(const std::optional<InstallInspection>& inspection,
                                    const HandoffReadinessReport& report,
                                    const LauncherJavaIssue& launcherJavaIssue, const QString& hostArchitecture)
{
    // A missing inspection and an inspection without a Technic app fail the same way, before the
    // report is read.
    if (!inspection || !inspection->technicApp)
        throw OrvaneError::technicAppMissing();

    switch (report.setupKind) {
    case HandoffSetupKind::installLauncherJava:
        // launcherJavaIssue is invoked only on this path, so the issue is looked up only when the
        // report asks for launcher Java.
        throw OrvaneError::launchObservationFailed(launcherJavaRefusal(launcherJavaIssue(), hostArchitecture));
    case HandoffSetupKind::installRosetta:
        throw OrvaneError::overlayRefused(
            QStringLiteral("Rosetta 2 is required before Tekkit 2 can load its Intel-only game components."));
    case HandoffSetupKind::installTechnic:
    case HandoffSetupKind::installTekkit:
    case HandoffSetupKind::selectCertifiedPack:
    case HandoffSetupKind::chooseArchiveExplicitly:
    case HandoffSetupKind::finishInterruptedRestore:
    case HandoffSetupKind::quitRunning:
        // Each of these steps refuses with the report's first required action, or with the step's
        // generic guidance when the list is empty.
        throw OrvaneError::overlayRefused(firstRequiredAction(report, guidance(report.setupKind)));
    case HandoffSetupKind::applyBalanced:
    case HandoffSetupKind::ready:
        break;
    }

    // Once Balanced is applied the action opens without touching files, and canApplyBalanced is
    // not consulted.
    if (report.balancedApplied)
        return PrimaryActionStep::open;
    if (!report.canApplyBalanced)
        throw OrvaneError::overlayRefused(firstRequiredAction(
            report, QStringLiteral("Orvane cannot apply Balanced until Technic and Minecraft are quit.")));
    return PrimaryActionStep::applyThenOpen;
}

} // namespace orvane
