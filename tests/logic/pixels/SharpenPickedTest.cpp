// The unsharp mask at picked pixels against the same pixels of the whole unsharp mask: the grids a
// preview picks at small and large zooms, scrolled to the picture's edges and its middle, on random
// noise, where any pixel taken one place off or any rounding done differently shows.
#include "KernelTestImages.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Sharpen.h"
#include "kernels/pixels/SharpenPicked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kernels;

namespace {

struct Settings {
    int amount, sigmaTenths, threshold;
};

wxImage Whole(const wxImage& image, const Settings& s) {
    wxImage out(image.GetWidth(), image.GetHeight(), false);
    if (image.HasAlpha())
        out.SetAlpha();
    EXPECT_TRUE(UnsharpMask(
        ConstImageBuffer(image.GetData(), image.GetAlpha(), image.GetWidth(), image.GetHeight()),
        ImageBuffer{out.GetData(), out.GetAlpha(), out.GetWidth(), out.GetHeight()}, s.amount,
        s.sigmaTenths, s.threshold));
    return out;
}

// The picture pixels `count` device pixels from `start` on show at `zoom`, as the canvas picks
// them (clamped to the picture).
std::vector<int> Picks(int start, int count, double zoom, int size) {
    std::vector<int> at;
    for (int d = start; d < start + count; ++d)
        at.push_back(std::clamp(int(std::floor(d / zoom)), 0, size - 1));
    return at;
}

// Each picked pixel (and its alpha) against the whole result's; the first difference only.
void ExpectPicked(const wxImage& image, const wxImage& whole, const std::vector<int>& columns,
                  const std::vector<int>& rows, const Settings& s) {
    const int cw = int(columns.size()), rh = int(rows.size());
    std::vector<uint8_t> rgb(size_t(cw) * rh * 3), alpha(size_t(cw) * rh);
    ASSERT_TRUE(UnsharpMaskPicked(
        ConstImageBuffer(image.GetData(), image.GetAlpha(), image.GetWidth(), image.GetHeight()),
        columns.data(), cw, rows.data(), rh, s.amount, s.sigmaTenths, s.threshold,
        ImageBuffer{rgb.data(), image.HasAlpha() ? alpha.data() : nullptr, cw, rh}));
    const int w = image.GetWidth();
    for (int j = 0; j < rh; ++j)
        for (int i = 0; i < cw; ++i) {
            const size_t at = size_t(rows[size_t(j)]) * w + size_t(columns[size_t(i)]);
            const size_t got = size_t(j) * cw + size_t(i);
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(int(rgb[got * 3 + size_t(c)]), int(whole.GetData()[at * 3 + size_t(c)]))
                    << "picked pixel " << i << "," << j << " = " << columns[size_t(i)] << ","
                    << rows[size_t(j)] << " channel " << c;
            }
            if (image.HasAlpha()) {
                ASSERT_EQ(alpha[got], whole.GetAlpha()[at]) << i << "," << j;
            }
        }
}

} // namespace

TEST(SharpenPickedTest, PickedGridsEqualTheWholeResultAtEveryZoomAndScroll) {
    const wxImage noise = kt::RandomImage(301, 217, true, 23);
    const int w = noise.GetWidth(), h = noise.GetHeight();
    const Settings settings[] = {{150, 1, 0}, {150, 1, 9},   {180, 10, 0},  {180, 10, 7},
                                 {90, 35, 0}, {250, 200, 0}, {250, 200, 20}};
    for (const Settings& s : settings) {
        const wxImage whole = Whole(noise, s);
        for (double zoom : {0.2, 0.33, 1.0, 2.0}) {
            // A window of 70 x 50 device pixels, or the whole picture where it is smaller.
            const int zw = int(std::ceil(w * zoom)), zh = int(std::ceil(h * zoom));
            const int vw = std::min(70, zw), vh = std::min(50, zh);
            const int scrolls[][2] = {
                {0, 0}, {(zw - vw) / 2, (zh - vh) / 3}, {zw - vw, zh - vh}, {zw - vw, 0}};
            for (const auto& scroll : scrolls) {
                SCOPED_TRACE(testing::Message()
                             << "A=" << s.amount << " R=" << s.sigmaTenths << " T=" << s.threshold
                             << " zoom " << zoom << " at " << scroll[0] << "," << scroll[1]);
                ExpectPicked(noise, whole, Picks(scroll[0], vw, zoom, w),
                             Picks(scroll[1], vh, zoom, h), s);
            }
        }
    }
}

TEST(SharpenPickedTest, AnyOrderRepeatsNarrowPicturesAndSplitWork) {
    const Settings s{300, 47, 3};
    // Columns out of order and repeated, rows far apart and close together.
    const wxImage noise = kt::RandomImage(301, 217, false, 5);
    const wxImage whole = Whole(noise, s);
    const std::vector<int> columns = {300, 0, 150, 151, 150, 7, 299, 40};
    const std::vector<int> rows = {216, 3, 3, 100, 101, 102, 0, 60};
    for (int threads : {1, 2}) {
        SetThreadCount(threads);
        ExpectPicked(noise, whole, columns, rows, s);
    }
    SetThreadCount(0);
    // Pictures narrower and shorter than the blur's reach.
    for (const auto& size : {std::pair<int, int>{1, 1}, {3, 40}, {40, 2}}) {
        const wxImage small = kt::RandomImage(size.first, size.second, true, 8);
        const Settings wide{250, 200, 0};
        ExpectPicked(small, Whole(small, wide), Picks(0, size.first, 1.0, size.first),
                     Picks(0, size.second, 1.0, size.second), wide);
    }
}

TEST(SharpenPickedTest, RefusesPicksOutsideThePictureOrAMismatchedResult) {
    const wxImage noise = kt::RandomImage(20, 10, false, 2);
    const ConstImageBuffer src(noise.GetData(), nullptr, 20, 10);
    std::vector<uint8_t> out(2 * 2 * 3, 77);
    const ImageBuffer dst{out.data(), nullptr, 2, 2};
    const int inside[] = {0, 9}, pastRight[] = {0, 20}, negative[] = {-1, 3};
    EXPECT_FALSE(UnsharpMaskPicked(src, pastRight, 2, inside, 2, 100, 10, 0, dst));
    EXPECT_FALSE(UnsharpMaskPicked(src, inside, 2, negative, 2, 100, 10, 0, dst));
    EXPECT_FALSE(UnsharpMaskPicked(src, inside, 2, inside, 1, 100, 10, 0, dst));
    EXPECT_EQ(out, std::vector<uint8_t>(12, 77));
    EXPECT_TRUE(UnsharpMaskPicked(src, inside, 2, inside, 2, 100, 10, 0, dst));
}
