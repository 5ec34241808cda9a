/*
 * Maps each setup step of a handoff readiness report to the button title and the guidance sentence
 * shown for it, and converts the report to and from a JSON object. The two text functions back the
 * report's own primaryActionTitle and guidance members, which pass in its setupKind. toJson and
 * fromJson use the same ten keys, and the two enums go through their EnumNames spellings.
 */
#include "model/HandoffReadinessReport.h"

#include "json/JsonReader.h"

namespace orvane {

// The label depends on the step alone: a report whose setupKind is installTekkit shows "SELECT
// INSTANCE" whatever its state or flags say.
QString primaryActionTitle(HandoffSetupKind kind)
{
    switch (kind) {
    case HandoffSetupKind::installTechnic: return QStringLiteral("GET TECHNIC");
    case HandoffSetupKind::installTekkit: return QStringLiteral("SELECT INSTANCE");
    case HandoffSetupKind::selectCertifiedPack: return QStringLiteral("CHECK INSTANCE");
    case HandoffSetupKind::installLauncherJava: return QStringLiteral("JAVA 8 HELP");
    case HandoffSetupKind::installRosetta: return QStringLiteral("ROSETTA HELP");
    case HandoffSetupKind::chooseArchiveExplicitly: return QStringLiteral("CHOOSE INSTANCE");
    case HandoffSetupKind::finishInterruptedRestore: return QStringLiteral("RESTORE UNFINISHED");
    case HandoffSetupKind::quitRunning: return QStringLiteral("QUIT TO CONTINUE");
    // This is the only title naming two actions, matching its guidance: back up, apply Balanced,
    // then open Technic.
    case HandoffSetupKind::applyBalanced: return QStringLiteral("PREPARE & OPEN TECHNIC");
    case HandoffSetupKind::ready: return QStringLiteral("OPEN TECHNIC");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // the title is then empty.
    return QString();
}

// Each sentence pairs with the title for the same step. For applyBalanced and ready it says what
// opening will do; for the others it says what the user must do first.
QString guidance(HandoffSetupKind kind)
{
    switch (kind) {
    case HandoffSetupKind::installTechnic:
        return QStringLiteral("Install official Technic and Tekkit 2, or choose an existing Tekkit 2 instance.");
    case HandoffSetupKind::installTekkit:
        return QStringLiteral("Install Tekkit 2 1.2.6 in Technic, or choose its instance folder.");
    case HandoffSetupKind::selectCertifiedPack: return QStringLiteral("Choose the certified Tekkit 2 1.2.6 instance.");
    case HandoffSetupKind::installLauncherJava:
        return QStringLiteral("Arm64 Zulu 8 is required to open official Technic.");
    case HandoffSetupKind::installRosetta:
        return QStringLiteral("Rosetta 2 is required for Tekkit 2\u2019s Intel-only game components.");
    case HandoffSetupKind::chooseArchiveExplicitly:
        return QStringLiteral(
            "This auto-discovered folder is an archive copy. Choose it explicitly before Orvane changes files.");
    case HandoffSetupKind::finishInterruptedRestore:
        return QStringLiteral("An interrupted restore is not finished. Orvane will not open Technic until it is.");
    case HandoffSetupKind::quitRunning:
        return QStringLiteral("Quit Technic and Minecraft before Orvane applies, restores, or backs up files.");
    case HandoffSetupKind::applyBalanced: return QStringLiteral("Back up, apply Balanced, then open official Technic.");
    case HandoffSetupKind::ready: return QStringLiteral("Open official Technic, then press Play there.");
    }
    // Same empty fallback as primaryActionTitle, for a value outside the enum.
    return QString();
}

// Stores only the report's fields. Title and guidance are not written, since they follow from
// setupKind and are recomputed after reading.
QJsonObject toJson(const HandoffReadinessReport& report)
{
    QJsonObject o;
    o.insert(QStringLiteral("state"), toJsonEnum(report.state));
    o.insert(QStringLiteral("setupKind"), toJsonEnum(report.setupKind));
    o.insert(QStringLiteral("canOpenTechnic"), report.canOpenTechnic);
    o.insert(QStringLiteral("canApplyBalanced"), report.canApplyBalanced);
    o.insert(QStringLiteral("canPlayInTechnic"), report.canPlayInTechnic);
    o.insert(QStringLiteral("balancedApplied"), report.balancedApplied);
    o.insert(QStringLiteral("technicRunning"), report.technicRunning);
    o.insert(QStringLiteral("minecraftRunning"), report.minecraftRunning);
    o.insert(QStringLiteral("requiredActions"), toJsonStringArray(report.requiredActions));
    o.insert(QStringLiteral("warnings"), toJsonStringArray(report.warnings));
    return o;
}

template <>
HandoffReadinessReport fromJson<HandoffReadinessReport>(const QJsonValue& value)
{
    // Reads back the same ten keys that toJson writes, spelled the same way; how a missing or
    // mistyped key is treated is left to JsonReader.
    const JsonReader r(value, QStringLiteral("HandoffReadinessReport"));
    // C++ requires designated initializers to follow the member order of the struct, so reordering
    // fields in the header means reordering them here too.
    return HandoffReadinessReport{
        .state = r.enumeration<HandoffReadinessState>(QStringLiteral("state")),
        .setupKind = r.enumeration<HandoffSetupKind>(QStringLiteral("setupKind")),
        .canOpenTechnic = r.boolean(QStringLiteral("canOpenTechnic")),
        .canApplyBalanced = r.boolean(QStringLiteral("canApplyBalanced")),
        .canPlayInTechnic = r.boolean(QStringLiteral("canPlayInTechnic")),
        .balancedApplied = r.boolean(QStringLiteral("balancedApplied")),
        .technicRunning = r.boolean(QStringLiteral("technicRunning")),
        .minecraftRunning = r.boolean(QStringLiteral("minecraftRunning")),
        .requiredActions = r.strings(QStringLiteral("requiredActions")),
        .warnings = r.strings(QStringLiteral("warnings")),
    };
}

} // namespace orvane
