#include "kernels/pixels/Sharpen.h"

#include "kernels/pixels/BoxBlurDivide.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernels {

namespace {

using detail::FloatDivider;

constexpr size_t kMinRowsPerPart = 32;
// Bytes of a row that a column pass sums at a time: the 32-bit sums stay in L1.
constexpr size_t kStripBytes = 2048;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

// The box mean rounded to nearest: the window size is odd, so no sum falls halfway.
struct RoundedMean {
    FloatDivider div;
    int32_t half;
    explicit RoundedMean(int radius) : div(2 * radius + 1), half(radius) {}
    uint8_t operator()(int32_t sum) const { return div(sum + half); }
};

// Copies the row into `padded` with its end pixels repeated r times beyond each end.
void PadRow(const uint8_t* src, size_t w, size_t r, uint8_t* padded) {
    for (size_t k = 0; k < r; ++k) {
        std::memcpy(padded + k * 3, src, 3);
        std::memcpy(padded + (r + w + k) * 3, src + (w - 1) * 3, 3);
    }
    std::memcpy(padded + r * 3, src, w * 3);
}

#if defined(__SSE2__)
// One pixel's three channels in one vector; the fourth lane carries a byte of the next pixel
// along and is never kept (a 4-byte store is overwritten by the next pixel's own, and the last
// pixel is stored with 3 bytes). The same float steps as RoundedMean, lane by lane.
TM_ALWAYS_INLINE __m128i Widen4(const uint8_t* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(u)), zero), zero);
}

TM_ALWAYS_INLINE uint32_t Mean4(__m128i sum, __m128i half, __m128 inv) {
    const __m128 f =
        _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(sum, half)), _mm_set1_ps(0.5f)), inv);
    const __m128i q = _mm_cvttps_epi32(f);
    const __m128i w16 = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w16, w16)));
}
#endif

// One box pass along a row of w RGB pixels from `src` to `dst`, through `padded`, which holds
// (w + 2r) pixels and one byte more.
TM_KERNEL_CLONES void RowPass(const uint8_t* src, uint8_t* dst, size_t w, int radius,
                              uint8_t* padded) {
    if (radius == 0) {
        std::memcpy(dst, src, w * 3);
        return;
    }
    const size_t r = size_t(radius);
    PadRow(src, w, r, padded);
    const uint8_t* __restrict p = padded;
    uint8_t* __restrict d = dst;
#if defined(__SSE2__)
    const __m128 inv = _mm_set1_ps(1.0f / float(2 * r + 1));
    const __m128i half = _mm_set1_epi32(radius);
    __m128i sum = _mm_setzero_si128();
    for (size_t k = 0; k < 2 * r + 1; ++k)
        sum = _mm_add_epi32(sum, Widen4(p + k * 3));
    uint32_t q = Mean4(sum, half, inv);
    for (size_t x = 1; x < w; ++x) {
        std::memcpy(d + (x - 1) * 3, &q, 4);
        sum =
            _mm_add_epi32(sum, _mm_sub_epi32(Widen4(p + (x + 2 * r) * 3), Widen4(p + (x - 1) * 3)));
        q = Mean4(sum, half, inv);
    }
    std::memcpy(d + (w - 1) * 3, &q, 3);
#else
    const RoundedMean mean(radius);
    const size_t span = (2 * r + 1) * 3;
    int32_t sum[3] = {0, 0, 0};
    for (size_t k = 0; k < 2 * r + 1; ++k)
        for (int c = 0; c < 3; ++c)
            sum[c] += p[k * 3 + size_t(c)];
    for (int c = 0; c < 3; ++c)
        d[c] = mean(sum[c]);
    for (size_t i = 3; i < w * 3; i += 3)
        for (size_t c = 0; c < 3; ++c) {
            sum[c] += int32_t(p[i + c + span - 3]) - p[i + c - 3];
            d[i + c] = mean(sum[c]);
        }
#endif
}

// One box pass down the columns of bytes [b0, b1) of h rows of rowBytes bytes. `put(y, b, n,
// means)` receives the n means of row y starting at byte b.
template <typename Put>
TM_ALWAYS_INLINE void ColumnPass(const uint8_t* src, size_t rowBytes, size_t h, int radius,
                                 size_t b0, size_t b1, Put put) {
    const size_t r = size_t(radius);
    const size_t last = h - 1;
    const RoundedMean mean(radius);
    int32_t sums[kStripBytes];
    uint8_t means[kStripBytes];
    for (size_t b = b0; b < b1; b += kStripBytes) {
        const size_t n = std::min(kStripBytes, b1 - b);
        int32_t* __restrict sum = sums;
        uint8_t* __restrict m = means;
        const uint8_t* __restrict first = src + b;
        for (size_t i = 0; i < n; ++i)
            sum[i] = int32_t(r + 1) * first[i];
        for (size_t k = 1; k <= r; ++k) {
            const uint8_t* __restrict row = src + std::min(k, last) * rowBytes + b;
            for (size_t i = 0; i < n; ++i)
                sum[i] += row[i];
        }
        for (size_t i = 0; i < n; ++i)
            m[i] = mean(sum[i]);
        put(size_t(0), b, n, m);
        for (size_t y = 1; y <= last; ++y) {
            const uint8_t* __restrict in = src + std::min(y + r, last) * rowBytes + b;
            const uint8_t* __restrict out = src + (y > r ? y - r - 1 : 0) * rowBytes + b;
            for (size_t i = 0; i < n; ++i) {
                const int32_t v = sum[i] + in[i] - out[i];
                sum[i] = v;
                m[i] = mean(v);
            }
            put(y, b, n, m);
        }
    }
}

