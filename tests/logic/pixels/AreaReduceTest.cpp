// The display's shrinking against direct formulas: halving as the rounded mean of each block's
// pixels, and area reduction as the overlap-weighted mean computed in doubles, on odd sizes,
// single rows and columns, a mask colour and pieces that start inside the picture.
#include "KernelTestImages.h"

#include "kernels/pixels/AreaReduce.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <string>

using namespace kernels;

namespace {

// Channel c (3 = alpha) of source pixel (x, y): the mask colour reads as alpha 0.
int Channel(const wxImage& img, const MaskColour& mask, int x, int y, int c) {
    // RGB is packed three bytes per pixel, row by row: pixel (2, 1) of a 5-wide picture starts at
    // (1 × 5 + 2) × 3 = 21.
    const uint8_t* p = img.GetData() + (size_t(y) * img.GetWidth() + x) * 3;
    if (c < 3)
        return p[c];
    // A pixel matching an enabled mask colour counts as fully transparent, whatever the alpha
    // plane holds.
    if (mask.enabled && p[0] == mask.r && p[1] == mask.g && p[2] == mask.b)
        return 0;
    // Without an alpha plane every unmasked pixel is opaque, 255.
    return img.HasAlpha() ? img.GetAlpha()[size_t(y) * img.GetWidth() + x] : 255;
}

int OutChannel(const wxImage& out, int x, int y, int c) {
    if (c < 3)
        return out.GetData()[(size_t(y) * out.GetWidth() + x) * 3 + c];
    // Output alpha is read from its plane without a check; callers ask for channel 3 only when the
    // output has alpha.
    return out.GetAlpha()[size_t(y) * out.GetWidth() + x];
}

wxImage WithMaskColours(wxImage img, const MaskColour& mask) {
    // Every fifth pixel gets the mask colour, so blocks mix masked and unmasked pixels.
    uint8_t* p = img.GetData();
    // i counts pixels over the whole buffer, and each hit overwrites the three RGB bytes of pixel
    // i.
    for (size_t i = 0, n = size_t(img.GetWidth()) * img.GetHeight(); i < n; i += 5) {
        p[3 * i] = mask.r;
        p[3 * i + 1] = mask.g;
        p[3 * i + 2] = mask.b;
    }
    return img;
}

struct Source {
    std::string name;
    wxImage image;
    MaskColour mask;
};

// Three sources per size: plain RGB, RGB with an alpha plane, and RGB with every fifth pixel in a
// mask colour. The seeds come from the size, so each size gets different pixels.
std::vector<Source> Sources(int w, int h) {
    const MaskColour none;
    MaskColour magenta;
    magenta.enabled = true;
    magenta.r = 255;
    magenta.b = 255;
    return {
        {"rgb", kt::RandomImage(w, h, false, uint32_t(w * 131 + h)), none},
        {"alpha", kt::RandomImage(w, h, true, uint32_t(w * 17 + h * 3)), none},
        {"mask", WithMaskColours(kt::RandomImage(w, h, false, uint32_t(w + h)), magenta), magenta}};
}

} // namespace

TEST(AreaReduce, HalvingIsTheRoundedMeanOfEachBlock) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {1, 7},   {9, 1},  {2, 5},
                            {7, 3}, {8, 6}, {33, 17}, {64, 40}};
    // Each check runs once with SetThreadCount(1) and once with 0, and 0 is set again at the end
    // so later tests start from it.
    for (int threads : {1, 0}) {
        SetThreadCount(threads);
        for (const auto& s : sizes)
            for (const Source& source : Sources(s[0], s[1])) {
                const wxImage& img = source.image;
                // The output needs an alpha plane when the source has one or when a mask colour
                // makes pixels transparent.
                const bool alpha = img.HasAlpha() || source.mask.enabled;
                wxImage out = kt::BlankLike(HalvedSide(s[0]), HalvedSide(s[1]), alpha);
                ASSERT_TRUE(HalvePicture(kt::View(img), source.mask, kt::MutableView(out)));
                for (int y = 0; y < out.GetHeight(); ++y)
                    for (int x = 0; x < out.GetWidth(); ++x)
                        for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                            int sum = 0, n = 0;
                            // The 2×2 block is clipped at the right and bottom edges: for width 7
                            // the last output column's block holds only source column 6, so n is 1
                            // or 2 there.
                            for (int sy = 2 * y; sy < std::min(2 * y + 2, s[1]); ++sy)
                                for (int sx = 2 * x; sx < std::min(2 * x + 2, s[0]); ++sx, ++n)
                                    sum += Channel(img, source.mask, sx, sy, c);
                            // The mean rounds halves up: a sum of 5 over n = 2 gives (5 + 1) / 2 =
                            // 3.
                            ASSERT_EQ(OutChannel(out, x, y, c), (sum + n / 2) / n)
                                << source.name << " " << s[0] << "x" << s[1] << " at " << x << ","
                                << y << " channel " << c;
                        }
            }
    }
    SetThreadCount(0);
}

