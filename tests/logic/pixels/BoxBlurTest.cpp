// Box blurs against the toolkit's BlurHorizontal / BlurVertical / Blur where those stay inside the
// image, and against a direct rendering of the edge rule where they do not.
#include "KernelTestImages.h"
#include "TestPaths.h"

#include "kernels/pixels/BoxBlur.h"
#include "kernels/pixels/BoxBlurDivide.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>

using namespace kernels;

namespace {

enum class Dir { Rows, Columns, Both };

// Runs the kernel into a blank image of the same size and alpha layout, so the destination fits
// what the kernel accepts. A false return fails the current test, but the image is still returned
// for the pixel comparison.
wxImage Kernel(const wxImage& img, Dir dir, int radius) {
    wxImage out = kt::BlankLike(img.GetWidth(), img.GetHeight(), img.HasAlpha());
    bool ok = false;
    switch (dir) {
    case Dir::Rows:
        ok = BlurRows(kt::View(img), kt::MutableView(out), radius);
        break;
    case Dir::Columns:
        ok = BlurColumns(kt::View(img), kt::MutableView(out), radius);
        break;
    case Dir::Both:
        ok = Blur2D(kt::View(img), kt::MutableView(out), radius);
        break;
    }
    EXPECT_TRUE(ok);
    return out;
}

// The toolkit's own blur, used only where each blurred line is longer than the radius, as the
// tests below arrange.
wxImage Toolkit(const wxImage& img, Dir dir, int radius) {
    switch (dir) {
    case Dir::Rows:
        return img.BlurHorizontal(radius);
    case Dir::Columns:
        return img.BlurVertical(radius);
    case Dir::Both:
    default:
        return img.Blur(radius);
    }
}

// The edge rule written out: the mean of the 2r + 1 values around each one along a line, with
// positions past either end taking the end value.
wxImage ReferenceLines(const wxImage& img, bool rows, int r) {
    const int w = img.GetWidth(), h = img.GetHeight();
    wxImage out = kt::BlankLike(w, h, img.HasAlpha());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A sum is at most 255 * (2r + 1), for example 130305 at r = 255, well inside a long.
            long sum[4] = {0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                // Only the coordinate along the line is clamped, so each position past an end
                // repeats the end pixel. With w = 3 and r = 2, x = 0 reads columns 0, 0, 0, 1, 2.
                const int sx = rows ? std::clamp(x + k, 0, w - 1) : x;
                const int sy = rows ? y : std::clamp(y + k, 0, h - 1);
                const size_t i = size_t(sy) * w + sx;
                for (int c = 0; c < 3; ++c)
                    sum[c] += img.GetData()[3 * i + c];
                // Alpha is averaged over the same window as the colour channels.
                if (img.HasAlpha())
                    sum[3] += img.GetAlpha()[i];
            }
            const size_t o = size_t(y) * w + x;
            for (int c = 0; c < 3; ++c)
                out.GetData()[3 * o + c] = uint8_t(sum[c] / (2 * r + 1));
            if (img.HasAlpha())
                out.GetAlpha()[o] = uint8_t(sum[3] / (2 * r + 1));
        }
    return out;
}

wxImage Reference(const wxImage& img, Dir dir, int r) {
    switch (dir) {
    case Dir::Rows:
        return ReferenceLines(img, true, r);
    case Dir::Columns:
        return ReferenceLines(img, false, r);
    case Dir::Both:
    default:
        // Columns are blurred from the already truncated row result, so that intermediate rounding
        // is part of the rule Blur2D is compared against.
        return ReferenceLines(ReferenceLines(img, true, r), false, r);
    }
}

const Dir kDirs[] = {Dir::Rows, Dir::Columns, Dir::Both};

} // namespace

