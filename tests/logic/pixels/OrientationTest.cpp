// The eight EXIF orientations on pixel buffers.
#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Orientation.h"
#include "kernels/pixels/Parallel.h"

#include <cstdint>
#include <random>
#include <vector>
#include <gtest/gtest.h>

using namespace kernels;

namespace {

// A picture of labelled pixels: every channel of pixel i holds i (and alpha 100 + i), so where
// each pixel went reads straight off the result.
struct Labelled {
    // Both planes are packed row by row with no padding: rgb has three bytes per pixel and alpha
    // one. Labels are stored as uint8_t, so they stay distinct only up to 256 pixels, and alpha
    // 100 + i wraps once i reaches 156; the 3 x 2 picture used here stays well inside both limits.
    std::vector<uint8_t> rgb, alpha;
    int width = 0, height = 0;
    ConstImageBuffer View() const { return {rgb.data(), alpha.data(), width, height}; }
};

// For a 3 x 2 picture, pixel 4 (second row, middle) gets rgb {4, 4, 4} and alpha 104.
Labelled MakeLabelled(int w, int h) {
    Labelled img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) {
        img.rgb.insert(img.rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        img.alpha.push_back(uint8_t(100 + i));
    }
    return img;
}

// The labels of the upright picture, row by row, with its size.
struct Upright {
    std::vector<int> labels;
    int width = 0, height = 0;
};

// Sizes the destination from the orientation, runs OrientUpright into buffers prefilled with 0xEE,
// checks that every output pixel is still grey and still carries its own alpha, and returns the
// labels row by row.
Upright Orient(const Labelled& src, int orientation) {
    Upright out;
    const bool swap = OrientationSwapsSides(orientation);
    out.width = swap ? src.height : src.width;
    out.height = swap ? src.width : src.height;
    // An output pixel that OrientUpright never wrote reads 0xEE in every byte, and 0xEE is not 100
    // + 0xEE, so the alpha check below flags it.
    std::vector<uint8_t> rgb(size_t(out.width) * out.height * 3, 0xEE);
    std::vector<uint8_t> alpha(size_t(out.width) * out.height, 0xEE);
    EXPECT_TRUE(
        OrientUpright(src.View(), {rgb.data(), alpha.data(), out.width, out.height}, orientation));
    for (size_t i = 0; i < alpha.size(); ++i) {
        EXPECT_EQ(rgb[3 * i], rgb[3 * i + 1]);
        EXPECT_EQ(rgb[3 * i], rgb[3 * i + 2]);
        EXPECT_EQ(alpha[i], 100 + rgb[3 * i]) << "alpha must travel with its pixel";
        out.labels.push_back(rgb[3 * i]);
    }
    return out;
}

} // namespace

