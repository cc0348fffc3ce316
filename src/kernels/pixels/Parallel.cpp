#include "kernels/pixels/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kernels {

namespace {

std::atomic<int> g_threads{0};

// Set on pool workers for good and on a caller while its parts run, so that a kernel called
// from inside a part does its work where it is instead of waiting for busy workers.
thread_local bool t_insidePart = false;
thread_local int t_serialScopes = 0;

int Cores() {
    // Asking the system costs a system call; the answer does not change while we run.
    static const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    return cores;
}

// Threads started once and kept: one fewer than the cores, as the caller works too. One job at
// a time; its parts are handed out one by one under the lock, so a worker that wakes late finds
// nothing left rather than a part of the next job.
class Pool {
public:
    static Pool& Instance() {
        static Pool pool(Cores() - 1);
        return pool;
    }

    // Runs the parts of fn on the workers and the calling thread. False when another thread is
    // using the pool; the caller then does the work itself.
    bool Run(size_t count, size_t parts, const std::function<void(size_t, size_t)>& fn) {
        std::unique_lock<std::mutex> use(m_Use, std::try_to_lock);
        if (!use.owns_lock())
            return false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Fn = &fn;
            m_Count = count;
            m_Parts = parts;
            m_Next = 0;
            m_Done = 0;
            m_Error = nullptr;
            ++m_Job;
        }
        m_Wake.notify_all();
        t_insidePart = true;
        Work(m_Job);
        t_insidePart = false;
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Finished.wait(lock, [this] { return m_Done == m_Parts; });
        m_Fn = nullptr;
        if (m_Error)
            std::rethrow_exception(m_Error);
        return true;
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_all();
        for (auto& t : m_Threads)
            t.join();
    }

private:
    explicit Pool(int workers) {
        for (int i = 0; i < workers; ++i) {
            try {
                m_Threads.emplace_back([this] { Loop(); });
            } catch (...) {
                // Fewer workers only means the others (and the caller) take more parts.
                break;
            }
        }
    }

    void Loop() {
        t_insidePart = true;
        uint64_t seen = 0;
        for (;;) {
            uint64_t job;
            {
                std::unique_lock<std::mutex> lock(m_Lock);
                m_Wake.wait(lock, [&] { return m_Stop || m_Job != seen; });
                if (m_Stop)
                    return;
                job = seen = m_Job;
            }
            Work(job);
        }
    }

    // Takes parts of job `job` until none is left.
    void Work(uint64_t job) {
        for (;;) {
            size_t part;
            const std::function<void(size_t, size_t)>* fn;
            size_t begin, end;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Job != job || m_Next == m_Parts)
                    return;
                part = m_Next++;
                fn = m_Fn;
                const size_t base = m_Count / m_Parts, extra = m_Count % m_Parts;
                begin = part * base + std::min(part, extra);
                end = begin + base + (part < extra ? 1 : 0);
            }
            std::exception_ptr error;
            try {
                (*fn)(begin, end);
            } catch (...) {
                error = std::current_exception();
            }
            bool last;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (error && !m_Error)
                    m_Error = error;
                last = ++m_Done == m_Parts;
            }
            if (last)
                m_Finished.notify_all();
        }
    }

    std::mutex m_Use; // held by the thread whose job is running
    std::mutex m_Lock;
    std::condition_variable m_Wake, m_Finished;
    std::vector<std::thread> m_Threads;
    const std::function<void(size_t, size_t)>* m_Fn = nullptr;
    size_t m_Count = 0, m_Parts = 0, m_Next = 0, m_Done = 0;
    uint64_t m_Job = 0;
    bool m_Stop = false;
    std::exception_ptr m_Error;
};

} // namespace

void SetThreadCount(int threads) {
    g_threads.store(threads < 0 ? 0 : threads);
}

int ThreadCount() {
    const int n = g_threads.load();
    return n > 0 ? n : Cores();
}

SerialScope::SerialScope() {
    ++t_serialScopes;
}

SerialScope::~SerialScope() {
    --t_serialScopes;
}

bool SerialHere() {
    return t_insidePart || t_serialScopes > 0 || ThreadCount() == 1;
}

void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& fn) {
    if (count == 0)
        return;
    size_t parts = size_t(ThreadCount());
    if (minPerPart > 0)
        parts = std::min(parts, count / minPerPart);
    parts = std::max<size_t>(1, std::min(parts, count));
    if (parts == 1 || t_insidePart || t_serialScopes > 0 || !Pool::Instance().Run(count, parts, fn))
        fn(0, count);
}

} // namespace kernels
