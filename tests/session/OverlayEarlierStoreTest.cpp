// A store an earlier release left: snapshots without the record of Balanced's effect, or with the
// record in its earlier form (one origin per file, no values). The restore works from the verified
// snapshots under the same rule: only what still holds Balanced's value goes back.
#include "session/CompanionSession.h"

#include "platform/PathText.h"
#include "session/OverlaySession.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

enum class Earlier { noRecord, recordInEffect, recordRestored };

// The record as the earlier release wrote it, naming `snapshot` for every overlay file.
QByteArray earlierRecord(const std::vector<std::filesystem::path>& files, const QString& snapshot, bool inEffect,
                         const OverlayPlan& plan)
{
    QJsonArray optionKeys;
    for (const auto& [key, value] : plan.options)
        optionKeys.append(key);
    QJsonArray entries;
    for (const auto& file : files) {
        const bool options = file.filename() == "options.txt";
        entries.append(QJsonObject{{"path", pathText(file)},
                                   {"backupId", snapshot},
                                   {"keys", options ? optionKeys : QJsonArray{"memory"}},
                                   {"inEffect", inEffect}});
    }
    return QJsonDocument(QJsonObject{{"files", entries}}).toJson();
}

} // namespace

TEST(OverlayEarlierStore, RestoresFromItsVerifiedSnapshotsWhatStillHoldsBalancedsValues)
{
    struct Case {
        const char* name;
        Earlier earlier;
        int applies; // each made as the earlier release made it
        bool played; // the game moved Balanced's render distance afterwards
        const char* message;
    };
    const char* restored = "Original overlay settings restored. Other settings were kept.";
    const Case cases[] = {
        {"no record, applied once", Earlier::noRecord, 1, false, restored},
        // The newest snapshot was taken with Balanced in effect: the one before it holds the originals.
        {"no record, applied twice", Earlier::noRecord, 2, false, restored},
        {"no record, applied twice, played", Earlier::noRecord, 2, true, restored},
        {"the earlier record, in effect, played", Earlier::recordInEffect, 1, true, restored},
        {"the earlier record, restored since", Earlier::recordRestored, 1, false,
         "Balanced is not in effect; nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHome home(withoutBalancedValues());
        const auto session = sessionOver(home, QStringLiteral("x86_64"));
        const std::vector<std::filesystem::path> files{home.instanceRoot() / "options.txt",
                                                       home.instanceRoot() / "bin" / "runData", home.settingsPath()};
        std::vector<QByteArray> before;
        for (const auto& file : files)
            before.push_back(readFile(file));
        QString first;
        for (int i = 0; i < c.applies; ++i) {
            const QString id = session->applyBalanced().backupId;
            first = first.isEmpty() ? id : first;
        }
        const auto record = recordOf(home);
        if (c.earlier == Earlier::noRecord)
            std::filesystem::remove(record);
        else
            writeFile(record, earlierRecord(files, first, c.earlier == Earlier::recordInEffect, *session->lastPlan()));
        std::vector<QByteArray> expected = before;
        if (c.earlier == Earlier::recordRestored) {
            for (std::size_t i = 0; i < files.size(); ++i)
                expected[i] = readFile(files[i]); // Balanced's values stay: the record says they were put back
        }
        if (c.played) {
            writeFile(files[0], readFile(files[0]).replace("renderDistance:8", "renderDistance:10"));
            expected[0].replace("renderDistance:12", "renderDistance:10"); // the game's value stays
        }

        EXPECT_EQ(session->restoreOverlay().message, QString::fromUtf8(c.message));

        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(readFile(files[i]), expected[i]) << files[i];
    }
}
