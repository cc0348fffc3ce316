/*
 * Keeps one thread count for the whole process and splits an index range into contiguous parts
 * that run on short-lived threads. ParallelFor asks ThreadCount how many parts it may use, starts
 * a thread for each part but the first, runs the first part itself, and joins every thread before
 * it returns.
 */
#include "effects/kernels/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kernels {

namespace {
std::atomic<int> g_threads{0};
}

void SetThreadCount(int threads) {
    // A negative count is stored as 0, which means one thread per core.
    g_threads.store(threads < 0 ? 0 : threads);
}

int ThreadCount() {
    int n = g_threads.load();
    if (n > 0)
        return n;
    // Asking the system costs a system call; the answer does not change while we run.
    static const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    return cores;
}

void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& fn) {
    if (count == 0)
        return;
    size_t parts = size_t(ThreadCount());
    if (minPerPart > 0)
        parts = std::min(parts, count / minPerPart);
    parts = std::max<size_t>(1, std::min(parts, count));
    if (parts == 1) {
        fn(0, count);
        return;
    }

    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    // The first `extra` parts get one item more: 10 items in 3 parts give base 3 and extra 1, so
    // the ranges are [0,4), [4,7) and [7,10).
    const size_t base = count / parts, extra = count % parts;
    size_t begin = base + (extra > 0 ? 1 : 0);
    const size_t firstEnd = begin;
    for (size_t i = 1; i < parts; ++i) {
        const size_t end = begin + base + (i < extra ? 1 : 0);
        try {
            // std::thread copies fn. The join at the end keeps anything fn refers to alive until
            // every part is done.
            workers.emplace_back(fn, begin, end);
        } catch (...) {
            // No thread to be had: do that part here instead.
            fn(begin, end);
        }
        begin = end;
    }
    // The calling thread takes the first part only after the other threads have started.
    fn(0, firstEnd);
    for (auto& t : workers)
        t.join();
}

} // namespace kernels
