// Exactness of the colour rules: worked values, and agreement with the toolkit's greyscale copy.
#include "KernelTestImages.h"
#include "TestPaths.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PointOps.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include <array>
#include <functional>
#include <utility>
#include <cstring>
#include <vector>

using namespace kernels;

namespace {

using Rgb = std::array<uint8_t, 3>;

// Runs Tint on a single pixel with a default MaskColour, the same value MaskOf returns for an
// image without a mask.
Rgb TintOne(Rgb px, TintColour c) {
    Rgb out{};
    Tint(px.data(), out.data(), 1, c, MaskColour{});
    return out;
}

// The tint rule written out pixel by pixel on top of the toolkit's own greyscale copy.
wxImage ReferenceTint(const wxImage& img, TintColour colour) {
    // The level L is read from the red channel of the toolkit's greyscale copy, so the reference
    // depends only on the toolkit's rounding. Example: for (200, 60, 50), L is 101, giving dR 99,
    // dG -41 and dB -51. Red keeps the pixel, while green (dG < 0) and blue (dB < 15) turn it to
    // 101, 101, 101.
    const wxImage grey = img.ConvertToGreyscale(0.299, 0.587, 0.114);
    wxImage out = img.Copy();
    for (int x = 0; x < img.GetWidth(); ++x)
        for (int y = 0; y < img.GetHeight(); ++y) {
            const int L = grey.GetRed(x, y);
            const int dR = img.GetRed(x, y) - L, dG = img.GetGreen(x, y) - L,
                      dB = img.GetBlue(x, y) - L;
            // Each colour has its own limits: its own channel must not fall below the level (blue
            // must be at least 15 above it), and the other two may rise at most 10 (red), 40
            // (green) or 60 (blue) above it.
            bool keep = false;
            switch (colour) {
            case TintColour::Red:
                keep = dR >= 0 && dG <= 10 && dB <= 10;
                break;
            case TintColour::Green:
                keep = dG >= 0 && dR <= 40 && dB <= 40;
                break;
            case TintColour::Blue:
                keep = dB >= 15 && dG <= 60 && dR <= 60;
                break;
            }
            if (!keep)
                out.SetRGB(x, y, L, L, L);
        }
    return out;
}

// A level equal to the limit becomes white, because only levels strictly below the limit go black.
wxImage ReferenceThreshold(const wxImage& img, int limit) {
    const wxImage grey = img.ConvertToGreyscale(0.299, 0.587, 0.114);
    wxImage out = img.Copy();
    for (int x = 0; x < img.GetWidth(); ++x)
        for (int y = 0; y < img.GetHeight(); ++y) {
            const uint8_t v = grey.GetRed(x, y) < limit ? 0 : 255;
            out.SetRGB(x, y, v, v, v);
        }
    return out;
}

// Copies the image's mask colour into a MaskColour and enables it only when the image has a mask;
// otherwise the default is returned unchanged.
MaskColour MaskOf(const wxImage& img) {
    MaskColour m;
    if (img.HasMask()) {
        m.enabled = true;
        m.r = img.GetMaskRed();
        m.g = img.GetMaskGreen();
        m.b = img.GetMaskBlue();
    }
    return m;
}

// A random image in which a quarter of the pixels have the mask colour (and some more are one
// step away from it, to catch a comparison on the wrong channel).
wxImage MaskedImage(int w, int h, Rgb mask, uint32_t seed) {
    // Every fourth pixel is set exactly to the mask colour. Other pixels at multiples of 7 get the
    // mask colour with the lowest bit of one channel flipped, and the channel rotates with i % 3:
    // i = 7 flips green, 14 flips blue, 21 flips red.
    wxImage img = kt::RandomImage(w, h, true, seed);
    uint8_t* p = img.GetData();
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
        if (i % 4 == 0)
            std::memcpy(p + 3 * i, mask.data(), 3);
        else if (i % 7 == 0) {
            std::memcpy(p + 3 * i, mask.data(), 3);
            p[3 * i + i % 3] ^= 1;
        }
    }
    // Only the exact colour is the mask, so the one-bit-off pixels must be treated like any other
    // colour.
    img.SetMaskColour(mask[0], mask[1], mask[2]);
    return img;
}

} // namespace

