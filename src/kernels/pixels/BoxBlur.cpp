#include "kernels/pixels/BoxBlur.h"

#include "kernels/pixels/BoxBlurDivide.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernels {

namespace {

using detail::DoubleDivider;
using detail::FloatDivider;
using detail::kMaxFloatRadius;

constexpr size_t kMinRowsPerThread = 64;
// Bytes of a row that the column pass sums at a time: the 32-bit sums stay in L1.
constexpr size_t kStripBytes = 4096;

int ClampRadius(int radius) {
    return radius < 0 ? 0 : (radius > kMaxBlurRadius ? kMaxBlurRadius : radius);
}

// Blurs rows [y0, y1) of a plane with C interleaved channels of w pixels per row.
template <int C, typename Div>
void RowsPlane(const uint8_t* src, uint8_t* dst, size_t w, int radius, size_t y0, size_t y1,
               Div div) {
    const size_t r = size_t(radius);
    const size_t last = w - 1;
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* __restrict s = src + y * w * C;
        uint8_t* __restrict d = dst + y * w * C;
        int32_t sum[C];
        for (int c = 0; c < C; ++c) {
            // The window of pixel 0: r + 1 copies of pixel 0, then pixels 1..r (the end pixel
            // standing in for those past the row).
            int32_t v = int32_t(r + 1) * s[c];
            const size_t inside = std::min(r, last);
            for (size_t k = 1; k <= inside; ++k)
                v += s[k * C + c];
            v += int32_t(r - inside) * s[last * C + c];
            sum[c] = v;
            d[c] = div(v);
        }
        size_t x = 1;
        // Leaving pixel is still the first one.
        for (; x <= last && x <= r; ++x) {
            const size_t in = std::min(x + r, last);
            for (int c = 0; c < C; ++c) {
                sum[c] += int32_t(s[in * C + c]) - s[c];
                d[x * C + c] = div(sum[c]);
            }
        }
        // Both ends of the window inside the row.
        for (; x + r <= last; ++x) {
            const size_t in = x + r, out = x - r - 1;
            for (int c = 0; c < C; ++c) {
                sum[c] += int32_t(s[in * C + c]) - s[out * C + c];
                d[x * C + c] = div(sum[c]);
            }
        }
        // Entering pixel is the last one.
        for (; x <= last; ++x) {
            const size_t out = x - r - 1;
            for (int c = 0; c < C; ++c) {
                sum[c] += int32_t(s[last * C + c]) - s[out * C + c];
                d[x * C + c] = div(sum[c]);
            }
        }
    }
}

#if defined(__SSE2__)
// The RGB row pass with one pixel's three channels in one SSE2 vector (the fourth lane carries a
// byte of the next pixel along and is never kept: a 4-byte store is overwritten by the next
// pixel's own value, and the row's last pixel is stored with 3 bytes). Same sums and the same
// float division as RowsPlane<3, FloatDivider>.
using V4i = __m128i;

// Reads 4 bytes: only for pixels that are not the last of their row.
TM_ALWAYS_INLINE V4i Load4(const uint8_t* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(u)), zero), zero);
}

TM_ALWAYS_INLINE V4i Load3(const uint8_t* p) {
    return _mm_setr_epi32(p[0], p[1], p[2], 0);
}

// v * n for small n (no 32-bit lane multiply in SSE2).
TM_ALWAYS_INLINE V4i Scale(V4i v, int32_t n) {
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(float(n)));
    return _mm_cvtps_epi32(f);
}

TM_ALWAYS_INLINE uint32_t Quotient(V4i sum, __m128 inv) {
    const __m128 f = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(0.5f)), inv);
    const __m128i q = _mm_cvttps_epi32(f);
    const __m128i w16 = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w16, w16)));
}

