// Resizing against the toolkit's own high-quality Scale: down (box averaging), up and mixed
// (bicubic), with and without alpha, at awkward ratios and degenerate sizes.
#include "KernelTestImages.h"
#include "TestPaths.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Resample.h"

#include <gtest/gtest.h>
#include <wx/image.h>

using namespace kernels;

namespace {

wxImage Kernel(const wxImage& img, int w, int h) {
    wxImage out = kt::BlankLike(w, h, img.HasAlpha());
    EXPECT_TRUE(Resample(kt::View(img), kt::MutableView(out)));
    return out;
}

wxImage Toolkit(const wxImage& img, int w, int h) {
    return img.Scale(w, h, wxIMAGE_QUALITY_HIGH);
}

} // namespace

TEST(Resample, MatchesToolkitAtManySizes) {
    // {source w, h, new w, h}: halves, thirds, odd ratios, growth by fractions and by whole
    // factors, one side growing while the other shrinks, single rows/columns and 1 x 1.
    const int cases[][4] = {
        {40, 30, 20, 15},     {37, 23, 18, 11},  {100, 80, 33, 27}, {61, 47, 60, 46}, {9, 7, 1, 1},
        {64, 3, 5, 2},        {37, 23, 50, 40},  {37, 23, 74, 46},  {10, 10, 13, 7},  {7, 9, 3, 20},
        {10, 10, 20, 1},      {1, 1, 5, 4},      {1, 8, 3, 3},      {13, 1, 40, 2},   {2, 2, 1, 1},
        {300, 200, 451, 299}, {200, 150, 1, 80}, {5, 5, 5, 9},      {50, 40, 50, 20},
    };
    for (const auto& c : cases)
        for (bool alpha : {false, true}) {
            for (bool photo : {false, true}) {
                const uint32_t seed = uint32_t(c[0] * 7919 + c[1] * 31 + c[2]);
                const wxImage img = photo ? kt::PhotoLikeImage(c[0], c[1], alpha, seed)
                                          : kt::RandomImage(c[0], c[1], alpha, seed);
                EXPECT_TRUE(kt::SamePixels(Toolkit(img, c[2], c[3]), Kernel(img, c[2], c[3])))
                    << c[0] << "x" << c[1] << " -> " << c[2] << "x" << c[3] << " alpha " << alpha
                    << " photo " << photo;
            }
        }
}

// Fully transparent areas make the alpha-weighted colour sums zero.
TEST(Resample, TransparentAreasMatchToolkit) {
    wxImage img = kt::RandomImage(24, 18, true, 5);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            if (x < 12 || (x + y) % 5 == 0)
                img.GetAlpha()[y * 24 + x] = 0;
    for (const auto& size : {std::pair<int, int>{12, 9}, {5, 4}, {30, 20}, {48, 10}})
        EXPECT_TRUE(kt::SamePixels(Toolkit(img, size.first, size.second),
                                   Kernel(img, size.first, size.second)))
            << size.first << "x" << size.second;
}

// A box of tens of thousands of pixels takes the exact division path.
TEST(Resample, HugeBoxesMatchToolkit) {
    const wxImage img = kt::PhotoLikeImage(700, 400, false, 3);
    EXPECT_TRUE(kt::SamePixels(Toolkit(img, 2, 1), Kernel(img, 2, 1)));
    EXPECT_TRUE(kt::SamePixels(Toolkit(img, 3, 2), Kernel(img, 3, 2)));
}

// Halving takes its own path: blocks whose sums run through every value 0..1020 in each channel
// (each channel a different order) must all round like the toolkit's box average.
TEST(Resample, HalvingMatchesToolkitForEverySum) {
    constexpr int kSums = 4 * 255 + 1;
    wxImage img(2 * kSums, 4, false);
    uint8_t* p = img.GetData();
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < kSums; ++x) {
            // Sum s = 4q + r: r of the four pixels get q + 1, the others q.
            const int s = c == 0 ? x : c == 1 ? kSums - 1 - x : (x * 389) % kSums;
            const int q = s / 4, r = s % 4;
            for (int k = 0; k < 4; ++k) {
                const int v = q + (k < r ? 1 : 0);
                const int dx = k % 2, dy = k / 2;
                for (int y0 : {0, 2})
                    p[3 * (size_t(y0 + dy) * 2 * kSums + 2 * x + dx) + c] =
                        uint8_t(y0 == 0 ? v : 255 - v);
            }
        }
    EXPECT_TRUE(kt::SamePixels(Toolkit(img, kSums, 2), Kernel(img, kSums, 2)));
}

TEST(Resample, SameResultWithOneOrManyThreads) {
    const wxImage img = kt::PhotoLikeImage(523, 411, true, 8);
    for (const auto& size : {std::pair<int, int>{261, 205}, {790, 600}}) {
        SetThreadCount(1);
        const wxImage one = Kernel(img, size.first, size.second);
        SetThreadCount(2);
        const wxImage two = Kernel(img, size.first, size.second);
        SetThreadCount(0);
        EXPECT_TRUE(kt::SamePixels(one, two));
        EXPECT_TRUE(kt::SamePixels(Toolkit(img, size.first, size.second), two));
    }
}

TEST(Resample, PngSuiteImagesMatchToolkit) {
    TM_NEEDS_CORPUS();
    int tested = 0;
    for (const char* name : {"basn6a08.png", "bgan6a16.png", "tbbn3p08.png", "basn2c16.png"}) {
        wxImage img;
        if (!kt::LoadPngSuite(name, img))
            continue;
        ++tested;
        for (const auto& size : {std::pair<int, int>{16, 16}, {45, 50}, {13, 70}})
            EXPECT_TRUE(kt::SamePixels(Toolkit(img, size.first, size.second),
                                       Kernel(img, size.first, size.second)))
                << name << " " << size.first << "x" << size.second;
    }
    EXPECT_GT(tested, 0) << "no PngSuite image found under " << PngSuiteDir();
}

TEST(Resample, RefusesEmptySizesAndCopiesUnchangedOnes) {
    const wxImage img = kt::RandomImage(6, 4, true, 9);
    wxImage out = kt::BlankLike(6, 4, true);
    EXPECT_FALSE(Resample(kt::View(img), ImageBuffer{out.GetData(), out.GetAlpha(), 0, 4}));
    EXPECT_TRUE(kt::SamePixels(kt::BlankLike(6, 4, true), out)); // nothing written
    EXPECT_TRUE(Resample(kt::View(img), kt::MutableView(out)));
    EXPECT_TRUE(kt::SamePixels(img, out));
}