// Pixel index c equals the colour (r << 16 | g << 8 | b), so the 4096 x 4096 image holds each of
// the 2^24 colours exactly once.
TEST(PointOps, GreyLevelMatchesToolkitForEveryColour) {
    // All 2^24 colours in one 4096 x 4096 image: the fast integer path and the exact double path
    // for colours on a rounding tie must together agree with the toolkit everywhere.
    wxImage all(4096, 4096, false);
    uint8_t* p = all.GetData();
    for (uint32_t c = 0; c < (1u << 24); ++c) {
        p[3 * c] = uint8_t(c >> 16);
        p[3 * c + 1] = uint8_t(c >> 8);
        p[3 * c + 2] = uint8_t(c);
    }
    const wxImage expected = all.ConvertToGreyscale(0.299, 0.587, 0.114);
    wxImage actual(4096, 4096, false);
    // The greyscale kernel must reproduce the toolkit's output byte for byte over the whole cube.
    ConvertToGreyscale(all.GetData(), actual.GetData(), size_t(1) << 24, MaskColour{});
    EXPECT_TRUE(kt::SamePixels(expected, actual));

    // GreyLevels writes one byte per pixel, which is compared with the red channel of the
    // toolkit's grey copy.
    std::vector<uint8_t> levels(size_t(1) << 24);
    GreyLevels(all.GetData(), levels.data(), levels.size(), MaskColour{});
    size_t mismatches = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        mismatches += levels[i] != expected.GetData()[3 * i];
    EXPECT_EQ(mismatches, 0u);
}

TEST(PointOps, GreyscaleKeepsMaskColourLikeToolkit) {
    for (const Rgb mask : {Rgb{255, 0, 255}, Rgb{0, 0, 0}, Rgb{17, 200, 3}}) {
        // The seed is derived from the mask's green value, so each mask colour gets a different
        // random picture.
        const wxImage img = MaskedImage(173, 61, mask, mask[1] + 5u);
        const wxImage expected = img.ConvertToGreyscale(0.299, 0.587, 0.114);
        wxImage actual = img.Copy();
        ConvertToGreyscale(img.GetData(), actual.GetData(), 173 * 61, MaskOf(img));
        EXPECT_TRUE(kt::SamePixels(expected, actual)) << "mask " << int(mask[0]);
    }
}

// Worked with the 0.299 / 0.587 / 0.114 weights: (255, 0, 0) gives 76.245, which rounds to 76. (0,
// 255, 0) gives 149.685, which rounds to 150. (127, 128, 128) gives 127.701, which rounds to 128.
// (200, 100, 50) gives 124.2, which rounds to 124.
TEST(PointOps, GreyLevelWorkedValues) {
    struct Case {
        Rgb px;
        int level;
    } cases[] = {{{255, 0, 0}, 76},      {{0, 255, 0}, 150},     {{0, 0, 255}, 29},
                 {{127, 128, 128}, 128}, {{200, 100, 50}, 124},  {{200, 60, 50}, 101},
                 {{200, 200, 0}, 177},   {{120, 130, 160}, 130}, {{90, 110, 200}, 114}};
    for (const Case& c : cases) {
        uint8_t level = 0;
        GreyLevels(c.px.data(), &level, 1, MaskColour{});
        EXPECT_EQ(int(level), c.level)
            << int(c.px[0]) << "," << int(c.px[1]) << "," << int(c.px[2]);
    }
}

