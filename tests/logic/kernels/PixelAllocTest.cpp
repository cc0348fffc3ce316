/*
 * AllocPixels hands out blocks that free() releases. Requests of at least kHugePageBytes come back
 * aligned to that size. Zero-byte and tiny requests still give a pointer, and a request too large
 * to satisfy gives null.
 */
#include "effects/kernels/PixelAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kernels;

TEST(PixelAlloc, LargeBlocksAreHugePageAlignedAndUsable) {
    // The sizes are exactly one huge page, one byte past it, and a 6000 x 4000 RGB picture.
    for (size_t bytes : {kHugePageBytes, kHugePageBytes + 1, size_t(6000) * 4000 * 3}) {
        uint8_t* p = AllocPixels(bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHugePageBytes, 0u) << bytes;
        std::memset(p, 0xAB, bytes);
        EXPECT_EQ(p[bytes - 1], 0xAB);
        std::free(p); // must be releasable by free(), as a wxImage does
    }
}

TEST(PixelAlloc, SmallAndEmptyRequestsGiveMemory) {
    for (size_t bytes : {size_t(0), size_t(1), size_t(3 * 17)}) {
        uint8_t* p = AllocPixels(bytes);
        ASSERT_NE(p, nullptr) << bytes;
        std::memset(p, 1, bytes);
        std::free(p);
    }
}

TEST(PixelAlloc, ImpossibleRequestFailsCleanly) {
    EXPECT_EQ(AllocPixels(SIZE_MAX - 5), nullptr);
}
