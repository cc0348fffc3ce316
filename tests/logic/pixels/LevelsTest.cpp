// Levels tables against the formula written out here, the histograms against a plain count, and
// the automatic black and white points on histograms built to sit on the 0.1 % edges.
#include "KernelTestImages.h"

#include "kernels/pixels/Levels.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kernels;

namespace {

// out = oB + (oW - oB) * ((clamp(x, B, W) - B) / (W - B))^(1 / G), rounded to nearest.
int Formula(int x, int b, int w, double g, int ob, int ow) {
    // Inputs below the black point or above the white point are pinned to that point before the
    // ratio is taken.
    const int clamped = x < b ? b : (x > w ? w : x);
    const double ratio = double(clamped - b) / double(w - b);
    // For example, with black 0, white 255 and gamma 2.0, x = 64 gives a ratio of 0.251, a square
    // root of 0.501 and 127.75, which rounds to 128.
    return int(std::floor(ob + (ow - ob) * std::pow(ratio, 1.0 / g) + 0.5));
}

// The gamma in LevelsPoints is in hundredths: the loop divides it by 100, so 100 is 1.0 and 200 is
// 2.0.
struct Case {
    LevelsPoints points;
    int x;
    int expected; // worked out by hand; -1: only the formula
};

} // namespace

TEST(LevelsTest, EveryEntryFollowsTheFormulaAcrossTheRanges) {
    const Case cases[] = {
        {{0, 255, 100, 0, 255}, 0, 0},      {{0, 255, 100, 0, 255}, 64, 64},
        {{0, 255, 100, 0, 255}, 255, 255},  {{0, 255, 200, 0, 255}, 64, 128},
        {{0, 255, 200, 0, 255}, 0, 0},      {{0, 255, 200, 0, 255}, 255, 255},
        {{10, 200, 100, 0, 255}, 5, 0},     {{10, 200, 100, 0, 255}, 250, 255},
        {{10, 200, 100, 0, 255}, 105, 128}, // 95 / 190 of 255 = 127.5, rounded up
        {{254, 255, 100, 0, 255}, 254, 0},  {{254, 255, 100, 0, 255}, 255, 255},
        {{0, 1, 10, 0, 255}, 1, 255},       {{0, 255, 10, 0, 255}, 254, -1},
        {{0, 255, 1000, 0, 255}, 1, -1},    {{0, 255, 1000, 0, 255}, 128, -1},
        {{0, 255, 100, 255, 0}, 0, 255},    {{0, 255, 100, 255, 0}, 255, 0},
        {{0, 255, 100, 255, 0}, 100, 155},  {{0, 255, 100, 20, 230}, 0, 20},
        {{0, 255, 100, 20, 230}, 255, 230}, {{30, 220, 37, 15, 240}, 31, -1},
        {{30, 220, 37, 15, 240}, 219, -1},  {{100, 101, 555, 7, 9}, 100, 7},
    };
    // Each case builds its full table, checks the hand-worked entry when one is given, and then
    // compares all 256 entries with Formula.
    for (const Case& c : cases) {
        const LevelsPoints& p = c.points;
        uint8_t table[256];
        BuildLevelsTable(p, table);
        SCOPED_TRACE(testing::Message() << p.inBlack << "," << p.inWhite << "," << p.gamma << ","
                                        << p.outBlack << "," << p.outWhite << " x=" << c.x);
        if (c.expected >= 0) {
            EXPECT_EQ(table[c.x], c.expected);
        }
        // The whole table, not only the listed entry.
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(table[x],
                      Formula(x, p.inBlack, p.inWhite, p.gamma / 100.0, p.outBlack, p.outWhite))
                << x;
    }
}

