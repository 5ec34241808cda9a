#pragma once

#include "technic/ProcessInspecting.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

// Which Java processes are one instance's game, judged from one look at the process table. A Java
// counts when its command line names this instance's game folder (its "--gameDir", else anywhere in
// it), or when it carries a game marker and descends from a Technic launcher. Minecraft servers, the
// launcher itself and a Java whose "--gameDir" names another folder never count.
class GameJavaClassifier final {
public:
    // `launcherPid`: a launcher Orvane started itself, whatever its name (any Technic launcher
    // process counts as a launcher too).
    explicit GameJavaClassifier(std::optional<std::filesystem::path> instanceRoot,
                                std::optional<std::int32_t> launcherPid = std::nullopt);

    // Whether `process`, one of the processes `now` shows, is this instance's game.
    bool isGame(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const;

    // The games among `now`, in table order: what "is the game running?" is answered from. Without
    // an instance folder, every Java that may be a game (a game marker or a "--gameDir", neither a
    // server nor the launcher) counts.
    std::vector<ProcessRecord> games(const std::vector<ProcessRecord>& now) const;

    // A command line naming a TechnicLauncher.jar, or a net.technicpack system property or class.
    static bool hasTechnicLauncherMarker(const QString& text);
    // A command line with something of the game in it (Minecraft, Forge, the pack's name).
    static bool hasGameMarker(const QString& text);
    // A Minecraft server's command line ("nogui", a server main class or tweaker).
    static bool isServer(const QString& commandLine);
    // The folder a game's command line gives with "--gameDir", without a trailing "/".
    static std::optional<QString> gameFolder(const QString& commandLine);

private:
    bool isLauncher(const ProcessRecord& process) const;
    bool descendsFromLauncher(const ProcessRecord& process, const std::vector<ProcessRecord>& now) const;
    bool namesInstance(const QString& commandLine) const;
    bool isInstance(const QString& folder) const;
    bool mayBeAnInstancesGame(const ProcessRecord& process) const;

    // The instance folder as given and, when links lead elsewhere, as they resolve: a launcher may
    // name either. Empty when no instance is known.
    std::vector<QString> m_instance;
    std::optional<std::int32_t> m_launcherPid;
};

} // namespace orvane
