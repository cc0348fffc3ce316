#include "kernels/pixels/PixelAlloc.h"

#include <cstdlib>
#include <sys/mman.h>

namespace kernels {

uint8_t* AllocPixels(size_t bytes) {
    if (bytes < kHugePageBytes)
        return static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));

    // Round up so the last page can be a huge one too.
    if (bytes > SIZE_MAX - kHugePageBytes)
        return nullptr;
    const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePageBytes, rounded) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Advice only: without huge pages the block still works, just with slower first touches.
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<uint8_t*>(p);
}

} // namespace kernels