// For every radius up to detail::kMaxFloatRadius, every sum a line can reach (0 to 255 * area)
// must divide exactly as integer division does. The double divider is checked on every 97th sum
// only.
TEST(BoxBlur, DividerIsExactForEverySum) {
    for (int r = 0; r <= detail::kMaxFloatRadius; ++r) {
        const int area = 2 * r + 1;
        const detail::FloatDivider f(area);
        const detail::DoubleDivider d(area);
        for (int32_t s = 0; s <= 255 * area; ++s) {
            ASSERT_EQ(int(f(s)), s / area) << "radius " << r << " sum " << s;
            if (s % 97 == 0) {
                ASSERT_EQ(int(d(s)), s / area) << "radius " << r << " sum " << s;
            }
        }
    }
    // The double divider serves radii beyond that; spot-check the largest.
    const int area = 2 * kMaxBlurRadius + 1;
    const detail::DoubleDivider d(area);
    // These sums sit on both sides of a multiple of area: area - 1 gives 0, area gives 1, 255 *
    // area - 1 gives 254 and 255 * area gives 255.
    for (int32_t s : {0, area - 1, area, 255 * area - 1, 255 * area, 128 * area - 1})
        EXPECT_EQ(int(d(s)), s / area) << s;
}

// Every case keeps both sides longer than the radius, down to 2x2 at radius 1 and up to 256x256 at
// radius 255.
TEST(BoxBlur, MatchesToolkitWhenLargerThanRadius) {
    struct Case {
        int w, h, radius;
    } cases[] = {{2, 2, 1},    {40, 30, 0},  {40, 30, 1},     {40, 30, 2},    {23, 41, 10},
                 {11, 11, 10}, {97, 60, 37}, {300, 259, 255}, {256, 256, 255}};
    for (const Case& c : cases)
        for (bool alpha : {false, true}) {
            // The seed depends on width and radius, so each case blurs different pixels.
            wxImage img = kt::RandomImage(c.w, c.h, alpha, uint32_t(c.w * 7 + c.radius));
            if (!alpha)
                img.SetMaskColour(1, 2, 3); // a mask colour gets no special treatment
            for (Dir dir : kDirs)
                EXPECT_TRUE(kt::SamePixels(Toolkit(img, dir, c.radius), Kernel(img, dir, c.radius)))
                    << c.w << "x" << c.h << " r " << c.radius << " alpha " << alpha << " dir "
                    << int(dir);
        }
}

TEST(BoxBlur, DirectionalBlurOfLongLinesOnlyNeedsThatDimension) {
    // The toolkit's row blur stays in the image whenever width > radius, whatever the height.
    const wxImage wide = kt::PhotoLikeImage(120, 3, true, 31);
    // Width 120 exceeds the radius while height 3 does not; the row pass must still equal the
    // toolkit.
    EXPECT_TRUE(kt::SamePixels(wide.BlurHorizontal(10), Kernel(wide, Dir::Rows, 10)));
    const wxImage tall = kt::PhotoLikeImage(2, 90, true, 32);
    EXPECT_TRUE(kt::SamePixels(tall.BlurVertical(10), Kernel(tall, Dir::Columns, 10)));
}

TEST(BoxBlur, SmallImagesFollowTheEdgeRule) {
    // Lines no longer than the radius, where the toolkit would read outside the image.
    struct Case {
        int w, h, radius;
    } cases[] = {{1, 1, 10},  {1, 7, 10},  {7, 1, 10},  {2, 2, 10}, {10, 10, 10},
                 {5, 12, 10}, {12, 5, 10}, {3, 4, 255}, {9, 2, 3},  {1, 1, 0}};
    for (const Case& c : cases)
        for (bool alpha : {false, true}) {
            // All three directions are compared with the written-out rule, even where one side is
            // longer than the radius.
            const wxImage img = kt::RandomImage(c.w, c.h, alpha, uint32_t(c.w * 31 + c.h));
            for (Dir dir : kDirs)
                EXPECT_TRUE(
                    kt::SamePixels(Reference(img, dir, c.radius), Kernel(img, dir, c.radius)))
                    << c.w << "x" << c.h << " r " << c.radius << " alpha " << alpha << " dir "
                    << int(dir);
        }
}

TEST(BoxBlur, NoJumpBetweenSmallAndLargeWidths) {
    // Width 10 follows the rule by our own code, width 11 is the toolkit's: both equal the rule.
    for (int w : {10, 11}) {
        const wxImage img = kt::RandomImage(w, 4, false, uint32_t(w));
        // Width 10 equals the radius and width 11 exceeds it; the same rule must hold on both
        // sides.
        EXPECT_TRUE(kt::SamePixels(Reference(img, Dir::Rows, 10), Kernel(img, Dir::Rows, 10)));
    }
}

