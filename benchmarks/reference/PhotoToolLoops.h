#pragma once
// Hand-written loops for auto levels, hue and saturation and a bicubic turn: the same jobs as
// the kernels, written the plain way, split over the same workers.
#include <cstddef>
#include <cstdint>

namespace reference {

// Counts the three channels, finds each one's 0.1 % ends and maps every value through its own
// stretch table.
void AutoLevels(const uint8_t* src, uint8_t* dst, size_t pixels);
// RGB to HSL and back in double, per pixel.
void HueSaturation(const uint8_t* src, uint8_t* dst, size_t pixels, int hue, int saturation,
                   int lightness);
// The largest upright crop of a clockwise turn by `degrees`, bicubic (Keys, a = -0.5), edges
// clamped; dst is dstWidth x dstHeight.
void RotateBicubic(const uint8_t* src, int width, int height, double degrees, uint8_t* dst,
                   int dstWidth, int dstHeight);

} // namespace reference
