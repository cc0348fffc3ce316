#pragma once
// The pieces the unsharp mask shares with its picked-pixel form (SharpenPicked), so that both
// round every box mean and every push alike. Internal to the sharpen kernels.
#include "kernels/pixels/BoxBlurDivide.h"

#include <cstddef>
#include <cstdint>

namespace kernels {
namespace detail {

// The box mean rounded to nearest: the window size is odd, so no sum falls halfway.
struct RoundedMean {
    FloatDivider div;
    int32_t half;
    explicit RoundedMean(int radius) : div(2 * radius + 1), half(radius) {}
    uint8_t operator()(int32_t sum) const { return div(sum + half); }
};

// One box pass of `radius` along a row of w RGB pixels, for the pixels first..last alone: each
// is the rounded mean of the 2 radius + 1 pixels around it, positions beyond the row's ends
// counting as the end pixel. Reads row's pixels first - radius .. last + radius (clamped to the
// row) and writes out's pixels first..last, nothing else. `padded` holds
// (last - first + 1 + 2 radius) pixels and one byte more.
void BoxRowRun(const uint8_t* row, size_t w, size_t first, size_t last, int radius, uint8_t* out,
               uint8_t* padded);

// What in - blur = d adds to a value, for d + 255 in 0..510.
void BuildPushTable(int amount, int threshold, int16_t push[511]);

} // namespace detail
} // namespace kernels
