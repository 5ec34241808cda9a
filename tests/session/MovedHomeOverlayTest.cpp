#include "session/CompanionSession.h"

#include "platform/PathText.h"
#include "session/OverlayFiles.h"
#include "session/OverlaySession.h"
#include "session/overlay/OverlayOriginals.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

enum class After { moved, linked, anotherInstance, appliedAgain };

// The whole home, Technic's data and Orvane's store with it, where `to` keeps it now.
void moveHome(const FixtureHome& from, const FixtureHome& to, After after)
{
    std::filesystem::remove_all(to.home());
    if (after == After::linked) {
        std::filesystem::create_directory_symlink(from.home(), to.home());
        return;
    }
    std::filesystem::copy(from.home(), to.home(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    std::filesystem::remove_all(from.home());
}

} // namespace

// After Apply the home moved or renamed (the store with it), or is reached through a link: the restore
// finds the record of Balanced's keys for the instance where it is now and puts them back, also after
// another Apply there. A copy of the instance beside it holds Balanced's values too, but the record of
// its files is not its own.
TEST(MovedHomeOverlay, TheRestoreAfterTheHomeMovedPutsBalancedsKeysBack)
{
    struct Case {
        const char* name;
        After after;
        bool instanceFilesRestored;
    };
    const Case cases[] = {
        {"home moved", After::moved, true},
        {"home through a link", After::linked, true},
        {"another instance", After::anotherInstance, false},
        {"applied again where it is now", After::appliedAgain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureHome before(withoutBalancedValues()), after(withoutBalancedValues());
        const std::filesystem::path options = "options.txt", runData = std::filesystem::path("bin") / "runData";
        const QByteArray options0 = readFile(before.instanceRoot() / options),
                         runData0 = readFile(before.instanceRoot() / runData), settings0 = readFile(before.settingsPath());
        sessionOver(before, QStringLiteral("x86_64"))->applyBalanced();
        const QByteArray optionsApplied = readFile(before.instanceRoot() / options),
                         runDataApplied = readFile(before.instanceRoot() / runData);
        ASSERT_NE(optionsApplied, options0);
        ASSERT_NE(readFile(before.settingsPath()), settings0);
        moveHome(before, after, c.after);
        std::filesystem::path instance = after.instanceRoot();
        if (c.after == After::anotherInstance) {
            instance = instance.parent_path() / "tekkit-2-copy";
            std::filesystem::copy(after.instanceRoot(), instance, std::filesystem::copy_options::recursive);
        }

        const auto session = sessionOver(after, QStringLiteral("x86_64"), FileOperations::system(), instance);
        session->discoverAndInspect();
        if (c.after == After::appliedAgain)
            session->applyBalanced();
        EXPECT_TRUE(session->balancedInEffect());
        const RestoreResult result = session->restoreOverlay();

        EXPECT_EQ(result.message, QStringLiteral("Original overlay settings restored. Other settings were kept."));
        EXPECT_EQ(readFile(after.settingsPath()), settings0); // the launcher's, one for every instance
        EXPECT_EQ(readFile(instance / options), c.instanceFilesRestored ? options0 : optionsApplied);
        EXPECT_EQ(readFile(instance / runData), c.instanceFilesRestored ? runData0 : runDataApplied);
        if (c.after == After::moved || c.after == After::appliedAgain) { // no stale entry left behind
            const auto record = OverlayOriginals::decode(readFile(recordOf(after)));
            ASSERT_TRUE(record);
            for (const OverlayOriginal& entry : record->files)
                EXPECT_FALSE(entry.path.startsWith(pathText(before.home()))) << entry.path.toStdString();
        }
        // Done: a second restore finds Balanced in effect nowhere the record names.
        EXPECT_EQ(session->restoreOverlay().message, QStringLiteral("Balanced is not in effect; nothing was changed."));
    }
}