// (200, 200, 0) has level 177, so dR and dG are both 23. That is over red's limit of 10, so red
// turns the pixel grey, but it is within green's limit of 40, so green keeps it. (120, 130, 160)
// has level 130 and dR -10, so red fails, while green and blue keep it. (90, 110, 200) has level
// 114, and only blue (dB 86) keeps it.
TEST(PointOps, TintWorkedValues) {
    // No expected result in the table is black, so an all-zero entry can safely mean "same as the
    // input pixel".
    const Rgb keep{0, 0, 0}; // marker: pixel unchanged
    struct Case {
        Rgb px;
        TintColour colour;
        Rgb expected;
    } cases[] = {
        {{255, 0, 0}, TintColour::Red, keep},
        {{200, 60, 50}, TintColour::Red, keep},
        {{200, 60, 50}, TintColour::Green, {101, 101, 101}},
        {{200, 60, 50}, TintColour::Blue, {101, 101, 101}},
        {{200, 200, 0}, TintColour::Red, {177, 177, 177}},
        {{200, 200, 0}, TintColour::Green, keep},
        {{120, 130, 160}, TintColour::Red, {130, 130, 130}},
        {{120, 130, 160}, TintColour::Green, keep},
        {{120, 130, 160}, TintColour::Blue, keep},
        {{90, 110, 200}, TintColour::Red, {114, 114, 114}},
        {{90, 110, 200}, TintColour::Green, {114, 114, 114}},
        {{90, 110, 200}, TintColour::Blue, keep},
    };
    for (const Case& c : cases) {
        const Rgb want = c.expected == keep ? c.px : c.expected;
        EXPECT_EQ(TintOne(c.px, c.colour), want) << int(c.px[0]) << "," << int(c.px[1]) << ","
                                                 << int(c.px[2]) << " tint " << int(c.colour);
    }
}

// The reference here uses GreyLevel, not the toolkit. The lattice takes 86 reds (step 3), 52
// greens (step 5) and 37 blues (step 7), which is 165,464 pixels in a single Tint call.
TEST(PointOps, TintFollowsEachColoursLimits) {
    // A lattice of colours through the whole cube, in one buffer, against the rule on each
    // pixel's level: the three colours' differing limits (10 / 40 / 60, and 15 for blue's own
    // channel) all show up as kept/turned pixels here.
    std::vector<uint8_t> px;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
                px.insert(px.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const size_t n = px.size() / 3;
    for (TintColour c : {TintColour::Red, TintColour::Green, TintColour::Blue}) {
        std::vector<uint8_t> out(px.size());
        Tint(px.data(), out.data(), n, c, MaskColour{});
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &px[3 * i];
            const int L = GreyLevel(p[0], p[1], p[2]);
            const int dR = p[0] - L, dG = p[1] - L, dB = p[2] - L;
            bool keep = false;
            if (c == TintColour::Red)
                keep = dR >= 0 && dG <= 10 && dB <= 10;
            else if (c == TintColour::Green)
                keep = dG >= 0 && dR <= 40 && dB <= 40;
            else
                keep = dB >= 15 && dG <= 60 && dR <= 60;
            kept += keep;
            // ASSERT stops at the first wrong pixel instead of printing thousands of failures.
            const Rgb want = keep ? Rgb{p[0], p[1], p[2]} : Rgb{uint8_t(L), uint8_t(L), uint8_t(L)};
            ASSERT_EQ((Rgb{out[3 * i], out[3 * i + 1], out[3 * i + 2]}), want)
                << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " tint " << int(c);
        }
        // Both outcomes occur, so the lattice really probes the limits.
        EXPECT_GT(kept, 0u);
        // If every pixel were kept, or every pixel were turned grey, the lattice would not be
        // testing the limits at all.
        EXPECT_LT(kept, n);
    }
}

// For a grey pixel every difference from the level is 0, so red and green keep it. Blue fails dB
// >= 15 and writes the level, which the test expects to equal v itself, so in all three cases the
// output matches the input.
TEST(PointOps, TintLeavesGreyPixels) {
    for (int v = 0; v < 256; ++v) {
        const Rgb px{uint8_t(v), uint8_t(v), uint8_t(v)};
        for (TintColour c : {TintColour::Red, TintColour::Green, TintColour::Blue})
            EXPECT_EQ(TintOne(px, c), px) << v;
    }
}

