#include "kernels/pixels/PixelAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kernels;

namespace {

// Whether the kernel's map of this process marks the page holding `address` for huge pages
// (the "hg" flag that madvise(MADV_HUGEPAGE) sets).
bool AdvisedHuge(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= a && a < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

bool KernelHasHugePages() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
}

} // namespace

TEST(PixelAlloc, LargeBlocksAreHugePageAlignedAndUsable) {
    for (size_t bytes : {kHugePageBytes, kHugePageBytes + 1, size_t(6000) * 4000 * 3}) {
        uint8_t* p = AllocPixels(bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHugePageBytes, 0u) << bytes;
        // Rounded up to whole huge pages, so the tail can be a huge page too.
        const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        EXPECT_GE(malloc_usable_size(p), rounded) << bytes;
        std::memset(p, 0xAB, bytes);
        EXPECT_EQ(p[0], 0xAB);
        EXPECT_EQ(p[bytes - 1], 0xAB);
        std::free(p); // must be releasable by free(), as a wxImage does
    }
}

TEST(PixelAlloc, LargeBlocksAreAdvisedAsHugePagesToTheirLastPage) {
    if (!KernelHasHugePages())
        GTEST_SKIP() << "this kernel has transparent huge pages switched off";
    const size_t bytes = 3 * kHugePageBytes + 5;
    uint8_t* p = AllocPixels(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AdvisedHuge(p));
    EXPECT_TRUE(AdvisedHuge(p + bytes - 1));
    EXPECT_TRUE(AdvisedHuge(p + 4 * kHugePageBytes - 1)); // the rounded-up tail
    std::free(p);

    uint8_t* small = AllocPixels(kHugePageBytes - 1); // below the size that asks for them
    ASSERT_NE(small, nullptr);
    std::memset(small, 1, kHugePageBytes - 1);
    std::free(small);
}

TEST(PixelAlloc, SmallAndEmptyRequestsGiveSeparateWritableMemory) {
    const size_t sizes[] = {0, 1, 3 * 17, kHugePageBytes - 1};
    std::vector<uint8_t*> blocks;
    for (size_t bytes : sizes) {
        uint8_t* p = AllocPixels(bytes);
        ASSERT_NE(p, nullptr) << bytes;
        EXPECT_GE(malloc_usable_size(p), bytes ? bytes : 1) << bytes; // 0 gives one byte
        std::memset(p, int(bytes & 0x7F), bytes ? bytes : 1);
        blocks.push_back(p);
    }
    // Every block still holds its own pattern: none overlaps another.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t n = sizes[i] ? sizes[i] : 1;
        const uint8_t expected = uint8_t(sizes[i] & 0x7F);
        EXPECT_EQ(blocks[i][0], expected) << sizes[i];
        EXPECT_EQ(blocks[i][n - 1], expected) << sizes[i];
        std::free(blocks[i]);
    }
}

TEST(PixelAlloc, ImpossibleRequestFailsCleanly) {
    for (size_t bytes : {SIZE_MAX, SIZE_MAX - 5, SIZE_MAX - kHugePageBytes + 1,
                         SIZE_MAX - kHugePageBytes, SIZE_MAX / 2}) {
        EXPECT_EQ(AllocPixels(bytes), nullptr) << bytes;
    }
}