// In a flat image every window averages one colour, so each direction returns it unchanged. The
// same happens when a one-pixel line is blurred across that pixel, since each window then holds 2r
// + 1 copies of one value.
TEST(BoxBlur, SingleColourStaysAndOnePixelLineIsUnchanged) {
    wxImage flat(50, 20, false);
    flat.SetRGB(wxRect(0, 0, 50, 20), 200, 13, 77);
    for (Dir dir : kDirs)
        EXPECT_TRUE(kt::SamePixels(flat, Kernel(flat, dir, 10)));

    const wxImage column = kt::RandomImage(1, 33, true, 77);
    EXPECT_TRUE(kt::SamePixels(column, Kernel(column, Dir::Rows, 10)));
    const wxImage row = kt::RandomImage(33, 1, true, 78);
    EXPECT_TRUE(kt::SamePixels(row, Kernel(row, Dir::Columns, 10)));
}

// Empty null buffers succeed without touching anything. A destination with swapped size or without
// the source's alpha plane is refused.
TEST(BoxBlur, EmptyImageAndWrongSizes) {
    const ConstImageBuffer empty{nullptr, nullptr, 0, 0};
    const ImageBuffer none{nullptr, nullptr, 0, 0};
    EXPECT_TRUE(BlurRows(empty, none, 10));
    EXPECT_TRUE(BlurColumns(empty, none, 10));
    EXPECT_TRUE(Blur2D(empty, none, 10));

    const wxImage img = kt::RandomImage(8, 6, true, 5);
    wxImage other = kt::BlankLike(6, 8, true);
    wxImage noAlpha = kt::BlankLike(8, 6, false);
    EXPECT_FALSE(BlurRows(kt::View(img), kt::MutableView(other), 1));
    EXPECT_FALSE(BlurColumns(kt::View(img), kt::MutableView(noAlpha), 1));
    EXPECT_FALSE(Blur2D(kt::View(img), kt::MutableView(other), 1));
    // Other was handed to two refused calls and must still be blank.
    EXPECT_TRUE(kt::SamePixels(kt::BlankLike(6, 8, true), other));
}

// A negative radius gives back an exact copy in every direction.
TEST(BoxBlur, NegativeRadiusCopies) {
    const wxImage img = kt::RandomImage(9, 7, true, 6);
    for (Dir dir : kDirs)
        EXPECT_TRUE(kt::SamePixels(img, Kernel(img, dir, -3)));
}

// For each radius, one thread, two threads and the toolkit's Blur must all agree.
TEST(BoxBlur, SameResultWithOneOrManyThreads) {
    const wxImage img = kt::PhotoLikeImage(1400, 900, true, 7);
    for (int radius : {1, 10, 255}) {
        SetThreadCount(1);
        const wxImage one = Kernel(img, Dir::Both, radius);
        SetThreadCount(2);
        const wxImage two = Kernel(img, Dir::Both, radius);
        SetThreadCount(0);
        EXPECT_TRUE(kt::SamePixels(one, two)) << radius;
        EXPECT_TRUE(kt::SamePixels(img.Blur(radius), two)) << radius;
    }
}

// Files that fail to load are skipped, but the final check requires at least one to have been
// compared.
TEST(BoxBlur, PngSuiteImagesMatchToolkit) {
    TM_NEEDS_CORPUS();
    int tested = 0;
    for (const char* name :
         {"basn6a08.png", "basn4a08.png", "bgan6a16.png", "tbbn3p08.png", "basn2c08.png"}) {
        wxImage img;
        if (!kt::LoadPngSuite(name, img))
            continue;
        ++tested;
        for (int radius : {1, 10, 31})
            for (Dir dir : kDirs)
                EXPECT_TRUE(kt::SamePixels(Toolkit(img, dir, radius), Kernel(img, dir, radius)))
                    << name << " r " << radius << " dir " << int(dir);
    }
    EXPECT_GT(tested, 0) << "no PngSuite image found under " << PngSuiteDir();
}