TEST(PointOps, TintMatchesRuleOnToolkitGreyWithAndWithoutMask) {
    const wxImage plain = kt::PhotoLikeImage(301, 77, true, 11);
    // This mask colour is one of the worked tint colours that only blue keeps, so masked and
    // unmasked handling of that colour differ visibly.
    const wxImage masked = MaskedImage(129, 53, {90, 110, 200}, 12);
    // A strongly red mask colour is one the red tint would keep anyway, which mixes masked pixels
    // with kept look-alikes.
    const wxImage maskedRed = MaskedImage(64, 64, {250, 5, 5}, 13);
    for (const wxImage* img : {&plain, &masked, &maskedRed})
        for (TintColour c : {TintColour::Red, TintColour::Green, TintColour::Blue}) {
            wxImage actual = img->Copy();
            const size_t n = size_t(img->GetWidth()) * img->GetHeight();
            Tint(img->GetData(), actual.GetData(), n, c, MaskOf(*img));
            EXPECT_TRUE(kt::SamePixels(ReferenceTint(*img, c), actual)) << "tint " << int(c);

            // The source and destination are the same buffer here, so the kernel must read each
            // pixel before overwriting it.
            wxImage inPlace = img->Copy();
            Tint(inPlace.GetData(), inPlace.GetData(), n, c, MaskOf(*img));
            EXPECT_TRUE(kt::SamePixels(actual, inPlace));
        }
}

// The edge rows: a level of 0 against limit 0 goes white, 254 against limit 255 goes black, and
// 255 against limit 255 goes white.
TEST(PointOps, ThresholdWorkedValues) {
    struct Case {
        Rgb px;
        int limit;
        uint8_t value;
    } cases[] = {{{255, 0, 0}, 128, 0},       {{0, 255, 0}, 128, 255},    {{0, 0, 255}, 128, 0},
                 {{127, 128, 128}, 128, 255}, {{200, 100, 50}, 128, 0},   {{0, 0, 0}, 0, 255},
                 {{254, 254, 254}, 255, 0},   {{255, 255, 255}, 255, 255}};
    for (const Case& c : cases) {
        // The output starts as {1, 2, 3}, so a channel the kernel failed to write would show up in
        // the comparison.
        Rgb out{1, 2, 3};
        Threshold(c.px.data(), out.data(), 1, c.limit, MaskColour{});
        EXPECT_EQ(out, (Rgb{c.value, c.value, c.value}))
            << int(c.px[0]) << "," << int(c.px[1]) << "," << int(c.px[2]) << " limit " << c.limit;
    }
}

TEST(PointOps, ThresholdMatchesRuleOnToolkitGrey) {
    const wxImage plain = kt::RandomImage(211, 97, false, 21);
    const wxImage masked = MaskedImage(97, 41, {30, 240, 120}, 22);
    for (const wxImage* img : {&plain, &masked})
        for (int limit : {0, 1, 100, 128, 150, 255}) {
            // Limits 0 and 255 cover the case where everything is white and the case where only
            // pure white stays white.
            wxImage actual = img->Copy();
            Threshold(img->GetData(), actual.GetData(), size_t(img->GetWidth()) * img->GetHeight(),
                      limit, MaskOf(*img));
            EXPECT_TRUE(kt::SamePixels(ReferenceThreshold(*img, limit), actual)) << limit;
        }
}