TM_KERNEL_CLONES void RgbRowsVector(const uint8_t* src, uint8_t* dst, size_t w, int radius,
                                    size_t y0, size_t y1, float invArea) {
    const size_t r = size_t(radius);
    const size_t last = w - 1;
    const __m128 inv = _mm_set1_ps(invArea);
    const int32_t firstCount = int32_t(r + 1);
    const size_t inside = std::min(r, last);
    const int32_t endCount = int32_t(r - inside);
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* __restrict s = src + y * w * 3;
        uint8_t* __restrict d = dst + y * w * 3;
        // Stores 4 bytes unless x is the row's last pixel, whose neighbour is in another row.
        auto put = [&](size_t x, uint32_t q) {
            if (x < last)
                std::memcpy(d + 3 * x, &q, 4);
            else
                std::memcpy(d + 3 * x, &q, 3);
        };
        const V4i first = Load3(s), end = Load3(s + 3 * last);
        V4i sum = _mm_add_epi32(Scale(first, firstCount), Scale(end, endCount));
        for (size_t k = 1; k <= inside; ++k)
            sum = _mm_add_epi32(sum, k < last ? Load4(s + 3 * k) : end);
        put(0, Quotient(sum, inv));
        size_t x = 1;
        for (; x <= last && x <= r; ++x) {
            const size_t in = x + r;
            sum = _mm_add_epi32(sum, _mm_sub_epi32(in < last ? Load4(s + 3 * in) : end, first));
            put(x, Quotient(sum, inv));
        }
        for (; x + r < last; ++x) {
            sum = _mm_add_epi32(sum,
                                _mm_sub_epi32(Load4(s + 3 * (x + r)), Load4(s + 3 * (x - r - 1))));
            const uint32_t q = Quotient(sum, inv);
            std::memcpy(d + 3 * x, &q, 4);
        }
        for (; x <= last; ++x) {
            sum = _mm_add_epi32(sum, _mm_sub_epi32(end, Load4(s + 3 * (x - r - 1))));
            put(x, Quotient(sum, inv));
        }
    }
}
#endif // __SSE2__

// Blurs the columns of bytes [b0, b1) of a plane of h rows of rowBytes bytes each. Every byte
// column is independent (channels are interleaved within a row), so one loop serves RGB and alpha.
template <typename Div>
TM_KERNEL_CLONES void ColumnsPlane(const uint8_t* src, uint8_t* dst, size_t rowBytes, size_t h,
                                   int radius, size_t b0, size_t b1, Div div) {
    const size_t r = size_t(radius);
    const size_t last = h - 1;
    int32_t sums[kStripBytes];
    for (size_t b = b0; b < b1; b += kStripBytes) {
        const size_t n = std::min(kStripBytes, b1 - b);
        int32_t* __restrict sum = sums;
        {
            const uint8_t* __restrict first = src + b;
            const uint8_t* __restrict end = src + last * rowBytes + b;
            const size_t inside = std::min(r, last);
            const int32_t firstCount = int32_t(r + 1), endCount = int32_t(r - inside);
            for (size_t i = 0; i < n; ++i)
                sum[i] = firstCount * first[i] + endCount * end[i];
            for (size_t k = 1; k <= inside; ++k) {
                const uint8_t* __restrict row = src + k * rowBytes + b;
                for (size_t i = 0; i < n; ++i)
                    sum[i] += row[i];
            }
            uint8_t* __restrict d = dst + b;
            for (size_t i = 0; i < n; ++i)
                d[i] = div(sum[i]);
        }
        for (size_t y = 1; y <= last; ++y) {
            const size_t in = std::min(y + r, last);
            const size_t out = y > r ? y - r - 1 : 0;
            const uint8_t* __restrict a = src + in * rowBytes + b;
            const uint8_t* __restrict o = src + out * rowBytes + b;
            uint8_t* __restrict d = dst + y * rowBytes + b;
            for (size_t i = 0; i < n; ++i) {
                const int32_t v = sum[i] + a[i] - o[i];
                sum[i] = v;
                d[i] = div(v);
            }
        }
    }
}

