#pragma once
// Hue, saturation and lightness, computed in HSL.
#include <cstddef>
#include <cstdint>

namespace kernels {

struct HueSaturationLightness {
    int hue = 0;        // degrees, -180..180
    int saturation = 0; // -100..100
    int lightness = 0;  // -100..100

    bool IsIdentity() const { return hue == 0 && saturation == 0 && lightness == 0; }
};

// Every step in double precision, unfused:
//   r, g, b = R / 255.0, G / 255.0, B / 255.0; mx, mn their largest and smallest; d = mx - mn;
//   L = (mx + mn) / 2; when d == 0: H = 0, S = 0; otherwise
//   S = L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn) and H = 60 * h with
//   h = (g - b) / d (plus 6 when negative) when mx == r, (b - r) / d + 2 when mx == g, else
//   (r - g) / d + 4.
//   H' = H + hue, brought into [0, 360) by adding or subtracting 360 once;
//   S' = min(1, max(0, S * (1 + saturation / 100.0)));
//   L' = lightness >= 0 ? L + (1 - L) * (lightness / 100.0) : L * (1 + lightness / 100.0).
//   Back to RGB: q = L' < 0.5 ? L' * (1 + S') : L' + S' - L' * S'; p = 2 * L' - q; k = H' / 360;
//   each channel from t = k + 1/3.0 (red), k (green), k - 1/3.0 (blue), brought into [0, 1) by
//   adding or subtracting 1 once: t < 1/6.0 gives p + (q - p) * 6 * t, t < 0.5 gives q,
//   t < 2/3.0 gives p + (q - p) * (2/3.0 - t) * 6, else p;
//   the byte is floor(value * 255 + 0.5) clamped to 0..255.
// All zero leaves every pixel as it is. Reads src, writes dst (which may be src).
void HueSaturation(const uint8_t* src, uint8_t* dst, size_t pixels, HueSaturationLightness hsl);

} // namespace kernels
