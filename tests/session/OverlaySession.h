#pragma once

// The overlay tests' sessions and what Balanced writes, for tests that follow its effect on the files.

#include "model/OverlayPlan.h"
#include "session/SessionHarness.h"

#include <QJsonValue>

#include <map>

namespace orvane::test {

// A fixture home where no value Balanced writes is there before it.
inline FixtureHome::Options withoutBalancedValues()
{
    FixtureHome::Options options;
    options.settingsMemory = 3;
    options.instanceContent.runDataMemory = QStringLiteral("3072");
    return options;
}

inline std::unique_ptr<CompanionSession> sessionOver(const FixtureHome& home, const QString& machine,
                                                     std::shared_ptr<FileOperations> files = FileOperations::system(),
                                                     const std::optional<std::filesystem::path>& instance = {})
{
    SessionHarness harness;
    harness.labInstance = instance.value_or(home.instanceRoot());
    harness.facts->machine = machine;
    harness.files = std::move(files);
    return harness.build(home);
}

// The record of Balanced's effect.
inline std::filesystem::path recordOf(const FixtureHome& home)
{
    return home.paths().applicationSupport / "overlay-originals.json";
}

enum class OverlayFile { options, settings, runData };

// The keys `plan` writes to one overlay file, with Balanced's values.
inline std::map<QString, QJsonValue> balancedKeys(const OverlayPlan& plan, OverlayFile file)
{
    std::map<QString, QJsonValue> keys;
    switch (file) {
    case OverlayFile::options:
        for (const auto& [key, value] : plan.options)
            keys[key] = value;
        break;
    case OverlayFile::settings:
        keys[QStringLiteral("memory")] = qint64(plan.memorySettingsId);
        if (plan.disableMojangJava || plan.enableMojangJava)
            keys[QStringLiteral("useMojangJava")] = plan.enableMojangJava && !plan.disableMojangJava;
        break;
    case OverlayFile::runData: keys[QStringLiteral("memory")] = QString::number(plan.memoryMegabytes); break;
    }
    return keys;
}

} // namespace orvane::test
