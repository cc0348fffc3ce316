#include "kernels/pixels/Levels.h"

#include "kernels/pixels/AutoLevels.h"
#include "kernels/pixels/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace kernels {

namespace {

// Pixels a histogram part counts at least, so that merging stays cheap.
constexpr size_t kMinPixelsPerPart = size_t(1) << 18;

} // namespace

void BuildLevelsTable(const LevelsPoints& points, uint8_t table[256]) {
    const int black = std::clamp(points.inBlack, 0, 254);
    const int white = std::clamp(points.inWhite, black + 1, 255);
    const double gamma = double(std::clamp(points.gamma, 10, 1000)) / 100.0;
    const double outBlack = double(std::clamp(points.outBlack, 0, 255));
    const double outWhite = double(std::clamp(points.outWhite, 0, 255));
    for (int x = 0; x < 256; ++x) {
        const double t = double(std::clamp(x, black, white) - black) / double(white - black);
        const double value = outBlack + (outWhite - outBlack) * std::pow(t, 1.0 / gamma);
        table[x] = uint8_t(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
    }
}

void BuildLevelsTables(const LevelsPoints& rgb, const LevelsPoints& red, const LevelsPoints& green,
                       const LevelsPoints& blue, uint8_t redTable[256], uint8_t greenTable[256],
                       uint8_t blueTable[256]) {
    uint8_t all[256];
    BuildLevelsTable(rgb, all);
    const LevelsPoints* own[3] = {&red, &green, &blue};
    uint8_t* tables[3] = {redTable, greenTable, blueTable};
    for (int c = 0; c < 3; ++c) {
        uint8_t channel[256];
        BuildLevelsTable(*own[c], channel);
        for (int x = 0; x < 256; ++x)
            tables[c][x] = all[channel[x]];
    }
}

void CountHistograms(const uint8_t* rgb, size_t pixels, Histograms& histograms) {
    std::memset(&histograms, 0, sizeof histograms);
    std::mutex merge;
    ParallelFor(pixels, kMinPixelsPerPart, [&](size_t begin, size_t end) {
        // Each part counts on its own and adds its counts once at the end. Two sets of 32-bit
        // counters, one for even and one for odd pixels, so that runs of equal values (a flat
        // sky) do not wait on one counter's previous increment; flushed before they overflow.
        uint32_t lanes[2][4][256] = {};
        uint64_t own[4][256] = {};
        const uint8_t* __restrict p = rgb + begin * 3;
        size_t n = end - begin;
        const auto count = [&lanes](int lane, const uint8_t* q) {
            const unsigned r = q[0], g = q[1], b = q[2];
            ++lanes[lane][0][r];
            ++lanes[lane][1][g];
            ++lanes[lane][2][b];
            ++lanes[lane][3][(299 * r + 587 * g + 114 * b + 500) / 1000];
        };
        while (n > 0) {
            const size_t chunk = std::min(n, size_t(1) << 31);
            size_t k = 0;
            for (; k + 2 <= chunk; k += 2, p += 6) {
                count(0, p);
                count(1, p + 3);
            }
            for (; k < chunk; ++k, p += 3)
                count(0, p);
            for (auto& lane : lanes)
                for (int c = 0; c < 4; ++c)
                    for (int v = 0; v < 256; ++v) {
                        own[c][v] += lane[c][v];
                        lane[c][v] = 0;
                    }
            n -= chunk;
        }
        const std::lock_guard<std::mutex> lock(merge);
        for (int v = 0; v < 256; ++v) {
            histograms.red[v] += own[0][v];
            histograms.green[v] += own[1][v];
            histograms.blue[v] += own[2][v];
            histograms.luminance[v] += own[3][v];
        }
    });
}

bool AutoLevelsPoints(const uint64_t histogram[256], int& low, int& high) {
    // The one rule, shared with Auto Levels itself.
    const LevelRange range = AutoLevelRange(histogram);
    if (range.low >= range.high)
        return false;
    low = range.low;
    high = range.high;
    return true;
}

} // namespace kernels