TEST(PointOps, ThresholdMatchesGreyLevelForEveryColour) {
    // The threshold decides on an integer sum and redoes only exact halves; over all 2^24
    // colours it must agree with the exact level (itself checked against the toolkit above),
    // at the extremes and at limits whose halves fall on many colours. In place too.
    const size_t n = size_t(1) << 24;
    // levels holds the exact GreyLevel of each colour, computed once and reused for every limit.
    std::vector<uint8_t> all(3 * n), levels(n), out(3 * n);
    for (uint32_t c = 0; c < n; ++c) {
        all[3 * c] = uint8_t(c >> 16);
        all[3 * c + 1] = uint8_t(c >> 8);
        all[3 * c + 2] = uint8_t(c);
        levels[c] = GreyLevel(all[3 * c], all[3 * c + 1], all[3 * c + 2]);
    }
    // Limit -1 must turn every pixel white and limit 256 every pixel black, since no level is
    // below -1 and every level is below 256.
    for (int limit : {-1, 0, 1, 2, 64, 127, 128, 129, 200, 254, 255, 256}) {
        Threshold(all.data(), out.data(), n, limit, MaskColour{});
        size_t wrong = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t v = levels[i] < limit ? 0 : 255;
            wrong += out[3 * i] != v || out[3 * i + 1] != v || out[3 * i + 2] != v;
        }
        EXPECT_EQ(wrong, 0u) << "limit " << limit;
    }
    // In place at limit 100 must give byte-identical results to the separate-buffer call.
    std::vector<uint8_t> inPlace = all;
    Threshold(inPlace.data(), inPlace.data(), n, 100, MaskColour{});
    Threshold(all.data(), out.data(), n, 100, MaskColour{});
    EXPECT_TRUE(inPlace == out);
}

TEST(PointOps, NegateInvertsEveryByte) {
    const wxImage img = kt::RandomImage(67, 31, false, 3);
    const size_t n = 67 * 31;
    std::vector<uint8_t> out(3 * n);
    Negate(img.GetData(), out.data(), n);
    for (size_t i = 0; i < 3 * n; ++i)
        ASSERT_EQ(out[i], 255 - img.GetData()[i]) << i;
    // Negating twice must give back the original bytes, here done in place.
    Negate(out.data(), out.data(), n);
    EXPECT_EQ(0, std::memcmp(out.data(), img.GetData(), 3 * n));
}

// Each row says that entries first..last equal value + step * (i - first). For example, brightness
// +100 maps entries 0..4 to 99..103 and clips 155..255 at 255. Brightness -100 floors 0..101 at 0
// and maps 251..255 to 151..155. Contrast +100 splits the table at 128 into 0 / 128 / 255.
TEST(PointOps, ToneTableWorkedValues) {
    struct Range {
        int brightness, contrast, first, last;
        int value; // entry value at `first`
        int step;  // increase per entry (0: constant, 1: follows i)
    } ranges[] = {
        {0, 0, 0, 0, 0, 0},          {0, 0, 1, 64, 0, 1},        {0, 0, 65, 255, 65, 1},
        {100, 0, 0, 4, 99, 1},       {100, 0, 155, 255, 255, 0}, {-100, 0, 0, 101, 0, 0},
        {-100, 0, 251, 255, 151, 1}, {0, 100, 0, 127, 0, 0},     {0, 100, 128, 128, 128, 0},
        {0, 100, 129, 255, 255, 0},  {0, -100, 0, 127, 127, 0},  {0, -100, 128, 255, 128, 0},
    };
    for (const Range& r : ranges) {
        uint8_t table[256];
        BuildToneTable(r.brightness, r.contrast, table);
        for (int i = r.first; i <= r.last; ++i)
            EXPECT_EQ(int(table[i]), r.value + r.step * (i - r.first))
                << "brightness " << r.brightness << " contrast " << r.contrast << " entry " << i;
    }

    // With contrast 50, entries around the middle rise by 2 or 3 per step, and entry 128 maps to
    // itself.
    uint8_t table[256];
    BuildToneTable(0, 50, table);
    const int expected[] = {108, 111, 113, 115, 118, 120, 123, 125,
                            128, 130, 132, 135, 137, 140, 142, 144};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(int(table[120 + i]), expected[i]) << "contrast 50 entry " << 120 + i;
}

TEST(PointOps, ApplyToneTableLooksUpEveryChannel) {
    // Because 37 is odd, i * 37 + 11 mod 256 is a permutation (table[0] is 11, table[1] is 48), so
    // a wrong channel or offset changes the output.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t((i * 37 + 11) & 255);
    const wxImage img = kt::RandomImage(51, 23, false, 4);
    const size_t n = 51 * 23;
    std::vector<uint8_t> out(3 * n), inPlace(img.GetData(), img.GetData() + 3 * n);
    ApplyToneTable(img.GetData(), out.data(), n, table);
    ApplyToneTable(inPlace.data(), inPlace.data(), n, table);
    for (size_t i = 0; i < 3 * n; ++i)
        ASSERT_EQ(out[i], table[img.GetData()[i]]) << i;
    EXPECT_EQ(out, inPlace);
}

