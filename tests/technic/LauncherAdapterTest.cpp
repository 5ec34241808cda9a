/*
 * Checks how LauncherAdapter questions a scripted process inspector and uses a recording opener.
 * ScriptedInspector turns each query into a prefixed question string, logs it, and answers yes
 * only to strings in its set, so each test can fix both the answers and the exact sequence of
 * questions. errorOf turns a thrown OrvaneError into a value that can be compared. The tests cover
 * three things: the order in which Technic is looked for, which error ensureNothingRunning reports
 * first, and that open passes opener failures through unchanged.
 */
#include "technic/LauncherAdapter.h"

#include "model/OrvaneError.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <set>
#include <system_error>

using namespace orvane;

namespace {

// Answers yes to the questions listed in `yes` and records every question asked, in order.
class ScriptedInspector final : public ProcessInspecting {
public:
    // Exact question strings, prefix included, that get a true answer; anything else is answered
    // false.
    std::set<QString> yes;
    // Mutable because every override is const and still has to log through answer.
    mutable QStringList asked;

    // The "name:" and "bundle:" prefixes keep the kind of query in the log, in the same form as
    // kTechnicQuestions.
    bool isProcessRunning(const QString& nameContaining) const override { return answer("name:" + nameContaining); }
    bool isApplicationRunning(const QString& prefix) const override { return answer("bundle:" + prefix); }
    bool isGameJavaRunning() const override { return answer(QStringLiteral("gameJava")); }
    bool isTechnicLauncherJavaRunning() const override { return answer(QStringLiteral("launcherJava")); }
    std::optional<GameJavaArchitecture> gameJavaArchitecture() const override { return std::nullopt; }
    std::vector<ProcessRecord> processSnapshot() const override { return {}; }
    GameJavaArchitecture processArchitecture(std::int32_t) const override { return {}; }

private:
    // The question is logged before the lookup, so a question answered yes still ends the log,
    // which the prefix checks below rely on.
    bool answer(const QString& question) const
    {
        asked << question;
        return yes.contains(question);
    }
};

class RecordingOpener final : public ApplicationOpener {
public:
    std::vector<std::filesystem::path> opened;
    // Runs before the path is recorded, so a throwing fail leaves opened unchanged.
    std::function<void()> fail;
    void open(const std::filesystem::path& target) override
    {
        if (fail)
            fail();
        opened.push_back(target);
    }
};

// The expected order of isTechnicRunning's questions: bundle prefix, then two name spellings, then
// the launcher's Java.
const QStringList kTechnicQuestions = {"bundle:net.technicpack", "name:TechnicLauncher", "name:Technic Launcher",
                                       "launcherJava"};

// Returns the OrvaneError the action throws, or nullopt if it returns normally; other exception
// types escape and fail the test.
template <class Action>
std::optional<OrvaneError> errorOf(Action action)
{
    try {
        action();
    } catch (const OrvaneError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(LauncherAdapter, TechnicTestAsksInOrderAndStopsAtTheFirstYes)
{
    auto processes = std::make_shared<ScriptedInspector>();
    const LauncherAdapter adapter(std::make_shared<RecordingOpener>(), processes);

    // With no yes answers, all four questions are asked.
    EXPECT_FALSE(adapter.isTechnicRunning());
    EXPECT_EQ(processes->asked, kTechnicQuestions);

    // Example: with answered = 1, only "name:TechnicLauncher" says yes, so the log must be exactly
    // the first two questions and the last two are never asked.
    for (qsizetype answered = 0; answered < kTechnicQuestions.size(); ++answered) {
        processes->asked.clear();
        processes->yes = {kTechnicQuestions[answered]};
        EXPECT_TRUE(adapter.isTechnicRunning()) << kTechnicQuestions[answered].toStdString();
        EXPECT_EQ(processes->asked, kTechnicQuestions.mid(0, answered + 1));
    }
}

TEST(LauncherAdapter, EnsureNothingRunningReportsTechnicFirst)
{
    auto processes = std::make_shared<ScriptedInspector>();
    const LauncherAdapter adapter(std::make_shared<RecordingOpener>(), processes);

    EXPECT_EQ(errorOf([&] { adapter.ensureNothingRunning(); }), std::nullopt);
    // The game's Java is asked about only after every Technic question.
    EXPECT_EQ(processes->asked, kTechnicQuestions + QStringList {"gameJava"});

    processes->yes = {"gameJava"};
    EXPECT_EQ(errorOf([&] { adapter.ensureNothingRunning(); }), OrvaneError::minecraftRunning());

    // With both running, the Technic error wins over the Minecraft one.
    processes->yes = {"gameJava", "launcherJava"};
    EXPECT_EQ(errorOf([&] { adapter.ensureNothingRunning(); }), OrvaneError::technicRunning());
    processes->yes = {"gameJava", "name:Technic Launcher"};
    // The log is cleared so the next check sees only this call's questions.
    processes->asked.clear();
    EXPECT_EQ(errorOf([&] { adapter.ensureNothingRunning(); }), OrvaneError::technicRunning());
    // A yes from a Technic name ends the check before the game's Java is asked about.
    EXPECT_FALSE(processes->asked.contains("gameJava"));
}

TEST(LauncherAdapter, OpenForwardsAndPassesErrorsOnUnchanged)
{
    auto opener = std::make_shared<RecordingOpener>();
    LauncherAdapter adapter(opener, std::make_shared<ScriptedInspector>());
    adapter.open("/Applications/Technic Launcher.app");
    EXPECT_EQ(opener->opened, std::vector<std::filesystem::path> {"/Applications/Technic Launcher.app"});

    // A non-Orvane std::system_error has to arrive with its error code intact, compared here
    // through std::errc.
    opener->fail = [] { throw std::system_error(ENOENT, std::generic_category(), "start xdg-open"); };
    try {
        adapter.open("/x.jar");
        FAIL() << "the opener's failure was swallowed";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // An OrvaneError from the opener must also come back equal to the one thrown.
    opener->fail = [] { throw OrvaneError::launchObservationFailed("open exited 1 for /x"); };
    EXPECT_EQ(errorOf([&] { adapter.open("/x"); }), OrvaneError::launchObservationFailed("open exited 1 for /x"));
}
