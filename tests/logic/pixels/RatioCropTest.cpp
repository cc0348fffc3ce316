// The centred rectangle of a ratio, against its rule worked out by hand.
#include "kernels/pixels/RatioCrop.h"

#include <gtest/gtest.h>

#include <array>

using namespace kernels;

// Each case is a w x h picture, a rw:rh ratio and the area expected. With 4000 x 3000 at 16:9 the
// full width fits, the height is 4000 * 9 / 16 = 2250, and the 750 rows left over split evenly, so
// y = 375.
TEST(RatioCrop, KeepsTheLargestCentredRectangleOfTheRatio) {
    struct Case {
        int w, h, rw, rh;
        CropArea expected;
    } cases[] = {
        {4000, 3000, 1, 1, {500, 0, 3000, 3000}},
        {4000, 3000, 16, 9, {0, 375, 4000, 2250}},
        {3000, 4000, 4, 5, {0, 125, 3000, 3750}},
        {4000, 3000, 4, 3, {0, 0, 4000, 3000}},
        {101, 50, 1, 1, {25, 0, 50, 50}}, // odd leftover: the offset rounds down
        {7, 3, 3, 2, {1, 0, 4, 3}},       // width floor(3 * 3 / 2) = 4
        {10, 10, 3, 100, {5, 0, 0, 10}},  // too narrow: width floor(10 * 3 / 100) = 0
        {1, 1, 100, 1, {0, 0, 1, 0}},     // too low
        {2000000000, 2000000000, 100, 99, {0, 10000000, 2000000000, 1980000000}}, // 64-bit
    };
    // The last case needs 64-bit products: 2000000000 * 99 exceeds int, its height 1980000000
    // leaves 20000000 rows, and half of that gives y = 10000000.
    for (const Case& c : cases) {
        const CropArea got = CentredRatioArea(c.w, c.h, c.rw, c.rh);
        EXPECT_EQ(got.x, c.expected.x) << c.w << "x" << c.h << " at " << c.rw << ":" << c.rh;
        EXPECT_EQ(got.y, c.expected.y) << c.w << "x" << c.h << " at " << c.rw << ":" << c.rh;
        EXPECT_EQ(got.width, c.expected.width)
            << c.w << "x" << c.h << " at " << c.rw << ":" << c.rh;
        EXPECT_EQ(got.height, c.expected.height)
            << c.w << "x" << c.h << " at " << c.rw << ":" << c.rh;
    }
}

// Only the size is checked. A zero ratio side, a zero width or a negative height must each give an
// empty area, whatever its offset.
TEST(RatioCrop, NoRatioOrNoPictureKeepsNothing) {
    for (const auto& [w, h, rw, rh] :
         {std::array<int, 4>{100, 100, 0, 1}, {100, 100, 1, 0}, {0, 100, 1, 1}, {100, -1, 1, 1}}) {
        const CropArea got = CentredRatioArea(w, h, rw, rh);
        EXPECT_EQ(got.width, 0);
        EXPECT_EQ(got.height, 0);
    }
}
