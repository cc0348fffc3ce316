/*
 * Each public entry point hands a pixel or row count to kernels::ParallelFor and runs one of the
 * file-local range functions on every part, reading src and writing dst as packed 8-bit RGB.
 * AutoLevels is the only one with two parallel passes: per-part histograms are merged under a
 * mutex into one 768-entry count, the stretch tables are built serially, then a second split maps
 * the pixels. HueSaturation converts each pixel on its own, and RotateBicubic samples the source
 * once per destination pixel, so no two parts write the same output.
 */
#include "PhotoToolLoops.h"

#include "kernels/pixels/Parallel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace reference {

namespace {

// Least work per part handed to ParallelFor: pixels for the per-pixel loops, destination rows for
// the turn.
constexpr size_t kMinPixels = size_t(1) << 16;
constexpr size_t kMinRows = 8;

// counts holds three 256-bin histograms back to back: red from 0, green from 256, blue from 512.
void CountRange(const uint8_t* s, size_t b, size_t e, uint64_t* counts) {
    for (size_t i = b; i < e; ++i) {
        ++counts[s[3 * i]];
        ++counts[256 + s[3 * i + 1]];
        ++counts[512 + s[3 * i + 2]];
    }
}

void MapRange(const uint8_t* s, uint8_t* d, size_t b, size_t e, const uint8_t* tables) {
    for (size_t i = b; i < e; ++i) {
        d[3 * i] = tables[s[3 * i]];
        d[3 * i + 1] = tables[256 + s[3 * i + 1]];
        d[3 * i + 2] = tables[512 + s[3 * i + 2]];
    }
}

// Converts one HSL channel back to RGB; t is the hue as a fraction of a turn, offset by a third
// for red and blue, so it lies in [-1/3, 4/3) and one wrap into [0, 1) is enough.
double Channel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t >= 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Rounds a 0..1 value to the nearest byte, half up, and clamps anything outside.
uint8_t Byte(double v) {
    return uint8_t(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
}

void HslRange(const uint8_t* s, uint8_t* d, size_t b, size_t e, double hue, double sat,
              double light) {
    for (size_t i = b; i < e; ++i) {
        const double r = s[3 * i] / 255.0, g = s[3 * i + 1] / 255.0, bl = s[3 * i + 2] / 255.0;
        const double mx = std::max({r, g, bl}), mn = std::min({r, g, bl});
        const double l = (mx + mn) / 2;
        double h = 0, sa = 0;
        if (mx != mn) {
            const double c = mx - mn;
            sa = l > 0.5 ? c / (2 - mx - mn) : c / (mx + mn);
            if (mx == r)
                h = std::fmod((g - bl) / c + 6, 6);
            else if (mx == g)
                h = (bl - r) / c + 2;
            else
                h = (r - g) / c + 4;
            h *= 60;
        }
        // hue is in degrees; adding 360 keeps fmod's argument non-negative for shifts down to
        // -360.
        h = std::fmod(h + hue + 360, 360);
        sa = std::clamp(sa * sat, 0.0, 1.0);
        // Positive lightness moves l toward 1 by that fraction, negative scales it toward 0: l =
        // 0.4 with light 0.5 gives 0.7, with -0.5 gives 0.2.
        const double l2 = light >= 0 ? l + (1 - l) * light : l * (1 + light);
        const double q = l2 < 0.5 ? l2 * (1 + sa) : l2 + sa - l2 * sa;
        const double p = 2 * l2 - q;
        d[3 * i] = Byte(Channel(p, q, h / 360 + 1.0 / 3));
        d[3 * i + 1] = Byte(Channel(p, q, h / 360));
        d[3 * i + 2] = Byte(Channel(p, q, h / 360 - 1.0 / 3));
    }
}

// Cubic convolution weight for a tap at distance x: 1 at 0, 0 at 1, 0.5625 at 0.5, and 0 from 2
// on.
double Keys(double x) {
    x = std::fabs(x);
    if (x <= 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

void TurnRows(const uint8_t* src, int w, int h, double c, double s, uint8_t* dst, int dw, int dh,
              size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y)
        for (int x = 0; x < dw; ++x) {
            // Maps the destination pixel's centre back into the source by rotating about both
            // images' centres by the inverse angle; the 0.5 terms work on pixel centres, not
            // corners.
            const double dx = x + 0.5 - dw / 2.0, dy = double(y) + 0.5 - dh / 2.0;
            const double sx = dx * c + dy * s + w / 2.0 - 0.5;
            const double sy = dy * c - dx * s + h / 2.0 - 0.5;
            uint8_t* o = dst + (y * size_t(dw) + size_t(x)) * 3;
            const int x0 = int(std::floor(sx)), yy0 = int(std::floor(sy));
            double wx[4], wy[4];
            int cx[4], cy[4];
            for (int k = 0; k < 4; ++k) {
                wx[k] = Keys(sx - (x0 - 1 + k));
                wy[k] = Keys(sy - (yy0 - 1 + k));
                // Taps outside the source repeat its edge pixel, while the weights still use the
                // unclamped distances.
                cx[k] = std::clamp(x0 - 1 + k, 0, w - 1);
                cy[k] = std::clamp(yy0 - 1 + k, 0, h - 1);
            }
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        sum += wy[j] * wx[i] *
                               src[(size_t(cy[j]) * size_t(w) + size_t(cx[i])) * 3 + size_t(ch)];
                o[ch] = uint8_t(std::clamp(std::floor(sum + 0.5), 0.0, 255.0));
            }
        }
}

} // namespace

void AutoLevels(const uint8_t* src, uint8_t* dst, size_t pixels) {
    uint64_t counts[768] = {};
    std::mutex merge;
    kernels::ParallelFor(pixels, kMinPixels, [&](size_t b, size_t e) {
        uint64_t part[768] = {};
        CountRange(src, b, e, part);
        const std::lock_guard<std::mutex> lock(merge);
        for (int i = 0; i < 768; ++i)
            counts[i] += part[i];
    });
    uint8_t tables[768];
    for (int c = 0; c < 3; ++c) {
        const uint64_t* n = counts + 256 * c;
        int low = 0, high = 255;
        uint64_t sum = 0;
        // Walks up until the running count exceeds 0.1 % of the pixels (sum * 1000 > pixels); high
        // does the same from 255 down.
        for (low = 0; low < 255 && (sum += n[low]) * 1000 <= pixels; ++low) {
        }
        sum = 0;
        for (high = 255; high > 0 && (sum += n[high]) * 1000 <= pixels; --high) {
        }
        // Stretches [low, high] to [0, 255], rounded half up by working in halves: low 10, high
        // 240, v 125 gives 115 * 510 / 230 + 1 = 256, halved to 128. Values below low clamp to 0,
        // above high to 255; a flat channel, or zero pixels (low ends at 255, high at 0), keeps
        // the identity.
        for (int v = 0; v < 256; ++v)
            tables[256 * c + v] =
                high <= low ? uint8_t(v)
                            : uint8_t(std::clamp((v - low) * 510 / (high - low) + 1, 0, 511) / 2);
    }
    kernels::ParallelFor(pixels, kMinPixels,
                         [&](size_t b, size_t e) { MapRange(src, dst, b, e, tables); });
}

void HueSaturation(const uint8_t* src, uint8_t* dst, size_t pixels, int hue, int saturation,
                   int lightness) {
    kernels::ParallelFor(pixels, kMinPixels, [&](size_t b, size_t e) {
        // saturation is a percentage change, so -100 gives factor 0 (grey) and +100 doubles it;
        // lightness -100..100 becomes -1..1.
        HslRange(src, dst, b, e, hue, 1 + saturation / 100.0, lightness / 100.0);
    });
}

void RotateBicubic(const uint8_t* src, int width, int height, double degrees, uint8_t* dst,
                   int dstWidth, int dstHeight) {
    const double angle = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    // Parts are destination rows; each part may read any row of the source.
    kernels::ParallelFor(size_t(dstHeight), kMinRows, [&](size_t y0, size_t y1) {
        TurnRows(src, width, height, c, s, dst, dstWidth, dstHeight, y0, y1);
    });
}

} // namespace reference
