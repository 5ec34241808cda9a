// One launch-watch poll on logs of 1 MB and of 100 MB that each grew by 1 KB since the poll
// before. A poll reads only what the logs gained, so both sizes must cost the same.
#include "technic/LaunchWatch.h"

#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

// Nothing runs: the poll's cost is the logs'.
class QuietProcesses final : public orvane::ProcessInspecting {
public:
    // Each answer is false, none or empty, so the watch never sees a game or launcher process.
    bool isProcessRunning(const QString&) const override { return false; }
    bool isApplicationRunning(const QString&) const override { return false; }
    bool isGameJavaRunning() const override { return false; }
    bool isTechnicLauncherJavaRunning() const override { return false; }
    std::optional<orvane::GameJavaArchitecture> gameJavaArchitecture() const override { return std::nullopt; }
    std::vector<orvane::ProcessRecord> processSnapshot() const override { return {}; }
    orvane::GameJavaArchitecture processArchitecture(std::int32_t) const override { return {}; }
};

// 1 KB of log lines without any deciding text.
std::string kilobyteOfLines()
{
    std::string text;
    while (text.size() < 1024)
        text += "[10:03:52] [Client thread/INFO] [jei]: Registering ingredients for a mod\n";
    // The line repeats until the text passes 1024 bytes, is cut to 1023 and gets a newline, so the
    // result is exactly 1024 bytes and ends on a whole line.
    text.resize(1023);
    text += '\n';
    return text;
}

void append(const std::filesystem::path& path, const std::string& bytes)
{
    // Append mode adds the bytes at the end, the way a running game grows its log; the file closes
    // when out leaves scope.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// An instance and a launcher data folder whose three logs hold `megabytes` each.
struct Home {
    std::filesystem::path root;
    std::filesystem::path instance;
    std::filesystem::path data;
    std::vector<std::filesystem::path> logs;

    explicit Home(int megabytes)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-bench-poll-XXXXXX";
        // mkdtemp fills the six X characters in place and creates the folder, so pattern must be
        // writable; the destructor removes everything under root.
        root = ::mkdtemp(pattern.data());
        instance = root / "instance";
        data = root / "data";
        std::filesystem::create_directories(instance / "logs");
        std::filesystem::create_directories(instance / "crash-reports");
        std::filesystem::create_directories(data / "logs");
        logs = {instance / "logs" / "latest.log", instance / "logs" / "fml-client-latest.log",
                data / "logs" / "techniclauncher_2026-12-09.log"};
        std::string megabyte;
        const std::string line = kilobyteOfLines();
        while (megabyte.size() < (std::size_t(1) << 20))
            megabyte += line;
        // 1 << 20 is a multiple of 1024, so the resize keeps whole 1 KB blocks and the megabyte
        // ends on a newline.
        megabyte.resize(std::size_t(1) << 20);
        for (const auto& log : logs) {
            std::ofstream out(log, std::ios::binary);
            for (int i = 0; i < megabytes; ++i)
                out.write(megabyte.data(), std::streamsize(megabyte.size()));
        }
    }
    ~Home() { std::filesystem::remove_all(root); }
};

void observerPoll(benchmark::State& state)
{
    // state.range(0) is the size in megabytes from Arg, 1 or 100; building the logs happens before
    // the timed loop.
    const Home home(int(state.range(0)));
    orvane::LaunchWatch watch(std::make_shared<QuietProcesses>(), home.instance, home.data,
                              QDateTime::currentDateTimeUtc());
    const std::string grown = kilobyteOfLines();
    for (auto _ : state) {
        // Appending is kept out of the timing, so only the poll is measured.
        state.PauseTiming();
        for (const auto& log : home.logs)
            append(log, grown);
        state.ResumeTiming();
        benchmark::DoNotOptimize(watch.poll());
    }
    state.counters["log_MB"] = double(state.range(0));
    // Three logs each grow 1024 bytes per iteration, so a watch that reads only growth shows about
    // 3072 bytes per poll at both sizes.
    state.counters["bytes_read_per_poll_B"] = double(watch.bytesRead()) / double(state.iterations());
}

} // namespace

// The same fixed count of polls at both sizes makes the per-poll counters comparable.
BENCHMARK(observerPoll)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(3000);

BENCHMARK_MAIN();
