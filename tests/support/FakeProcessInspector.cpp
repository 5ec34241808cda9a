#include "support/FakeProcessInspector.h"

#include <algorithm>

namespace orvane::test {

FakeProcessInspector::FakeProcessInspector() : FakeProcessInspector(std::vector<Answers>{Answers{}}) {}

FakeProcessInspector::FakeProcessInspector(std::vector<Answers> script) : m_script(std::move(script))
{
    if (m_script.empty())
        m_script.emplace_back();
}

void FakeProcessInspector::nextPoll()
{
    const std::lock_guard lock(m_mutex);
    ++m_poll;
}

int FakeProcessInspector::pollIndex() const
{
    const std::lock_guard lock(m_mutex);
    return m_poll;
}

std::vector<QString> FakeProcessInspector::questions() const
{
    const std::lock_guard lock(m_mutex);
    return m_questions;
}

void FakeProcessInspector::clearQuestions()
{
    const std::lock_guard lock(m_mutex);
    m_questions.clear();
}

void FakeProcessInspector::setOnQuestion(std::function<void(const QString&)> hook)
{
    const std::lock_guard lock(m_mutex);
    m_onQuestion = std::move(hook);
}

FakeProcessInspector::Answers FakeProcessInspector::current(const QString& question) const
{
    std::function<void(const QString&)> hook;
    {
        const std::lock_guard lock(m_mutex);
        m_questions.push_back(question);
        hook = m_onQuestion;
    }
    if (hook)
        hook(question);
    const std::lock_guard lock(m_mutex);
    return m_script[std::min<std::size_t>(std::size_t(m_poll), m_script.size() - 1)];
}

bool FakeProcessInspector::isProcessRunning(const QString& nameContaining) const
{
    const Answers answers = current(QStringLiteral("name:") + nameContaining);
    return std::any_of(answers.processNames.begin(), answers.processNames.end(), [&](const QString& name) {
        return name.contains(nameContaining, Qt::CaseInsensitive);
    });
}

bool FakeProcessInspector::isApplicationRunning(const QString& bundleIdentifierPrefix) const
{
    const Answers answers = current(QStringLiteral("bundle:") + bundleIdentifierPrefix);
    return std::any_of(answers.bundleIdentifiers.begin(), answers.bundleIdentifiers.end(), [&](const QString& id) {
        return id.toLower().startsWith(bundleIdentifierPrefix.toLower());
    });
}

bool FakeProcessInspector::isGameJavaRunning() const
{
    return current(QStringLiteral("gameJava")).gameJava;
}

bool FakeProcessInspector::isTechnicLauncherJavaRunning() const
{
    return current(QStringLiteral("launcherJava")).technicLauncherJava;
}

std::optional<GameJavaArchitecture> FakeProcessInspector::gameJavaArchitecture() const
{
    return current(QStringLiteral("architecture")).architecture;
}

int FakeProcessInspector::gameRunStart() const
{
    const std::lock_guard lock(m_mutex);
    const auto last = int(m_script.size()) - 1;
    int poll = std::min(m_poll, last);
    while (poll > 0 && m_script[std::size_t(poll - 1)].gameJava)
        --poll;
    return poll;
}

std::vector<ProcessRecord> FakeProcessInspector::processSnapshot() const
{
    const Answers answers = current(QStringLiteral("processes"));
    std::vector<ProcessRecord> table{{1, 0, 1, QStringLiteral("init"), QString()}};
    std::optional<std::int32_t> launcher;
    if (answers.technicLauncherJava) {
        table.push_back({100, 1, 50, QStringLiteral("java"), QStringLiteral("java -jar /home/player/TechnicLauncher.jar")});
        launcher = 100;
    }
    std::int32_t pid = 200;
    for (const QString& name : answers.processNames) {
        if (name == QLatin1String("java")) // the game's, shown below
            continue;
        table.push_back({pid, 1, 60, name, QString()});
        if (!launcher && name.contains(QLatin1String("Technic"), Qt::CaseInsensitive))
            launcher = pid;
        ++pid;
    }
    if (answers.gameJava) {
        const int run = gameRunStart();
        table.push_back({std::int32_t(4000 + run), launcher.value_or(1), std::uint64_t(1000 + run), QStringLiteral("java"),
                         QStringLiteral("java -Xmx4096m net.minecraft.launchwrapper.Launch --tweakClass "
                                        "net.minecraftforge.fml.common.launcher.FMLTweaker")});
    }
    return table;
}

GameJavaArchitecture FakeProcessInspector::processArchitecture(std::int32_t) const
{
    return current(QStringLiteral("architecture")).architecture.value_or(
        GameJavaArchitecture{QStringLiteral("unknown"), false});
}

FakeProcessInspector::Answers FakeProcessInspector::technicApp()
{
    Answers answers;
    answers.processNames = QStringList{QStringLiteral("Technic Launcher")};
    answers.bundleIdentifiers = QStringList{QStringLiteral("net.technicpack.launcher")};
    return answers;
}

FakeProcessInspector::Answers FakeProcessInspector::technicAndGame(const QString& architecture, bool translated)
{
    Answers answers = technicApp();
    answers.processNames.append(QStringLiteral("java"));
    answers.gameJava = true;
    answers.architecture = GameJavaArchitecture{architecture, translated};
    return answers;
}

} // namespace orvane::test