TEST(AreaReduce, EachPixelIsTheOverlapWeightedMeanOfItsArea) {
    // part is in output pixels of the whole scaled picture, and held is the picture rectangle the
    // source buffer covers, so AreaReduce must offset reads by originX and originY.
    struct Case {
        int w, h;     // picture
        double scale; // output pixels per picture pixel
        wxRect part;  // output pixels asked for
        wxRect held;  // picture pixels the source buffer holds
    };
    // In the first case that starts inside the picture, the part needs picture x from 5 / 0.37 ≈
    // 13.5 to 25 / 0.37 ≈ 67.6 and y from about 18.9 to 59.5, both inside the held 12..72 and
    // 17..62.
    const Case cases[] = {
        {1, 1, 1.0, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {40, 30, 0.25, {0, 0, 10, 8}, {0, 0, 40, 30}},
        {37, 23, 0.33, {0, 0, 13, 8}, {0, 0, 37, 23}},
        {37, 23, 0.14, {0, 0, 6, 4}, {0, 0, 37, 23}},
        {1, 19, 0.6, {0, 0, 1, 12}, {0, 0, 1, 19}},
        {23, 1, 0.7, {0, 0, 17, 1}, {0, 0, 23, 1}},
        {50, 41, 0.999, {0, 0, 50, 41}, {0, 0, 50, 41}},
        // A part inside the picture, from a source piece that starts inside it too.
        {90, 70, 0.37, {5, 7, 20, 15}, {12, 17, 60, 45}},
        {90, 70, 0.51, {30, 20, 16, 16}, {58, 38, 32, 32}},
    };
    for (int threads : {1, 0}) {
        SetThreadCount(threads);
        for (const Case& k : cases)
            for (const Source& whole : Sources(k.w, k.h)) {
                // AreaReduce sees only the held piece, while the reference below reads the whole
                // image, so an origin error shows up as a mismatch.
                const wxImage piece = whole.image.GetSubImage(k.held);
                const bool alpha = whole.image.HasAlpha() || whole.mask.enabled;
                wxImage out = kt::BlankLike(k.part.width, k.part.height, alpha);
                ReduceArea area;
                area.scale = k.scale;
                area.x = k.part.x;
                area.y = k.part.y;
                area.pictureWidth = k.w;
                area.pictureHeight = k.h;
                area.originX = k.held.x;
                area.originY = k.held.y;
                ASSERT_TRUE(AreaReduce(kt::View(piece), whole.mask, area, kt::MutableView(out)));
                for (int j = 0; j < k.part.height; ++j)
                    for (int i = 0; i < k.part.width; ++i) {
                        // Output pixel i covers picture x from (part.x + i) / scale to 1 / scale
                        // further on: at scale 0.25, pixel 0 covers x from 0 to 4.
                        const double x0 = (k.part.x + i) / k.scale, x1 = x0 + 1 / k.scale;
                        const double y0 = (k.part.y + j) / k.scale, y1 = y0 + 1 / k.scale;
                        for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                            double sum = 0, weight = 0;
                            for (int sy = 0; sy < k.h; ++sy)
                                for (int sx = 0; sx < k.w; ++sx) {
                                    // Each axis gives the length of the picture pixel that lies
                                    // inside the span; the product weights edge pixels that are
                                    // only partly covered, and a length of zero or less means no
                                    // overlap.
                                    const double wx =
                                        std::min(x1, sx + 1.0) - std::max(x0, double(sx));
                                    const double wy =
                                        std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                                    if (wx <= 0 || wy <= 0)
                                        continue;
                                    sum += wx * wy * Channel(whole.image, whole.mask, sx, sy, c);
                                    weight += wx * wy;
                                }
                            // Every output pixel must overlap at least one picture pixel, or the
                            // reference mean would divide by zero.
                            ASSERT_GT(weight, 0);
                            // Weights are held in 1/1024ths: within one level of the exact mean.
                            ASSERT_NEAR(OutChannel(out, i, j, c), sum / weight, 1.0)
                                << whole.name << " " << k.w << "x" << k.h << " scale " << k.scale
                                << " at " << i << "," << j << " channel " << c;
                        }
                    }
            }
    }
    SetThreadCount(0);
}

TEST(AreaReduce, RefusesSizesAndScalesItCannotServe) {
    const wxImage img = kt::RandomImage(6, 4, true, 3);
    wxImage wrongSize = kt::BlankLike(2, 2, true);
    // A 2×2 target for the 6×4 picture is refused, as is a 3×2 target with no alpha plane for a
    // source that has one.
    EXPECT_FALSE(HalvePicture(kt::View(img), MaskColour(), kt::MutableView(wrongSize)));
    wxImage noAlpha = kt::BlankLike(3, 2, false);
    EXPECT_FALSE(HalvePicture(kt::View(img), MaskColour(), kt::MutableView(noAlpha)));
    wxImage out = kt::BlankLike(3, 2, true);
    ReduceArea area;
    area.pictureWidth = 6;
    area.pictureHeight = 4;
    // Zero, negative and enlarging scales are all refused.
    for (double scale : {0.0, -0.5, 1.5}) {
        area.scale = scale;
        EXPECT_FALSE(AreaReduce(kt::View(img), MaskColour(), area, kt::MutableView(out)));
    }
}