// Reading the table: orientation 6 gives a 2 x 3 picture whose first row is stored column 0 from
// bottom to top (3, 0). Orientation 8 starts with the last stored column from top to bottom (2,
// 5). Orientation 5 is the plain transpose (0, 3, 1, 4, 2, 5).
TEST(OrientationTest, EachValueTurnsTheStoredPictureUpright) {
    // Stored 3 x 2:   0 1 2
    //                 3 4 5
    const struct {
        int orientation, width, height;
        std::vector<int> labels;
    } cases[] = {
        {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
        {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
        {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}},
    };
    const Labelled stored = MakeLabelled(3, 2);
    for (const auto& c : cases) {
        const Upright up = Orient(stored, c.orientation);
        EXPECT_EQ(up.width, c.width) << c.orientation;
        EXPECT_EQ(up.height, c.height) << c.orientation;
        EXPECT_EQ(up.labels, c.labels) << "orientation " << c.orientation;
    }
}

// Checks OrientUpright on random bytes against the separate mirror and quarter-turn kernels, where
// the expected image is built by hand for each orientation.
TEST(OrientationTest, LargePicturesAcrossTilesMatchTheMirrorAndTurnKernels) {
    // Odd sizes beyond one 64-pixel tile, on one thread and on several.
    const int w = 131, h = 70;
    std::mt19937 rng(5);
    std::vector<uint8_t> rgb(size_t(w) * h * 3), alpha(size_t(w) * h);
    for (auto& b : rgb)
        b = uint8_t(rng());
    for (auto& b : alpha)
        b = uint8_t(rng());
    const ConstImageBuffer src(rgb.data(), alpha.data(), w, h);
    // `make` writes the expected image into `want` at the destination size. Swapping the sides
    // keeps the pixel count the same, so all four vectors share the source sizes.
    auto run = [&](auto&& make, bool swap, int orientation) {
        const int dw = swap ? h : w, dh = swap ? w : h;
        std::vector<uint8_t> want(rgb.size()), wantA(alpha.size()), got(rgb.size()),
            gotA(alpha.size());
        const ImageBuffer expected{want.data(), wantA.data(), dw, dh};
        make(expected);
        EXPECT_TRUE(OrientUpright(src, {got.data(), gotA.data(), dw, dh}, orientation));
        EXPECT_EQ(got, want) << "orientation " << orientation;
        EXPECT_EQ(gotA, wantA) << "orientation " << orientation;
    };
    // First pass forced onto one thread, second pass with count 0, which the end of this test uses
    // to restore the default.
    for (int threads : {1, 0}) {
        SetThreadCount(threads);
        run([&](const ImageBuffer& d) { MirrorHorizontal(src, d); }, false, 2);
        run([&](const ImageBuffer& d) { MirrorVertical(src, d); }, false, 4);
        // Rotate90 with true must equal orientation 6 and with false orientation 8, matching the
        // turns in the small table above.
        run([&](const ImageBuffer& d) { Rotate90(src, d, true); }, true, 6);
        run([&](const ImageBuffer& d) { Rotate90(src, d, false); }, true, 8);
        // Half a turn is both mirrors; the diagonals are a mirror and a quarter turn.
        run(
            [&](const ImageBuffer& d) {
                // A temporary full-size buffer holds the mirrored picture, which then feeds the
                // second kernel.
                std::vector<uint8_t> t(rgb.size()), ta(alpha.size());
                MirrorHorizontal(src, {t.data(), ta.data(), w, h});
                MirrorVertical({t.data(), ta.data(), w, h}, d);
            },
            false, 3);
        // Orientation 5 is a horizontal mirror followed by the false-direction turn, and 7 (below)
        // is the same mirror followed by the true-direction turn.
        run(
            [&](const ImageBuffer& d) {
                std::vector<uint8_t> t(rgb.size()), ta(alpha.size());
                MirrorHorizontal(src, {t.data(), ta.data(), w, h});
                Rotate90({t.data(), ta.data(), w, h}, d, false);
            },
            true, 5);
        run(
            [&](const ImageBuffer& d) {
                std::vector<uint8_t> t(rgb.size()), ta(alpha.size());
                MirrorHorizontal(src, {t.data(), ta.data(), w, h});
                Rotate90({t.data(), ta.data(), w, h}, d, true);
            },
            true, 7);
    }
    SetThreadCount(0);
}

// Each rejected call must return false before touching the destination, so both buffers must still
// hold only 0xEE at the end.
TEST(OrientationTest, UnknownValuesAndWrongSizesWriteNothing) {
    const Labelled stored = MakeLabelled(3, 2);
    std::vector<uint8_t> rgb(18, 0xEE), alpha(6, 0xEE);
    for (int orientation : {0, 9, -1, 65535})
        EXPECT_FALSE(OrientUpright(stored.View(), {rgb.data(), alpha.data(), 3, 2}, orientation));
    // Orientation 6 swaps the sides, so a 3 x 2 destination is the wrong shape for this source.
    EXPECT_FALSE(OrientUpright(stored.View(), {rgb.data(), alpha.data(), 3, 2}, 6)); // not 2 x 3
    EXPECT_FALSE(OrientUpright(stored.View(), {rgb.data(), alpha.data(), 2, 3}, 3)); // not 3 x 2
    // A null alpha plane is refused even though the size and orientation are valid.
    EXPECT_FALSE(OrientUpright(stored.View(), {rgb.data(), nullptr, 3, 2}, 2)); // alpha nowhere
    EXPECT_EQ(rgb, std::vector<uint8_t>(18, 0xEE));
    EXPECT_EQ(alpha, std::vector<uint8_t>(6, 0xEE));
}