// In these rows, t = 100 raises red by about a quarter (100 to 125, 204 to 255), lowers blue to
// about 0.83 of itself (100 to 83, 200 to 166), and clips at 255. t = -100 swaps those roles.
// Green always passes through unchanged, and t = 0 changes nothing.
TEST(PointOps, WhiteBalanceWorkedValues) {
    struct Case {
        int t;
        Rgb in, out;
    } cases[] = {
        {100, {100, 7, 100}, {125, 7, 83}},  {100, {204, 0, 200}, {255, 0, 166}},
        {100, {205, 9, 255}, {255, 9, 212}}, {-100, {255, 1, 204}, {212, 1, 255}},
        {50, {100, 50, 100}, {111, 50, 90}}, {1, {1, 1, 1}, {1, 1, 0}},
        {1, {0, 0, 255}, {0, 0, 254}},       {0, {13, 200, 255}, {13, 200, 255}},
    };
    for (const Case& c : cases) {
        Rgb out{};
        WhiteBalance(c.in.data(), out.data(), 1, c.t);
        EXPECT_EQ(out, c.out) << "t " << c.t << " in " << int(c.in[0]) << "," << int(c.in[1]) << ","
                              << int(c.in[2]);
    }
}

TEST(PointOps, WhiteBalanceZeroIsIdentityAndGreyWarms) {
    uint8_t red[256], blue[256];
    // t = 0 must build identity tables for both red and blue.
    BuildWhiteBalanceTables(0, red, blue);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(red[v], v);
        EXPECT_EQ(blue[v], v);
    }
    // On mid grey, positive t leaves more red than blue and negative t the reverse.
    Rgb warm{}, cool{};
    const Rgb grey{128, 128, 128};
    WhiteBalance(grey.data(), warm.data(), 1, 40);
    WhiteBalance(grey.data(), cool.data(), 1, -40);
    EXPECT_GT(warm[0], warm[2]);
    EXPECT_LT(cool[0], cool[2]);
}

TEST(PointOps, EmptyInputChangesNothing) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    const MaskColour mask{true, 1, 2, 3};
    // Null buffers are allowed when there is nothing to do.
    Negate(nullptr, nullptr, 0);
    // Each of these calls has a zero count, so it must not dereference its null pointers.
    ApplyToneTable(nullptr, nullptr, 0, table);
    WhiteBalance(nullptr, nullptr, 0, 50);
    Tint(nullptr, nullptr, 0, TintColour::Blue, mask);
    Threshold(nullptr, nullptr, 0, 128, MaskColour{});
    GreyLevels(nullptr, nullptr, 0, MaskColour{});

    // Real buffers with no pixels: not one byte of the output (or the input) is written.
    const std::vector<uint8_t> input = {10, 200, 30, 1, 2, 3, 250, 128, 0};
    // ApplyChannelTables gets the same table for all three channels. The enabled mask only matters
    // if a kernel wrongly reads pixels.
    const std::vector<std::pair<const char*, std::function<void(const uint8_t*, uint8_t*)>>> ops = {
        {"Negate", [](const uint8_t* s, uint8_t* d) { Negate(s, d, 0); }},
        {"ApplyToneTable", [&](const uint8_t* s, uint8_t* d) { ApplyToneTable(s, d, 0, table); }},
        {"ApplyChannelTables",
         [&](const uint8_t* s, uint8_t* d) { ApplyChannelTables(s, d, 0, table, table, table); }},
        {"WhiteBalance", [](const uint8_t* s, uint8_t* d) { WhiteBalance(s, d, 0, 50); }},
        {"ConvertToGreyscale",
         [&](const uint8_t* s, uint8_t* d) { ConvertToGreyscale(s, d, 0, mask); }},
        {"Tint", [&](const uint8_t* s, uint8_t* d) { Tint(s, d, 0, TintColour::Red, mask); }},
        {"Threshold", [&](const uint8_t* s, uint8_t* d) { Threshold(s, d, 0, 128, mask); }},
        {"GreyLevels", [&](const uint8_t* s, uint8_t* d) { GreyLevels(s, d, 0, mask); }},
    };
    for (const auto& [name, op] : ops) {
        // The destination is prefilled with 0xA5, so any byte written by a zero-count call shows
        // up.
        std::vector<uint8_t> src = input, dst(input.size(), 0xA5);
        op(src.data(), dst.data());
        EXPECT_EQ(dst, std::vector<uint8_t>(input.size(), 0xA5)) << name;
        EXPECT_EQ(src, input) << name;
        // Passing the same pointer as source and destination with a zero count must also leave the
        // input bytes alone.
        op(src.data(), src.data()); // in place
        EXPECT_EQ(src, input) << name << " in place";
    }
}

