// A stand-in for the Technic launcher as players run it (`java -jar TechnicLauncher.jar`), for tests
// that watch real processes. After a pause it logs "Running <command>", as the launcher does when
// Play is pressed, starts that command as its child with the child's output appended to the log (as
// the launcher relays the game's console), waits for it, and stays a while.
//
//   FAKE_LAUNCHER_LOG=<file>        the launcher's log (appended to)
//   FAKE_LAUNCHER_DELAY=<secs>      the pause before Play (default 0)
//   FAKE_LAUNCHER_PLAY=<command>    the game's command, one argument per line
//   FAKE_LAUNCHER_STAY=<secs>       how long to stay after Play (default 30)
//   FAKE_LAUNCHER_NO_REAP=1         never reap the game: once it ends it stays a zombie
//
// The game inherits the environment without the FAKE_LAUNCHER_ variables.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double seconds(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

std::vector<std::string> lines(const char* text)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            out.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

} // namespace

int main()
{
    const char* log = std::getenv("FAKE_LAUNCHER_LOG");
    const char* play = std::getenv("FAKE_LAUNCHER_PLAY");
    if (!log || !play)
        return 2;
    const bool reap = std::getenv("FAKE_LAUNCHER_NO_REAP") == nullptr;
    const double stay = seconds("FAKE_LAUNCHER_STAY", 30);
    ::usleep(useconds_t(seconds("FAKE_LAUNCHER_DELAY", 0) * 1e6));

    const std::vector<std::string> command = lines(play);
    if (command.empty())
        return 2;
    const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0)
        return 2;
    std::string running = "[B#910] 2026-12-09 10:03:41 Running";
    for (const std::string& argument : command)
        running += " " + argument;
    running += "\n";
    if (::write(out, running.data(), running.size()) < 0)
        return 2;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "FAKE_LAUNCHER_", 14) != 0)
            environment.emplace_back(*entry);
    }
    const pid_t game = ::fork();
    if (game == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (reap && game > 0) {
        int status = 0;
        ::waitpid(game, &status, 0);
    }
    ::usleep(useconds_t(stay * 1e6));
    return 0;
}
