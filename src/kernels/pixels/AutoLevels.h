#pragma once
// Auto levels: each of red, green and blue stretched on its own between the levels where its
// darkest and brightest 0.1 % of the pixels begin.
#include <cstddef>
#include <cstdint>

namespace kernels {

// How many pixels hold each level, per channel (0 red, 1 green, 2 blue).
struct ChannelHistograms {
    uint64_t count[3][256] = {};
};

ChannelHistograms CountLevels(const uint8_t* rgb, size_t pixels);

// The two ends of one channel's stretch. low is the lowest level with more than 0.1 % of the
// pixels at or below it, high the highest with more than 0.1 % at or above it (more than 0.1 %
// means 1000 * count > pixels). With no pixels both are 0.
struct LevelRange {
    int low = 0;
    int high = 0;
};
LevelRange AutoLevelRange(const uint64_t count[256]);

// The table of the linear map low -> 0, high -> 255, clamped: entry v is
// floor(((v - low) * 255 * 2 + (high - low)) / (2 * (high - low))) within 0..255, that is the
// exact quotient rounded to nearest with halves rounded up, in integers. When high <= low the
// channel is left as it is (identity table).
void BuildStretchTable(LevelRange range, uint8_t table[256]);

// The three tables auto levels maps the channels through.
void BuildAutoLevelTables(const uint8_t* rgb, size_t pixels, uint8_t red[256], uint8_t green[256],
                          uint8_t blue[256]);

} // namespace kernels
