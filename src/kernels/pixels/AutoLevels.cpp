/*
 * Builds a lookup table for each of red, green and blue that stretches that channel on its own, so
 * its darkest and brightest 0.1% of pixels clip to 0 and 255. CountLevels makes the three
 * histograms in parallel, AutoLevelRange finds each channel's clipping levels, and
 * BuildStretchTable turns a range into a table. BuildAutoLevelTables runs them in that order over
 * packed RGB.
 */
#include "kernels/pixels/AutoLevels.h"

#include "kernels/pixels/Parallel.h"

#include <mutex>

namespace kernels {

namespace {

// 2^19 pixels, about half a million, before a second thread is used.
constexpr size_t kMinPixelsPerThread = size_t(1) << 19;

} // namespace

ChannelHistograms CountLevels(const uint8_t* rgb, size_t pixels) {
    ChannelHistograms total;
    std::mutex merge;
    ParallelFor(pixels, kMinPixelsPerThread, [&](size_t begin, size_t end) {
        // Four sets of counters per channel, so that runs of equal levels (a flat sky) do not
        // wait on one counter's previous increment.
        uint32_t lanes[4][3][256] = {};
        const uint8_t* __restrict p = rgb + begin * 3;
        size_t n = end - begin;
        uint64_t part[3][256] = {};
        while (n > 0) {
            // 32-bit counters flushed before they could overflow.
            const size_t chunk = n < (size_t(1) << 30) ? n : (size_t(1) << 30);
            size_t k = 0;
            // Each pixel of a group of four goes to its own lane's counters; the up to three
            // leftover pixels all go to lane 0.
            for (; k + 4 <= chunk; k += 4, p += 12)
                for (int lane = 0; lane < 4; ++lane) {
                    ++lanes[lane][0][p[3 * lane]];
                    ++lanes[lane][1][p[3 * lane + 1]];
                    ++lanes[lane][2][p[3 * lane + 2]];
                }
            for (; k < chunk; ++k, p += 3) {
                ++lanes[0][0][p[0]];
                ++lanes[0][1][p[1]];
                ++lanes[0][2][p[2]];
            }
            // A chunk of at most 2^30 pixels puts at most 2^30 into any one counter, below the
            // 32-bit limit.
            for (auto& lane : lanes)
                for (int c = 0; c < 3; ++c)
                    for (int v = 0; v < 256; ++v) {
                        part[c][v] += lane[c][v];
                        lane[c][v] = 0;
                    }
            n -= chunk;
        }
        // Each thread adds its partial histogram to the total once, under the lock.
        const std::lock_guard<std::mutex> lock(merge);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                total.count[c][v] += part[c][v];
    });
    return total;
}

LevelRange AutoLevelRange(const uint64_t count[256]) {
    uint64_t pixels = 0;
    for (int v = 0; v < 256; ++v)
        pixels += count[v];
    LevelRange range;
    if (pixels == 0)
        return range;
    uint64_t below = 0;
    for (int v = 0; v < 256; ++v) {
        below += count[v];
        // low is the first level with more than 0.1% of pixels at or below it: with 1,000,000
        // pixels, the first level whose running count exceeds 1000. An empty histogram returns
        // LevelRange's defaults.
        if (below * 1000 > pixels) {
            range.low = v;
            break;
        }
    }
    uint64_t above = 0;
    for (int v = 255; v >= 0; --v) {
        above += count[v];
        if (above * 1000 > pixels) {
            range.high = v;
            break;
        }
    }
    return range;
}

void BuildStretchTable(LevelRange range, uint8_t table[256]) {
    const int span = range.high - range.low;
    for (int v = 0; v < 256; ++v) {
        // A range whose high is not above its low leaves the channel unchanged.
        if (span <= 0) {
            table[v] = uint8_t(v);
            continue;
        }
        if (v <= range.low) {
            table[v] = 0;
        } else if (v >= range.high) {
            table[v] = 255;
        } else {
            // This is round((v - low) * 255 / span) in integers: low 10, high 210 and v 110 give
            // (100 * 510 + 200) / 400 = 128.
            table[v] = uint8_t(((v - range.low) * 255 * 2 + span) / (2 * span));
        }
    }
}

void BuildAutoLevelTables(const uint8_t* rgb, size_t pixels, uint8_t red[256], uint8_t green[256],
                          uint8_t blue[256]) {
    const ChannelHistograms levels = CountLevels(rgb, pixels);
    BuildStretchTable(AutoLevelRange(levels.count[0]), red);
    BuildStretchTable(AutoLevelRange(levels.count[1]), green);
    BuildStretchTable(AutoLevelRange(levels.count[2]), blue);
}

} // namespace kernels
