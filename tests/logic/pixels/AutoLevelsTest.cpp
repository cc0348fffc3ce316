// Auto levels against its rule written out here: the 0.1 % ends of each channel, the stretch
// rounded to nearest with halves up.
#include "kernels/pixels/AutoLevels.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace kernels;

namespace {

// The ends as the rule words them, by counting the pixels at or below (above) each level.
LevelRange RuleRange(const std::vector<uint8_t>& levels) {
    const double total = double(levels.size());
    LevelRange range;
    for (int v = 0; v < 256; ++v) {
        size_t atOrBelow = 0;
        for (uint8_t level : levels)
            atOrBelow += level <= v;
        if (double(atOrBelow) / total > 0.001) {
            range.low = v;
            break;
        }
    }
    for (int v = 255; v >= 0; --v) {
        size_t atOrAbove = 0;
        for (uint8_t level : levels)
            atOrAbove += level >= v;
        if (double(atOrAbove) / total > 0.001) {
            range.high = v;
            break;
        }
    }
    return range;
}

uint8_t RuleStretch(int v, LevelRange r) {
    if (r.high <= r.low)
        return uint8_t(v);
    const double mapped = std::floor(double(v - r.low) * 255.0 / double(r.high - r.low) + 0.5);
    return uint8_t(std::fmin(255.0, std::fmax(0.0, mapped)));
}

// One channel's levels packed as grey pixels, counted by the kernel.
LevelRange KernelRange(const std::vector<uint8_t>& levels) {
    std::vector<uint8_t> rgb;
    for (uint8_t v : levels)
        rgb.insert(rgb.end(), {v, v, v});
    const ChannelHistograms counts = CountLevels(rgb.data(), levels.size());
    return AutoLevelRange(counts.count[1]);
}

} // namespace

TEST(AutoLevels, EveryLevelFrom50To200MapsTheEndsToBlackAndWhite) {
    std::vector<uint8_t> levels;
    for (int repeat = 0; repeat < 7; ++repeat)
        for (int v = 50; v <= 200; ++v)
            levels.push_back(uint8_t(v));
    const LevelRange range = KernelRange(levels);
    EXPECT_EQ(range.low, 50);
    EXPECT_EQ(range.high, 200);
    uint8_t table[256];
    BuildStretchTable(range, table);
    EXPECT_EQ(table[50], 0);
    EXPECT_EQ(table[200], 255);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(table[v], RuleStretch(v, {50, 200})) << "level " << v;
}

TEST(AutoLevels, EndsFollowTheTenthOfAPercentRule) {
    // 2000 pixels: 0.1 % is 2 pixels, so an end needs at least 3 beyond it.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> runs; // level, count
    } cases[] = {
        {"two dark outliers are ignored", {{0, 2}, {100, 1996}, {250, 2}}},
        {"three dark outliers count", {{0, 3}, {100, 1994}, {250, 3}}},
        {"outliers spread over levels add up", {{3, 1}, {4, 1}, {5, 1}, {90, 1994}, {251, 3}}},
        {"a flat channel stays", {{128, 2000}}},
        {"two levels half and half", {{10, 1000}, {11, 1000}}},
        {"the whole range", {{0, 1000}, {255, 1000}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> levels;
        for (auto [level, count] : c.runs)
            levels.insert(levels.end(), size_t(count), uint8_t(level));
        std::shuffle(levels.begin(), levels.end(), std::mt19937(7));
        const LevelRange expected = RuleRange(levels), got = KernelRange(levels);
        EXPECT_EQ(got.low, expected.low) << c.what;
        EXPECT_EQ(got.high, expected.high) << c.what;
        uint8_t table[256];
        BuildStretchTable(got, table);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[v], RuleStretch(v, expected)) << c.what << ", level " << v;
    }
}

TEST(AutoLevels, EachChannelIsStretchedOnItsOwnOnEveryCore) {
    // Red 20..120, green 0..255 already, blue one level: three different tables, from a picture
    // large enough to be counted in parts on two threads.
    const size_t pixels = size_t(1) << 21;
    std::vector<uint8_t> rgb(pixels * 3);
    std::mt19937 rng(3);
    for (size_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = uint8_t(20 + rng() % 101);
        rgb[3 * i + 1] = uint8_t(rng() % 256);
        rgb[3 * i + 2] = 77;
    }
    for (int threads : {1, 2}) {
        SetThreadCount(threads);
        uint8_t red[256], green[256], blue[256];
        BuildAutoLevelTables(rgb.data(), pixels, red, green, blue);
        for (int c = 0; c < 3; ++c) {
            std::vector<uint8_t> levels(pixels);
            for (size_t i = 0; i < pixels; i += 1)
                levels[i] = rgb[3 * i + size_t(c)];
            // The rule's slow count on a sample would not be exact; count here directly.
            uint64_t count[256] = {};
            for (uint8_t v : levels)
                ++count[v];
            const LevelRange range = AutoLevelRange(count);
            const uint8_t* table = c == 0 ? red : c == 1 ? green : blue;
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(table[v], RuleStretch(v, range)) << "channel " << c << " level " << v;
        }
        EXPECT_EQ(red[20], 0);
        EXPECT_EQ(red[120], 255);
        EXPECT_EQ(green[100], 100);
        EXPECT_EQ(blue[77], 77);
    }
    SetThreadCount(0);
}