// Each channel's own levels are applied first and the shared RGB levels (gamma 2.0) then act on
// that result. Red is stretched from 50..200, green inverted, and blue passed straight through.
TEST(LevelsTest, EachChannelGoesThroughItsOwnLevelsThenThoseOfAllThree) {
    const LevelsPoints rgb{0, 255, 200, 0, 255}, red{50, 200, 100, 0, 255},
        green{0, 255, 100, 255, 0}, blue{0, 255, 100, 0, 255};
    uint8_t r[256], g[256], b[256];
    BuildLevelsTables(rgb, red, green, blue, r, g, b);
    for (int x = 0; x < 256; ++x) {
        const auto all = [](int v) { return Formula(v, 0, 255, 2.0, 0, 255); };
        ASSERT_EQ(r[x], all(Formula(x, 50, 200, 1.0, 0, 255))) << x;
        ASSERT_EQ(g[x], all(255 - x)) << x;
        ASSERT_EQ(b[x], all(x)) << x;
    }
}

TEST(LevelsTest, HistogramsCountEveryPixelOnAnyNumberOfThreads) {
    // Large enough for the count to be split between threads.
    const wxImage image = kt::PhotoLikeImage(1024, 700, false, 7);
    const uint8_t* p = image.GetData();
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    std::vector<uint64_t> red(256), green(256), blue(256), luminance(256);
    for (size_t i = 0; i < pixels; ++i) {
        const int R = p[3 * i], G = p[3 * i + 1], B = p[3 * i + 2];
        ++red[size_t(R)];
        ++green[size_t(G)];
        ++blue[size_t(B)];
        // The luminance rounded to nearest from the weights 0.299, 0.587 and 0.114.
        ++luminance[size_t(std::lround(0.299 * R + 0.587 * G + 0.114 * B + 1e-9))];
    }
    // Three thread counts are tried, so the count must also come out the same on an odd split.
    for (int threads : {1, 2, 3}) {
        SetThreadCount(threads);
        Histograms counted;
        CountHistograms(p, pixels, counted);
        EXPECT_EQ(std::vector<uint64_t>(counted.red, counted.red + 256), red) << threads;
        EXPECT_EQ(std::vector<uint64_t>(counted.green, counted.green + 256), green) << threads;
        EXPECT_EQ(std::vector<uint64_t>(counted.blue, counted.blue + 256), blue) << threads;
        EXPECT_EQ(std::vector<uint64_t>(counted.luminance, counted.luminance + 256), luminance)
            << threads;
    }
    SetThreadCount(0);
}

// Most rows hold 1000 pixels, so 0.1 % is one pixel and an end point needs at least two pixels at
// or beyond it.
TEST(LevelsTest, AutoPointsSitWhereMoreThanATenthOfAPercentLies) {
    struct Row {
        const char* what;
        std::vector<std::pair<int, uint64_t>> counts; // value, pixels
        bool stretches;
        int low, high;
    } rows[] = {
        {"one pixel in a thousand at each end is ignored",
         {{0, 1}, {10, 499}, {200, 499}, {255, 1}},
         true,
         10,
         200},
        {"two in a thousand are more than 0.1 %",
         {{0, 2}, {10, 497}, {200, 499}, {255, 2}},
         true,
         0,
         255},
        {"the ends themselves", {{3, 500}, {250, 500}}, true, 3, 250},
        {"one value: the points meet", {{128, 1000}}, false, 0, 0},
        {"nearly all at one value", {{0, 1}, {100, 998}, {255, 1}}, false, 0, 0},
        {"neighbours", {{100, 500}, {101, 500}}, true, 100, 101},
        {"no pixels", {}, false, 0, 0},
    };
    for (const Row& row : rows) {
        uint64_t histogram[256] = {};
        for (const auto& [value, count] : row.counts)
            histogram[value] += count;
        // The -7 sentinels show whether the call wrote the points. When it returns false, both
        // must be left untouched: when the points would meet, as in the one-value rows, and when
        // there are no pixels at all.
        int low = -7, high = -7;
        EXPECT_EQ(AutoLevelsPoints(histogram, low, high), row.stretches) << row.what;
        if (row.stretches) {
            EXPECT_EQ(low, row.low) << row.what;
            EXPECT_EQ(high, row.high) << row.what;
        } else {
            EXPECT_EQ(low, -7) << row.what;
            EXPECT_EQ(high, -7) << row.what;
        }
    }
}
