/*
 * Runs one box-blur pass over a chosen span of an RGB row and builds the push table for the
 * unsharp mask. BoxRowRun first has PadRun copy the span plus its blur reach into the caller's
 * scratch buffer, with the row's end pixels repeated past its ends. It then slides a running sum
 * along that buffer. The SSE2 path keeps all three channels in one vector, and the scalar path
 * keeps one sum per channel; both round as RoundedMean does. BuildPushTable turns each difference
 * between a pixel and its blur into the amount to add.
 */
#include "kernels/pixels/SharpenRows.h"

#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernels {
namespace detail {

namespace {

// Copies pixels first - r .. last + r of the row into `padded`, the end pixels standing in for
// those beyond the row's ends.
void PadRun(const uint8_t* row, size_t w, size_t first, size_t last, size_t r, uint8_t* padded) {
    // Positions in padded k = 0 .. n + 2r - 1 hold row pixel clamp(first - r + k).
    const size_t n = last - first + 1 + 2 * r;
    // Count of padded slots left of pixel 0: with first = 1 and r = 3, slots 0 and 1 repeat pixel
    // 0.
    const size_t before = r > first ? r - first : 0;             // left of pixel 0
    // Count of slots past pixel w - 1: with last = w - 2 and r = 3, last + r = w + 1, so 2 slots
    // repeat the last pixel.
    const size_t after = last + r >= w ? last + r - (w - 1) : 0; // right of pixel w - 1
    for (size_t k = 0; k < before; ++k)
        std::memcpy(padded + k * 3, row, 3);
    // The in-row middle starts at row pixel first - r, or at pixel 0 when `before` is nonzero.
    std::memcpy(padded + before * 3, row + (first + before - r) * 3, (n - before - after) * 3);
    for (size_t k = n - after; k < n; ++k)
        std::memcpy(padded + k * 3, row + (w - 1) * 3, 3);
}

} // namespace

TM_KERNEL_CLONES void BoxRowRun(const uint8_t* row, size_t w, size_t first, size_t last, int radius,
                                uint8_t* out, uint8_t* padded) {
    // Pixels written, first..last inclusive.
    const size_t n = last - first + 1;
    // A zero radius averages one pixel with itself, so the run is copied unchanged.
    if (radius == 0) {
        std::memcpy(out + first * 3, row + first * 3, n * 3);
        return;
    }
    const size_t r = size_t(radius);
    PadRun(row, w, first, last, r, padded);
    const uint8_t* __restrict p = padded;
    uint8_t* __restrict d = out + first * 3;
#if defined(__SSE2__)
    // Mean4 adds radius and 0.5 to each sum, scales by this reciprocal and truncates; with r = 1 a
    // sum of 7 gives (7 + 1 + 0.5) / 3 = 2.83, so 2.
    const __m128 inv = _mm_set1_ps(1.0f / float(2 * r + 1));
    const __m128i half = _mm_set1_epi32(radius);
    __m128i sum = _mm_setzero_si128();
    // The first window covers padded slots 0..2r, centred on pixel `first` at slot r.
    for (size_t k = 0; k < 2 * r + 1; ++k)
        sum = _mm_add_epi32(sum, Widen4(p + k * 3));
    uint32_t q = Mean4(sum, half, inv);
    // Each step stores the previous pixel with 4 bytes; the next store overwrites the spare byte.
    for (size_t x = 1; x < n; ++x) {
        std::memcpy(d + (x - 1) * 3, &q, 4);
        sum =
            _mm_add_epi32(sum, _mm_sub_epi32(Widen4(p + (x + 2 * r) * 3), Widen4(p + (x - 1) * 3)));
        q = Mean4(sum, half, inv);
    }
    // Only 3 bytes for the last pixel, so nothing past `last` in `out` is written.
    std::memcpy(d + (n - 1) * 3, &q, 3);
#else
    const RoundedMean mean(radius);
    const size_t span = (2 * r + 1) * 3;
    int32_t sum[3] = {0, 0, 0};
    for (size_t k = 0; k < 2 * r + 1; ++k)
        for (int c = 0; c < 3; ++c)
            sum[c] += p[k * 3 + size_t(c)];
    for (int c = 0; c < 3; ++c)
        d[c] = mean(sum[c]);
    for (size_t i = 3; i < n * 3; i += 3)
        for (size_t c = 0; c < 3; ++c) {
            // span - 3 is 2r pixels, so this adds the entering pixel x + 2r and drops x - 1, as in
            // the vector path.
            sum[c] += int32_t(p[i + c + span - 3]) - p[i + c - 3];
            d[i + c] = mean(sum[c]);
        }
#endif
}

// Index d + 255 holds amount hundredths of |d|, rounded half up with the sign of d, or 0 when |d|
// is below threshold. With amount 150 and d = -3: (450 + 50) / 100 = 5, so -5.
void BuildPushTable(int amount, int threshold, int16_t push[511]) {
    for (int d = -255; d <= 255; ++d) {
        const int scaled = amount * std::abs(d);
        const int q = (scaled + 50) / 100;
        push[d + 255] = int16_t(std::abs(d) < threshold ? 0 : (d < 0 ? -q : q));
    }
}

} // namespace detail
} // namespace kernels
