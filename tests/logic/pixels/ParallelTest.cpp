// How kernels share work between threads: every item once, workers kept for the program's life,
// nested and serial calls on the calling thread, several callers at once.
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kernels;

namespace {

// Restores the default thread count even when a check fails.
struct Threads {
    explicit Threads(int n) { SetThreadCount(n); }
    ~Threads() { SetThreadCount(0); }
};

// Runs ParallelFor and counts how often each item was handed out.
std::vector<int> Coverage(size_t count, size_t minPerPart) {
    std::vector<std::atomic<int>> seen(count);
    ParallelFor(count, minPerPart, [&](size_t b, size_t e) {
        EXPECT_LE(b, e);
        EXPECT_LE(e, count);
        for (size_t i = b; i < e; ++i)
            seen[i]++;
    });
    return std::vector<int>(seen.begin(), seen.end());
}

thread_local bool t_counted = false;

} // namespace

TEST(Parallel, EveryItemExactlyOnce) {
    // {threads, items, minimum per part}: more parts than cores, uneven splits, parts refused
    // for being too small, one item, nothing.
    const size_t cases[][3] = {{1, 1000, 1}, {2, 1000, 1},   {3, 1001, 1}, {7, 10, 1},
                               {8, 5, 1},    {4, 1000, 400}, {4, 1, 1},    {4, 0, 1}};
    for (const auto& c : cases) {
        Threads threads{int(c[0])};
        const std::vector<int> seen = Coverage(c[1], c[2]);
        EXPECT_EQ(seen, std::vector<int>(c[1], 1)) << c[0] << " threads, " << c[1] << " items";
    }
}

TEST(Parallel, WorkersAreStartedOnceAndKept) {
    // A thread counts itself the first time it runs a part; threads made per call would keep
    // adding to the count.
    Threads threads(4);
    std::atomic<int> newThreads{0};
    std::set<std::thread::id> ids;
    std::mutex idsLock;
    for (int call = 0; call < 50; ++call)
        ParallelFor(64, 1, [&](size_t, size_t) {
            if (!t_counted) {
                t_counted = true;
                ++newThreads;
            }
            std::lock_guard<std::mutex> lock(idsLock);
            ids.insert(std::this_thread::get_id());
        });
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_LE(newThreads.load(), cores);
    EXPECT_LE(int(ids.size()), cores);
}

TEST(Parallel, NestedAndSerialCallsStayOnTheCallingThread) {
    Threads threads(4);
    std::atomic<int> strayParts{0};
    ParallelFor(8, 1, [&](size_t, size_t) {
        const auto outer = std::this_thread::get_id();
        ParallelFor(1000, 1, [&](size_t b, size_t e) {
            strayParts += std::this_thread::get_id() != outer || b != 0 || e != 1000;
        });
    });
    EXPECT_EQ(strayParts.load(), 0);

    const auto caller = std::this_thread::get_id();
    {
        SerialScope serial;
        { SerialScope inner; }
        ParallelFor(1000, 1, [&](size_t b, size_t e) {
            strayParts += std::this_thread::get_id() != caller || b != 0 || e != 1000;
        });
    }
    EXPECT_EQ(strayParts.load(), 0);

    // Once the scope is gone, the work is split again.
    std::atomic<int> parts{0};
    ParallelFor(1000, 1, [&](size_t, size_t) { ++parts; });
    EXPECT_EQ(parts.load(), 4);
}

TEST(Parallel, SeveralCallersAtOnce) {
    // Batch workers call kernels side by side: each call still covers its own items once.
    Threads threads(2);
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&wrong, t] {
            for (int call = 0; call < 200; ++call) {
                const size_t count = 100 + size_t(t * 37 + call);
                if (Coverage(count, 1) != std::vector<int>(count, 1))
                    ++wrong;
            }
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Parallel, ErrorInAPartReachesTheCallerAndWorkersCarryOn) {
    Threads threads(4);
    EXPECT_THROW(ParallelFor(100, 1,
                             [](size_t b, size_t) {
                                 if (b > 0)
                                     throw std::runtime_error("part failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(Coverage(1000, 1), std::vector<int>(1000, 1));
}
