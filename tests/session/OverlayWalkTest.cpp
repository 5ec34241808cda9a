// Seeded walks through a player's month: Apply, restore, Back up settings, the game, the launcher
// and pack updates on two instances sharing the launcher's settings.json, and kills at a write of
// Apply or the restore followed by a fresh start. After every step the files on disk are checked:
// a key Balanced is in effect on goes back to its value from before Balanced (or to one set since),
// every other key stays, a file Balanced is not in effect on keeps every byte, and the text is true.
#include "session/CompanionSession.h"

#include "model/OrvaneError.h"
#include "session/PlanResolver.h"
#include "session/OverlayFiles.h"
#include "session/OverlaySession.h"
#include "session/overlay/OverlayKeyValue.h"
#include "support/FaultyFileOperations.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

using namespace orvane;
using namespace orvane::test;

namespace {

using Op = FaultyFileOperations::Op;

struct Killed {}; // thrown at a write, never caught as a failure: the process is gone

enum class Kind { apply, restore, backup, game, launcher, packUpdate, optionsReplaced, killApply, killRestore };
const char* const kKindNames[] = {"apply", "restore", "backup", "game", "launcher", "packUpdate", "optionsReplaced",
                                  "killApply", "killRestore"};

struct Step {
    Kind kind;
    int instance; // 0 or 1
    int at;       // the write a kill comes at (1-based)
};

const QString kRestored = QStringLiteral("Original overlay settings restored. Other settings were kept.");
const QString kNotInEffect = QStringLiteral("Balanced is not in effect; nothing was changed.");

// One overlay file and Balanced's effect on it as the walk follows it: for each key an Apply wrote
// since the last restore, its value from before (absent: none) and the value written.
struct Followed {
    std::filesystem::path path;
    bool options = false;
    std::map<QString, std::pair<std::optional<QJsonValue>, QJsonValue>> effects;
};

class Walk final {
public:
    explicit Walk(const std::vector<Step>& steps) : m_steps(steps)
    {
        FixtureHome::Options options = withoutBalancedValues();
        options.useMojangJava = false;
        m_home.emplace(options);
        m_roots[1] = m_home->root() / "Packs" / "tekkit-2";
        FixtureHome::writeInstance(m_roots[1], options.instanceContent);
        m_roots[0] = m_home->instanceRoot();
        m_files->beforeEach = [this](Op op, const std::filesystem::path&) {
            if (m_killIn > 0 && op != Op::readRegularFile && op != Op::removeFile && op != Op::syncDirectory
                && op != Op::syncFileSystem && --m_killIn == 0)
                throw Killed{};
        };
        m_settings = {m_home->settingsPath(), false, {}};
        for (int i = 0; i < 2; ++i) {
            m_sessions[i] = open(i);
            m_options[i] = {m_roots[i] / "options.txt", true, {}};
            m_runData[i] = {m_roots[i] / "bin" / "runData", false, {}};
        }
    }