bool Fits(const ConstImageBuffer& src, const ImageBuffer& dst) {
    return src.width == dst.width && src.height == dst.height && src.width >= 0 &&
           src.height >= 0 && (!src.alpha || dst.alpha || src.Pixels() == 0);
}

template <typename Div>
void Rows(const ConstImageBuffer& src, const ImageBuffer& dst, int radius, Div div) {
    const size_t w = size_t(src.width);
    ParallelFor(size_t(src.height), kMinRowsPerThread, [&](size_t y0, size_t y1) {
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Div, FloatDivider>)
            RgbRowsVector(src.rgb, dst.rgb, w, radius, y0, y1, div.inv);
        else
#endif
            RowsPlane<3>(src.rgb, dst.rgb, w, radius, y0, y1, div);
        if (src.alpha)
            RowsPlane<1>(src.alpha, dst.alpha, w, radius, y0, y1, div);
    });
}

template <typename Div>
void Columns(const ConstImageBuffer& src, const ImageBuffer& dst, int radius, Div div) {
    const size_t w = size_t(src.width), h = size_t(src.height);
    // Split both planes into strips of whole cache lines, shared out by bytes.
    const size_t rgbStrips = (w * 3 + kStripBytes - 1) / kStripBytes;
    const size_t alphaStrips = src.alpha ? (w + kStripBytes - 1) / kStripBytes : 0;
    const size_t minStrips = h * w >= (size_t(1) << 16) ? 1 : rgbStrips + alphaStrips;
    ParallelFor(rgbStrips + alphaStrips, minStrips, [&](size_t s0, size_t s1) {
        for (size_t s = s0; s < s1; ++s) {
            if (s < rgbStrips) {
                const size_t b0 = s * kStripBytes, b1 = std::min(b0 + kStripBytes, w * 3);
                ColumnsPlane(src.rgb, dst.rgb, w * 3, h, radius, b0, b1, div);
            } else {
                const size_t b0 = (s - rgbStrips) * kStripBytes;
                const size_t b1 = std::min(b0 + kStripBytes, w);
                ColumnsPlane(src.alpha, dst.alpha, w, h, radius, b0, b1, div);
            }
        }
    });
}

} // namespace

// Runs one directional pass with the divider that is exact for the radius.
template <class Pass>
bool OnePass(const ConstImageBuffer& src, const ImageBuffer& dst, int radius, Pass pass) {
    if (!Fits(src, dst))
        return false;
    if (src.Pixels() == 0)
        return true;
    radius = ClampRadius(radius);
    const int area = 2 * radius + 1;
    if (radius <= kMaxFloatRadius)
        pass(radius, FloatDivider(area));
    else
        pass(radius, DoubleDivider(area));
    return true;
}

bool BlurRows(const ConstImageBuffer& src, const ImageBuffer& dst, int radius) {
    return OnePass(src, dst, radius, [&](int r, auto divider) { Rows(src, dst, r, divider); });
}

bool BlurColumns(const ConstImageBuffer& src, const ImageBuffer& dst, int radius) {
    return OnePass(src, dst, radius, [&](int r, auto divider) { Columns(src, dst, r, divider); });
}

bool Blur2D(const ConstImageBuffer& src, const ImageBuffer& dst, int radius) {
    if (!Fits(src, dst))
        return false;
    const size_t pixels = src.Pixels();
    if (pixels == 0)
        return true;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> rgb(AllocPixels(pixels * 3));
    std::unique_ptr<uint8_t, Free> alpha(src.alpha ? AllocPixels(pixels) : nullptr);
    if (!rgb || (src.alpha && !alpha))
        return false;
    ImageBuffer mid{rgb.get(), alpha.get(), src.width, src.height};
    BlurRows(src, mid, radius);
    BlurColumns(mid, dst, radius);
    return true;
}

} // namespace kernels