// The two column passes the kernel runs, each compiled once more for AVX2, into which the
// summing loop above is inlined.
TM_KERNEL_CLONES void ColumnMeans(const uint8_t* src, uint8_t* to, size_t rowBytes, size_t h,
                                  int radius, size_t b0, size_t b1) {
    ColumnPass(src, rowBytes, h, radius, b0, b1,
               [&](size_t y, size_t b, size_t n, const uint8_t* means) {
                   std::memcpy(to + y * rowBytes + b, means, n);
               });
}

// The last column pass, whose means go straight into the push away from the blur.
TM_KERNEL_CLONES void ColumnPush(const uint8_t* blur, const uint8_t* src, uint8_t* dst,
                                 size_t rowBytes, size_t h, int radius, size_t b0, size_t b1,
                                 const int16_t* push) {
    ColumnPass(blur, rowBytes, h, radius, b0, b1,
               [&](size_t y, size_t b, size_t n, const uint8_t* means) {
                   const uint8_t* __restrict in = src + y * rowBytes + b;
                   uint8_t* __restrict out = dst + y * rowBytes + b;
                   for (size_t i = 0; i < n; ++i) {
                       const int v = in[i] + push[in[i] - means[i] + 255];
                       out[i] = uint8_t(std::clamp(v, 0, 255));
                   }
               });
}

// What in - blur = d adds to a value, for d + 255 in 0..510.
void BuildPushTable(int amount, int threshold, int16_t push[511]) {
    for (int d = -255; d <= 255; ++d) {
        const int scaled = amount * std::abs(d);
        const int q = (scaled + 50) / 100;
        push[d + 255] = int16_t(std::abs(d) < threshold ? 0 : (d < 0 ? -q : q));
    }
}

} // namespace

BoxRadii GaussianBoxRadii(int sigmaTenths) {
    const double sigma = double(std::max(sigmaTenths, 1)) / 10.0;
    const double variance12 = 12.0 * sigma * sigma;
    int lower = int(std::floor(std::sqrt(variance12 / 3.0 + 1.0)));
    if (lower % 2 == 0)
        --lower;
    const double lowerCount =
        (variance12 - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int count = std::clamp(int(std::lround(lowerCount)), 0, 3);
    BoxRadii radii{};
    for (int i = 0; i < 3; ++i)
        radii.radius[i] = ((i < count ? lower : lower + 2) - 1) / 2;
    return radii;
}

bool UnsharpMask(const ConstImageBuffer& src, const ImageBuffer& dst, int amount, int sigmaTenths,
                 int threshold) {
    if (src.width != dst.width || src.height != dst.height || !src.rgb || !dst.rgb ||
        (src.alpha && !dst.alpha))
        return false;
    const size_t pixels = src.Pixels();
    if (pixels == 0)
        return true;
    const size_t w = size_t(src.width), h = size_t(src.height), rowBytes = w * 3;
    const BoxRadii radii = GaussianBoxRadii(sigmaTenths);
    Pixels blur(AllocPixels(pixels * 3));
    Pixels other(AllocPixels(pixels * 3));
    if (!blur || !other)
        return false;

    const int maxRadius = radii.radius[2];
    ParallelFor(h, kMinRowsPerPart, [&](size_t y0, size_t y1) {
        // One byte more: the vector row pass reads four bytes for the last pixel.
        std::vector<uint8_t> padded((w + 2 * size_t(maxRadius)) * 3 + 1);
        std::vector<uint8_t> a(rowBytes), b(rowBytes);
        for (size_t y = y0; y < y1; ++y) {
            RowPass(src.rgb + y * rowBytes, a.data(), w, radii.radius[0], padded.data());
            RowPass(a.data(), b.data(), w, radii.radius[1], padded.data());
            RowPass(b.data(), blur.get() + y * rowBytes, w, radii.radius[2], padded.data());
        }
    });

    const size_t minBytes = std::min(rowBytes, kStripBytes);
    auto columns = [&](const uint8_t* from, uint8_t* to, int radius) {
        ParallelFor(rowBytes, minBytes, [&](size_t b0, size_t b1) {
            ColumnMeans(from, to, rowBytes, h, radius, b0, b1);
        });
    };
    columns(blur.get(), other.get(), radii.radius[0]);
    columns(other.get(), blur.get(), radii.radius[1]);

    int16_t push[511];
    BuildPushTable(amount, threshold, push);
    ParallelFor(rowBytes, minBytes, [&](size_t b0, size_t b1) {
        ColumnPush(blur.get(), src.rgb, dst.rgb, rowBytes, h, radii.radius[2], b0, b1, push);
    });
    if (src.alpha)
        std::memcpy(dst.alpha, src.alpha, pixels);
    return true;
}

} // namespace kernels
