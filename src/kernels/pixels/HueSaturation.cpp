/*
 * Recolours packed RGB pixels through HSL in double precision: hue is shifted, saturation scaled
 * and clamped, and lightness pushed toward white or black, then the pixel goes back to RGB.
 * HueSaturation turns the settings into Factors once, ParallelFor splits the pixel count into
 * ranges, and Range runs OnePixel on each pixel of its range. All-zero settings skip the
 * arithmetic entirely.
 */
#include "kernels/pixels/HueSaturation.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <cmath>
#include <cstring>

namespace kernels {

namespace {

constexpr size_t kMinPixelsPerThread = size_t(1) << 16;

struct Factors {
    double hue;
    double saturation; // 1 + s / 100
    double lightness;  // l / 100
};

// Piecewise HSL channel curve: t is wrapped once into [0, 1), then ramps from p up to q, holds q,
// ramps back down, and rests at p.
TM_ALWAYS_INLINE double Channel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    else if (t >= 1)
        t -= 1;
    if (t < 1 / 6.0)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2 / 3.0)
        return p + (q - p) * (2 / 3.0 - t) * 6;
    return p;
}

// Rounds half up and clamps, so values slightly outside 0..1 still give a valid byte.
TM_ALWAYS_INLINE uint8_t ToByte(double v) {
    const double scaled = std::floor(v * 255 + 0.5);
    return uint8_t(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
}

TM_ALWAYS_INLINE void OnePixel(const uint8_t* s, uint8_t* o, const Factors& f) {
    const double r = s[0] / 255.0, g = s[1] / 255.0, b = s[2] / 255.0;
    const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double d = mx - mn;
    const double l = (mx + mn) / 2;
    double h = 0, sat = 0;
    if (d != 0) {
        // Neither divisor can be zero here: d != 0 means mx > mn >= 0, so mx + mn > 0, and mx + mn
        // < 2.
        sat = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r) {
            h = (g - b) / d;
            if (h < 0)
                h += 6;
        } else if (mx == g) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        h *= 60;
    }
    h += f.hue;
    if (h < 0)
        h += 360;
    else if (h >= 360)
        h -= 360;
    sat *= f.saturation;
    sat = sat > 1 ? 1 : sat < 0 ? 0 : sat;
    // Positive lightness moves toward 1 and negative scales toward 0, e.g. l = 0.4 with lightness
    // 50 gives 0.4 + 0.6 * 0.5 = 0.7.
    const double light = f.lightness >= 0 ? l + (1 - l) * f.lightness : l * (1 + f.lightness);
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    const double k = h / 360;
    o[0] = ToByte(Channel(p, q, k + 1 / 3.0));
    o[1] = ToByte(Channel(p, q, k));
    o[2] = ToByte(Channel(p, q, k - 1 / 3.0));
}

TM_KERNEL_CLONES void Range(const uint8_t* src, uint8_t* dst, size_t n, const Factors& f) {
    for (size_t i = 0; i < n; ++i)
        OnePixel(src + 3 * i, dst + 3 * i, f);
}

} // namespace

void HueSaturation(const uint8_t* src, uint8_t* dst, size_t pixels, HueSaturationLightness hsl) {
    // The identity case copies the pixels unchanged; when the call is in place it leaves dst
    // untouched.
    if (hsl.IsIdentity()) {
        if (src != dst)
            std::memcpy(dst, src, pixels * 3);
        return;
    }
    // Saturation -100 gives a factor of 0, which turns every pixel grey.
    const Factors f{double(hsl.hue), 1 + hsl.saturation / 100.0, hsl.lightness / 100.0};
    ParallelFor(pixels, kMinPixelsPerThread, [&](size_t begin, size_t end) {
        Range(src + begin * 3, dst + begin * 3, end - begin, f);
    });
}

} // namespace kernels
