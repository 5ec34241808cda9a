#include "session/CompanionSession.h"

#include "records/KilledChild.h"
#include "session/SessionHarness.h"
#include "support/FaultyFileOperations.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace orvane;
using namespace orvane::test;
using Op = FaultyFileOperations::Op;

namespace {

const QString kHead = QStringLiteral(
    "A restore of New World was interrupted and is not finished, so Orvane will not open Technic for this "
    "instance. ");

// A world restore of the fixture's New World killed right before its third swap.
void interruptWorldRestore(const FixtureHome& home)
{
    SessionHarness rig;
    rig.build(home)->backUpWorlds();
    writeFile(home.instanceRoot() / "saves/New World/level.dat", "played since");
    writeFile(home.instanceRoot() / "saves/New World/region/r.0.0.mca", "played since");
    auto swaps = std::make_shared<int>(0);
    ASSERT_TRUE(killedWhen([=](Op op, const std::filesystem::path&) { return op == Op::swap && ++*swaps == 3; },
                           [&](const std::shared_ptr<FaultyFileOperations>& files) {
                               SessionHarness killed;
                               killed.files = files;
                               killed.build(home)->restoreWorlds();
                           }));
}

} // namespace

// While a restore's record is on disk, readiness refuses for the instance and says what the drive that
// holds it needs now; once the start-up recovery ends it, the instance is offered again.
TEST(UnfinishedRestoreReadiness, RefusesNamingTheWorldAndWhatItsDriveNeedsUntilTheRestoreIsEnded)
{
    struct Case {
        const char* name;
        std::function<void(FaultyFileOperations&)> drive;
        QString whatToDo;
    };
    const Case cases[] = {
        {"read-only", [](FaultyFileOperations& f) { f.failFrom(Op::writeAtomically, 1, EROFS); },
         QStringLiteral("The drive that holds it is read-only: make it writable, then start Orvane again.")},
        {"full, refusing a write", [](FaultyFileOperations& f) { f.failFrom(Op::writeAtomically, 1, ENOSPC); },
         QStringLiteral("The drive that holds it is full: free some space on it, then start Orvane again.")},
        {"full, by its free space", [](FaultyFileOperations& f) { f.reportAvailableBytes(4096); },
         QStringLiteral("The drive that holds it is full: free some space on it, then start Orvane again.")},
        {"writable: not ended yet", [](FaultyFileOperations&) {},
         QStringLiteral("Orvane could not finish or undo it yet: start Orvane again to try once more.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureHome home;
        interruptWorldRestore(home);
        SessionHarness rig;
        auto files = std::make_shared<FaultyFileOperations>();
        c.drive(*files);
        rig.files = files;
        const auto session = rig.build(home);

        const HandoffReadinessReport refused = session->handoffReadiness(rig.environment);
        EXPECT_EQ(refused.setupKind, HandoffSetupKind::finishInterruptedRestore);
        EXPECT_EQ(refused.state, HandoffReadinessState::blocked);
        EXPECT_FALSE(refused.canOpenTechnic);
        EXPECT_FALSE(refused.canApplyBalanced);
        ASSERT_FALSE(refused.requiredActions.empty());
        EXPECT_EQ(refused.requiredActions.front(), kHead + c.whatToDo);
        try {
            session->openTechnic();
            ADD_FAILURE() << "Technic was opened over a mixed world";
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error.description(), kHead + c.whatToDo);
        }
        EXPECT_TRUE(rig.opener->opened().empty());

        // The next start, on a drive that takes writes again.
        SessionHarness restarted;
        const auto next = restarted.build(home);
        EXPECT_EQ(next->endInterruptedRestores(),
                  std::vector{QStringLiteral("An interrupted restore of New World was finished.")});
        const HandoffReadinessReport ready = next->handoffReadiness(restarted.environment);
        EXPECT_NE(ready.setupKind, HandoffSetupKind::finishInterruptedRestore);
        EXPECT_TRUE(ready.canOpenTechnic);
        EXPECT_TRUE(next->endInterruptedRestores().empty());
    }
}
