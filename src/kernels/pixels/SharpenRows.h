#pragma once
// The pieces the unsharp mask shares with its picked-pixel form (SharpenPicked), so that both
// round every box mean and every push alike. Internal to the sharpen kernels.
#include "kernels/pixels/BoxBlurDivide.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernels {
namespace detail {

// The box mean rounded to nearest: the window size is odd, so no sum falls halfway.
struct RoundedMean {
    FloatDivider div;
    int32_t half;
    explicit RoundedMean(int radius) : div(2 * radius + 1), half(radius) {}
    uint8_t operator()(int32_t sum) const { return div(sum + half); }
};

#if defined(__SSE2__)
// One pixel's three channels in the lanes of a vector; the fourth lane carries a byte of the next
// pixel along and is never kept. Reads 4 bytes: only for pixels that are not the last of their
// row.
inline __m128i Widen4(const uint8_t* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(u)), zero), zero);
}

// The same for the row's last pixel, reading its three bytes alone.
inline __m128i Load3(const uint8_t* p) {
    return _mm_setr_epi32(p[0], p[1], p[2], 0);
}

// RoundedMean lane by lane, packed into the low bytes of the result.
inline uint32_t Mean4(__m128i sum, __m128i half, __m128 inv) {
    const __m128 f =
        _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(sum, half)), _mm_set1_ps(0.5f)), inv);
    const __m128i q = _mm_cvttps_epi32(f);
    const __m128i w16 = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w16, w16)));
}
#endif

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
