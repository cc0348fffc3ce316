#pragma once
// Splitting a kernel's rows (or columns) across the machine's cores.
//
// Every kernel computes each output element from the input alone, so how the work is split never
// changes a result. Worker threads get raw pointers only.
//
// The workers are started once, the first time a kernel splits its work, and live until the
// program ends. A kernel called from inside a split part, from a thread that asked to work alone
// (see SerialScope), or while another thread is using the workers runs on the calling thread.
#include <cstddef>
#include <functional>

namespace kernels {

// Number of threads kernels may use; 0 (the default) means one per core. Tests and benchmarks
// set 1 to measure or check the single-threaded path.
void SetThreadCount(int threads);
int ThreadCount();

// While one exists, kernels called on the thread that made it run on that thread alone, whatever
// SetThreadCount says: a caller that already keeps every core busy (one file per worker) gets no
// second level of threads. Scopes nest.
class SerialScope {
public:
    SerialScope();
    ~SerialScope();
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;
};

// Whether kernels called on this thread now run on it alone (a SerialScope, or inside a split
// part): libraries with threads of their own then get one too.
bool SerialHere();

// Calls fn(begin, end) on contiguous parts of [0, count) that together cover it once. Splits only
// when each part gets at least `minPerPart` items; the calling thread works on parts too and
// returns when all parts are done.
void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& fn);

} // namespace kernels
