/*
 * Splits a count of items into contiguous index runs and works through them on a few threads;
 * threadsForFiles picks how many threads a pass over files gets.
 */
#include "platform/ParallelRuns.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

constexpr std::size_t kParallelFiles = 256;
constexpr unsigned kMostThreads = 8;

} // namespace

unsigned threadsForFiles(std::size_t files)
{
    return files < kParallelFiles ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void runInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& run)
{
    if (threads <= 1 || count < 2) {
        run(0, count);
        return;
    }
    // Every thread is joined before anything `run` uses goes, whatever happens here.
    struct Joined {
        std::vector<std::thread> threads;
        ~Joined()
        {
            for (std::thread& thread : threads)
                thread.join();
        }
    } started;
    std::vector<unsigned> left;
    for (unsigned t = 1; t < threads; ++t) {
        // Run t covers count*t/threads up to count*(t+1)/threads. With count 10 and 3 threads the
        // runs are 0–3, 3–6 and 6–10, with no gap or overlap.
        const std::size_t first = count * t / threads, last = count * (t + 1) / threads;
        try {
            started.threads.emplace_back([&run, first, last] { run(first, last); });
        } catch (const std::system_error&) {
            // A thread that cannot start throws std::system_error; its run is remembered and done
            // below on the caller's thread.
            left.push_back(t);
        }
    }
    // Run 0 ends at count/threads, exactly where run 1 begins.
    run(0, count / threads);
    for (const unsigned t : left)
        run(count * t / threads, count * (t + 1) / threads);
}

} // namespace orvane
