// Turns and mirrors put together: doing one orientation and then another equals doing the one
// ComposeOrientations names, on real pixels.
#include "kernels/jpeg/LosslessTurn.h"
#include "kernels/pixels/Orientation.h"

#include <cstdint>
#include <vector>
#include <gtest/gtest.h>

using namespace kernels;

namespace {

struct Picture {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
};

// Every pixel labelled with its own number, so where each one went reads off the result.
Picture Labelled(int w, int h) {
    Picture p{{}, w, h};
    for (int i = 0; i < w * h; ++i)
        p.rgb.insert(p.rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return p;
}

Picture Oriented(const Picture& src, int orientation) {
    const bool swap = OrientationSwapsSides(orientation);
    Picture out{std::vector<uint8_t>(src.rgb.size()), swap ? src.height : src.width,
                swap ? src.width : src.height};
    EXPECT_TRUE(OrientUpright(ConstImageBuffer(src.rgb.data(), nullptr, src.width, src.height),
                              ImageBuffer{out.rgb.data(), nullptr, out.width, out.height},
                              orientation));
    return out;
}

} // namespace

TEST(ComposeOrientationsTest, EveryPairEqualsTheOneOrientationItNames) {
    const Picture start = Labelled(3, 2);
    for (int first = 1; first <= 8; ++first)
        for (int then = 1; then <= 8; ++then) {
            SCOPED_TRACE(testing::Message() << first << " then " << then);
            const int both = ComposeOrientations(first, then);
            ASSERT_TRUE(IsValidOrientation(both));
            const Picture stepwise = Oriented(Oriented(start, first), then);
            const Picture atOnce = Oriented(start, both);
            EXPECT_EQ(stepwise.width, atOnce.width);
            EXPECT_EQ(stepwise.rgb, atOnce.rgb);
        }
}

TEST(ComposeOrientationsTest, ValuesOutsideTheEightAreRefused) {
    EXPECT_EQ(ComposeOrientations(0, 1), 0);
    EXPECT_EQ(ComposeOrientations(1, 9), 0);
}
