#pragma once
// Levels: input black and white points, a gamma and output black and white points, as one
// 256-entry table per channel; and the histograms and the automatic black and white points that
// the Levels dialog and Auto Levels read from a picture.
#include <cstddef>
#include <cstdint>

namespace kernels {

// One set of levels; gamma in hundredths (100 is 1.00).
struct LevelsPoints {
    int inBlack = 0;
    int inWhite = 255;
    int gamma = 100;
    int outBlack = 0;
    int outWhite = 255;

    bool operator==(const LevelsPoints& o) const {
        return inBlack == o.inBlack && inWhite == o.inWhite && gamma == o.gamma &&
               outBlack == o.outBlack && outWhite == o.outWhite;
    }
    bool operator!=(const LevelsPoints& o) const { return !(*this == o); }
};

// Entry x is outBlack + (outWhite - outBlack) * ((clamp(x, B, W) - B) / (W - B))^(100 / gamma)
// in double precision, rounded to nearest (halves up), with B = inBlack and W = inWhite. Values
// are clamped to their ranges first (points 0..255, gamma 10..1000) and W to at least B + 1.
void BuildLevelsTable(const LevelsPoints& points, uint8_t table[256]);

// Red, green and blue each through their own levels and then through the levels of all three:
// entry x of the table of channel c is rgbTable[channelTable_c[x]].
void BuildLevelsTables(const LevelsPoints& rgb, const LevelsPoints& red, const LevelsPoints& green,
                       const LevelsPoints& blue, uint8_t redTable[256], uint8_t greenTable[256],
                       uint8_t blueTable[256]);

// How many pixels have each value of red, green, blue and luminance, where luminance is
// (299 R + 587 G + 114 B + 500) / 1000 in integers. Counted on every core.
struct Histograms {
    uint64_t red[256];
    uint64_t green[256];
    uint64_t blue[256];
    uint64_t luminance[256];
};
void CountHistograms(const uint8_t* rgb, size_t pixels, Histograms& histograms);

// The black and white point Auto Levels stretches one channel between, from its histogram: the
// low point is the lowest value with more than 0.1 % of the pixels at or below it, the high
// point the highest value with more than 0.1 % of the pixels at or above it. False, leaving
// low and high alone, when the two meet (low >= high) or there are no pixels: the channel is then
// left as it is.
bool AutoLevelsPoints(const uint64_t histogram[256], int& low, int& high);

} // namespace kernels