    // The first failure, naming the step; nothing when the walk holds.
    std::optional<std::string> run()
    {
        for (std::size_t i = 0; i < m_steps.size(); ++i) {
            if (auto failure = take(m_steps[i]))
                return "step " + std::to_string(i + 1) + ": " + *failure;
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<CompanionSession> open(int i)
    {
        return sessionOver(*m_home, QStringLiteral("x86_64"), m_files, m_roots[i]);
    }

    std::vector<Followed*> filesOf(int i) { return {&m_options[i], &m_runData[i], &m_settings}; }

    std::optional<std::string> take(const Step& step)
    {
        const int i = step.instance;
        switch (step.kind) {
        case Kind::apply: return apply(i, false);
        case Kind::killApply: m_killIn = step.at; return apply(i, true);
        case Kind::restore: return restore(i, false);
        case Kind::killRestore: m_killIn = step.at; return restore(i, true);
        case Kind::backup:
            m_before = held();
            m_sessions[i]->createManualSnapshot();
            return unchangedAll("Back up settings");
        case Kind::game: rewrite(m_options[i], {{"renderDistance", "16"}, {"maxFps", "144"}, {"key_key.sprint", "29"}}); break;
        case Kind::launcher: rewrite(m_settings, {{"memory", 8}, {"javaArgs", "-XX:+UseG1GC"}}); break;
        case Kind::packUpdate: rewrite(m_runData[i], {{"memory", "2048"}, {"packBuild", "1.2.7"}}); break;
        case Kind::optionsReplaced:
            writeFile(m_options[i].path, "renderDistance:6\nlang:en_US\n");
            break;
        }
        return std::nullopt;
    }

    static void rewrite(Followed& file, const QJsonObject& changes)
    {
        QJsonObject values = overlayValues(bytesAt(file.path), file.options);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            values.insert(it.key(), it.value());
        if (!file.options) {
            writeFile(file.path, QJsonDocument(values).toJson(QJsonDocument::Compact));
            return;
        }
        QByteArray text;
        for (auto it = values.begin(); it != values.end(); ++it)
            text += (it.key() + QLatin1Char(':') + it.value().toString() + QLatin1Char('\n')).toUtf8();
        writeFile(file.path, text);
    }

    std::map<std::filesystem::path, std::optional<QByteArray>> held()
    {
        std::map<std::filesystem::path, std::optional<QByteArray>> now;
        for (int i = 0; i < 2; ++i)
            for (Followed* file : filesOf(i))
                now[file->path] = bytesAt(file->path);
        return now;
    }

    std::optional<std::string> unchangedAll(const std::string& what)
    {
        return held() == m_before ? std::nullopt : std::optional(what + " changed an overlay file");
    }

    // The keys Balanced writes to `file` and their values, as the plan applied says; runData also gains
    // the Java version where it names none.
    std::map<QString, QJsonValue> balancedKeysOf(const Followed& file, const OverlayPlan& plan, const QJsonObject& before)
    {
        if (file.options)
            return balancedKeys(plan, OverlayFile::options);
        if (&file == &m_settings)
            return balancedKeys(plan, OverlayFile::settings);
        auto keys = balancedKeys(plan, OverlayFile::runData);
        if (!before.contains(QStringLiteral("java")))
            keys[QStringLiteral("java")] = QStringLiteral("1.8");
        return keys;
    }

    std::optional<std::string> apply(int i, bool killed)
    {
        m_before = held();
        try {
            m_sessions[i]->applyBalanced();
        } catch (const Killed&) {
            m_sessions[i] = open(i);
        } catch (const OrvaneError& error) {
            if (killed)
                return "Apply failed after a kill: " + error.description().toStdString();
            return unchangedAll("a refused Apply");
        }
        m_killIn = 0;
        if (!killed && !m_sessions[i]->balancedInEffect())
            return std::string("the window offers no restore after Apply");
        const OverlayPlan plan = PlanResolver::resolve(m_sessions[i]->refreshCapability(), m_sessions[i]->inspect());
        for (Followed* file : filesOf(i)) {
            const auto before = m_before[file->path];
            const auto now = bytesAt(file->path);
            if (now == before && (killed || (file == &m_settings && !before)))
                continue; // not written (a kill came first, or there is no settings.json)
            const QJsonObject was = overlayValues(before, file->options);
            QJsonObject expected = was;
            const auto keys = balancedKeysOf(*file, plan, was);
            for (const auto& [key, value] : keys)
                expected.insert(key, value);
            if (overlayValues(now, file->options) != expected)
                return "Apply left " + file->path.string() + " as " + now.value_or("(absent)").toStdString();
            for (const auto& [key, value] : keys) {
                const auto found = file->effects.find(key);
                const bool inEffect = found != file->effects.end() && was.value(key) == found->second.second;
                const auto origin = inEffect ? found->second.first
                                             : (was.contains(key) ? std::optional(was.value(key)) : std::nullopt);
                file->effects[key] = {origin, value};
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> restore(int i, bool killed)
    {
        m_before = held();
        bool inEffect = false;
        std::map<Followed*, QJsonObject> expected;
        for (Followed* file : filesOf(i)) {
            const QJsonObject was = overlayValues(m_before[file->path], file->options);
            QJsonObject values = was;
            for (const auto& [key, effect] : file->effects) {
                if (was.value(key) != effect.second || !was.contains(key))
                    continue;
                inEffect = inEffect || effect.first != effect.second; // a key Balanced left as it was is not
                if (effect.first)
                    values.insert(key, *effect.first);
                else
                    values.remove(key);
            }
            expected[file] = values;
        }
        std::optional<QString> message;
        try {
            message = m_sessions[i]->restoreOverlay().message;
        } catch (const Killed&) {
            m_sessions[i] = open(i);
        } catch (const OrvaneError& error) {
            if (inEffect)
                return "a restore with Balanced in effect failed: " + error.description().toStdString();
            if (auto failure = unchangedAll("a refused restore"))
                return failure;
        }
        m_killIn = 0;
        for (Followed* file : filesOf(i)) {
            const auto now = bytesAt(file->path);
            const QJsonObject was = overlayValues(m_before[file->path], file->options);
            const bool moved = now != m_before[file->path];
            if (expected[file] == was ? moved : moved && overlayValues(now, file->options) != expected[file])
                return "the restore left " + file->path.string() + " as " + now.value_or("(absent)").toStdString();
            if (!killed || moved || expected[file] == was)
                file->effects.clear();
        }
        if (message && *message != (inEffect || held() != m_before ? kRestored : kNotInEffect))
            return "the restore said \"" + message->toStdString() + "\"";
        if (message && m_sessions[i]->balancedInEffect())
            return std::string("the window offers a restore that would do nothing");
        return std::nullopt;
    }

    std::vector<Step> m_steps;
    std::optional<FixtureHome> m_home;
    std::filesystem::path m_roots[2];
    std::shared_ptr<FaultyFileOperations> m_files = std::make_shared<FaultyFileOperations>();
    std::unique_ptr<CompanionSession> m_sessions[2];
    Followed m_options[2], m_runData[2], m_settings;
    std::map<std::filesystem::path, std::optional<QByteArray>> m_before;
    int m_killIn = 0;
};

std::vector<Step> walkOf(unsigned seed)
{
    std::mt19937 random(seed);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Step> steps(std::size_t(25 + below(16)));
    // Apply and the restore come most often: they are what is under test.
    const Kind weighted[] = {Kind::apply,    Kind::apply,     Kind::restore,    Kind::restore,         Kind::restore,
                             Kind::backup,   Kind::game,      Kind::game,       Kind::launcher,        Kind::packUpdate,
                             Kind::optionsReplaced, Kind::killApply, Kind::killApply, Kind::killRestore, Kind::killRestore};
    // A first Apply makes 17 write calls (snapshot, record, the three files), a restore about 11.
    for (Step& step : steps)
        step = {weighted[below(int(std::size(weighted)))], below(2), 1 + below(20)};
    return steps;
}

std::string describe(const std::vector<Step>& steps)
{
    std::ostringstream text;
    for (const Step& step : steps) {
        text << kKindNames[int(step.kind)] << (step.instance ? "B" : "A");
        if (step.kind == Kind::killApply || step.kind == Kind::killRestore)
            text << "@" << step.at;
        text << " ";
    }
    return text.str();
}

// The shortest walk still failing that leaving out single steps reaches.
std::vector<Step> shortened(std::vector<Step> steps)
{
    for (std::size_t i = steps.size(); i-- > 0;) {
        std::vector<Step> fewer = steps;
        fewer.erase(fewer.begin() + std::ptrdiff_t(i));
        if (Walk(fewer).run())
            steps = std::move(fewer);
    }
    return steps;
}

} // namespace

TEST(OverlayWalk, EveryStepOfAPlayersMonthLeavesTheFilesAsBalancedsEffectSays)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::vector<Step> steps = walkOf(seed);
        if (const auto failure = Walk(steps).run()) {
            const std::vector<Step> shortest = shortened(steps);
            ADD_FAILURE() << "seed " << seed << ": " << *failure << "\n  shortest: " << describe(shortest) << "\n  "
                          << Walk(shortest).run().value_or("(passes alone)");
        }
    }
}