TEST(PointOps, SameResultWithOneOrManyThreads) {
    // Big enough that the work is split.
    const wxImage img = kt::PhotoLikeImage(1500, 1000, false, 5);
    const size_t n = 1500 * 1000;
    // The mask is the first pixel's colour, so the masked path runs in every split.
    const MaskColour mask{true, img.GetData()[0], img.GetData()[1], img.GetData()[2]};
    auto run = [&](int threads) {
        SetThreadCount(threads);
        std::vector<uint8_t> a(3 * n), b(3 * n), c(3 * n);
        Tint(img.GetData(), a.data(), n, TintColour::Green, mask);
        Threshold(img.GetData(), b.data(), n, 100, mask);
        WhiteBalance(img.GetData(), c.data(), n, -30);
        // The three results are joined into one vector, so a single comparison covers all of them.
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const auto one = run(1);
    const auto two = run(2);
    // The default thread count is restored before the check, so a failure does not affect later
    // tests.
    SetThreadCount(0);
    EXPECT_TRUE(one == two);
}

TEST(PointOps, PngSuiteImagesMatchReference) {
    TM_NEEDS_CORPUS();
    // PNG transparency loads as alpha; turning it into a mask colour (as a GIF or XPM would load)
    // gives real masked images as well.
    int tested = 0;
    // Images that fail to load are skipped; the check at the end requires that at least one was
    // tested.
    for (const char* name : {"tbbn3p08.png", "tbrn2c08.png", "tp1n3p08.png", "tbwn3p08.png",
                             "basn2c08.png", "basn6a08.png"}) {
        wxImage loaded;
        if (!kt::LoadPngSuite(name, loaded))
            continue;
        ++tested;
        wxImage masked = loaded.Copy();
        // Copies with alpha are given a mask colour by ConvertAlphaToMask with threshold 128, so
        // each loaded image is tested both as loaded and as a masked variant.
        if (masked.HasAlpha()) {
            ASSERT_TRUE(masked.ConvertAlphaToMask(128));
        }
        for (const wxImage* img : {&loaded, &masked}) {
            const size_t n = size_t(img->GetWidth()) * img->GetHeight();
            for (TintColour c : {TintColour::Red, TintColour::Green, TintColour::Blue}) {
                wxImage actual = img->Copy();
                Tint(img->GetData(), actual.GetData(), n, c, MaskOf(*img));
                EXPECT_TRUE(kt::SamePixels(ReferenceTint(*img, c), actual))
                    << name << " mask " << img->HasMask();
            }
            wxImage actual = img->Copy();
            Threshold(img->GetData(), actual.GetData(), n, 90, MaskOf(*img));
            EXPECT_TRUE(kt::SamePixels(ReferenceThreshold(*img, 90), actual))
                << name << " mask " << img->HasMask();
        }
    }
    EXPECT_GT(tested, 0) << "no PngSuite image found under " << PngSuiteDir();
}
