#pragma once
// Splitting a kernel's rows (or columns) across the machine's cores.
//
// Every kernel computes each output element from the input alone, so how the work is split never
// changes a result. Worker threads get raw pointers only.
#include <cstddef>
#include <functional>

namespace kernels {

// Number of threads kernels may use; 0 (the default) means one per core. Tests and benchmarks
// set 1 to measure or check the single-threaded path.
void SetThreadCount(int threads);
int ThreadCount();

// Calls fn(begin, end) on contiguous parts of [0, count) that together cover it once. Splits only
// when each part gets at least `minPerPart` items; the calling thread works on the first part and
// returns when all parts are done.
void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& fn);

} // namespace kernels
