#include "kernels/pixels/PointOps.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <cmath>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TM_HAVE_VBMI 1
#include <immintrin.h>
#else
#define TM_HAVE_VBMI 0
#endif

namespace kernels {

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr size_t kMinPixelsPerThread = size_t(1) << 19;

// Pixels whose levels are computed together: small enough for the stack and L1, large enough
// that the vectorised loops run at full width.
constexpr size_t kBlock = 256;

template <typename Fn> void ForPixelRanges(size_t pixels, Fn&& fn) {
    ParallelFor(pixels, kMinPixelsPerThread, [&](size_t begin, size_t end) { fn(begin, end); });
}

uint8_t GreyLevelFloat(uint32_t r, uint32_t g, uint32_t b) {
    // Exactly the toolkit's evaluation: products and sums in double, left to right, rounded half
    // away from zero (-ffp-contract=off keeps it from becoming a fused multiply-add).
    const double luma = double(r) * 0.299 + double(g) * 0.587 + double(b) * 0.114;
    return uint8_t(std::lround(luma));
}

// Levels of n <= kBlock pixels. The double expression is R*0.299 + G*0.587 + B*0.114 up to an
// error below 1e-12, so it rounds like the integer (299R + 587G + 114B + 500) / 1000 except where
// that sum sits exactly on a half (about one colour in a thousand): there the rounding errors of
// the double evaluation decide, and only those pixels take the slow exact path.
TM_ALWAYS_INLINE void LevelsBlock(const uint8_t* src, uint8_t* levels, size_t n, MaskColour mask) {
    const uint8_t* __restrict s = src;
    uint8_t* __restrict lv = levels;
    uint32_t ties = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t t = 299u * s[3 * k] + 587u * s[3 * k + 1] + 114u * s[3 * k + 2] + 500u;
        // t / 1000 == (t / 8) / 125, and (x * 33555) >> 22 == x / 125 for x < 32768.
        const uint32_t q = ((t >> 3) * 33555u) >> 22;
        ties |= uint32_t(q * 1000u == t);
        lv[k] = uint8_t(q);
    }
    if (ties) {
        for (size_t k = 0; k < n; ++k) {
            const uint32_t r = s[3 * k], g = s[3 * k + 1], b = s[3 * k + 2];
            const uint32_t t = 299u * r + 587u * g + 114u * b + 500u;
            if (t % 1000u == 0)
                lv[k] = GreyLevelFloat(r, g, b);
        }
    }
    if (mask.enabled) {
        const uint8_t mr = mask.r, mg = mask.g, mb = mask.b;
        for (size_t k = 0; k < n; ++k) {
            const bool masked = (s[3 * k] == mr) & (s[3 * k + 1] == mg) & (s[3 * k + 2] == mb);
            lv[k] = masked ? s[3 * k] : lv[k];
        }
    }
}

// Own channel index, minimum lead of the own channel over L, maximum lead of the other two.
struct TintRule {
    int own, minOwn, maxOther;
};

TintRule RuleFor(TintColour c) {
    switch (c) {
    case TintColour::Green:
        return {1, 0, 40};
    case TintColour::Blue:
        return {2, 15, 60};
    case TintColour::Red:
    default:
        return {0, 0, 10};
    }
}

// Tints m <= kBlock pixels from s into d (distinct buffers) with the integer level, and says
// whether any pixel sat on an exact half, which the caller then redoes from s.
template <int Own>
TM_ALWAYS_INLINE uint32_t TintBlockFast(const uint8_t* __restrict s, uint8_t* __restrict d,
                                        size_t m, int minOwn, int maxOther, MaskColour mask) {
    constexpr int O1 = (Own + 1) % 3, O2 = (Own + 2) % 3;
    const uint8_t mr = mask.r, mg = mask.g, mb = mask.b;
    const bool useMask = mask.enabled;
    uint32_t ties = 0;
    for (size_t k = 0; k < m; ++k) {
        const uint8_t r = s[3 * k], g = s[3 * k + 1], bl = s[3 * k + 2];
        const uint32_t t = 299u * r + 587u * g + 114u * bl + 500u;
        const uint32_t q = ((t >> 3) * 33555u) >> 22;
        ties |= uint32_t(q * 1000u == t);
        const bool masked = useMask & (r == mr) & (g == mg) & (bl == mb);
        const int L = masked ? int(r) : int(q);
        const int own = s[3 * k + Own], a = s[3 * k + O1], b = s[3 * k + O2];
        const bool keep = (own - L >= minOwn) & (a - L <= maxOther) & (b - L <= maxOther);
        d[3 * k] = keep ? r : uint8_t(L);
        d[3 * k + 1] = keep ? g : uint8_t(L);
        d[3 * k + 2] = keep ? bl : uint8_t(L);
    }
    return ties;
}

// Redoes the exact-half pixels of a block with the toolkit's double evaluation.
template <int Own>
void TintBlockTies(const uint8_t* s, uint8_t* d, size_t m, int minOwn, int maxOther,
                   MaskColour mask) {
    constexpr int O1 = (Own + 1) % 3, O2 = (Own + 2) % 3;
    for (size_t k = 0; k < m; ++k) {
        const uint8_t r = s[3 * k], g = s[3 * k + 1], bl = s[3 * k + 2];
        const uint32_t t = 299u * r + 587u * g + 114u * bl + 500u;
        if (t % 1000u != 0 || (mask.enabled && r == mask.r && g == mask.g && bl == mask.b))
            continue;
        const int L = GreyLevelFloat(r, g, bl);
        const int own = s[3 * k + Own], a = s[3 * k + O1], b = s[3 * k + O2];
        const bool keep = (own - L >= minOwn) & (a - L <= maxOther) & (b - L <= maxOther);
        d[3 * k] = keep ? r : uint8_t(L);
        d[3 * k + 1] = keep ? g : uint8_t(L);
        d[3 * k + 2] = keep ? bl : uint8_t(L);
    }
}

template <int Own>
TM_KERNEL_CLONES void TintRange(const uint8_t* src, uint8_t* dst, size_t n, int minOwn,
                                int maxOther, MaskColour mask) {
    // In place, a block goes through a scratch copy so the tie pass still sees the source.
    uint8_t out[3 * kBlock];
    const bool inPlace = src == dst;
    for (size_t done = 0; done < n; done += kBlock) {
        const size_t m = n - done < kBlock ? n - done : kBlock;
        const uint8_t* s = src + 3 * done;
        uint8_t* d = inPlace ? out : dst + 3 * done;
        if (TintBlockFast<Own>(s, d, m, minOwn, maxOther, mask))
            TintBlockTies<Own>(s, d, m, minOwn, maxOther, mask);
        if (inPlace)
            std::memcpy(dst + 3 * done, out, 3 * m);
    }
}

TM_KERNEL_CLONES void GreyLevelsRange(const uint8_t* src, uint8_t* levels, size_t n,
                                      MaskColour mask) {
    for (size_t done = 0; done < n; done += kBlock) {
        const size_t m = n - done < kBlock ? n - done : kBlock;
        LevelsBlock(src + 3 * done, levels + done, m, mask);
    }
}

TM_KERNEL_CLONES void GreyscaleRange(const uint8_t* src, uint8_t* dst, size_t n, MaskColour mask) {
    uint8_t lv[kBlock];
    const uint8_t mr = mask.r, mg = mask.g, mb = mask.b;
    const bool useMask = mask.enabled;
    for (size_t done = 0; done < n; done += kBlock) {
        const size_t m = n - done < kBlock ? n - done : kBlock;
        const uint8_t* s = src + 3 * done;
        uint8_t* d = dst + 3 * done;
        LevelsBlock(s, lv, m, mask);
#pragma GCC ivdep
        for (size_t k = 0; k < m; ++k) {
            const uint8_t r = s[3 * k], g = s[3 * k + 1], b = s[3 * k + 2];
            const bool masked = useMask & (r == mr) & (g == mg) & (b == mb);
            d[3 * k] = masked ? r : lv[k];
            d[3 * k + 1] = masked ? g : lv[k];
            d[3 * k + 2] = masked ? b : lv[k];
        }
    }
}

// A level L >= limit exactly when the toolkit's double sum is at least limit - 0.5 (it rounds
// half away from zero), and that sum is within 1e-12 of (299R + 587G + 114B) / 1000. So the
// integer sum alone decides unless it equals 1000 * limit - 500, where the double evaluation's
// rounding errors do: only blocks holding such a pixel take the exact path.
TM_KERNEL_CLONES void ThresholdRange(const uint8_t* src, uint8_t* dst, size_t n, int limit,
                                     MaskColour mask) {
    const int32_t edge = 1000 * limit - 500;
    // The sum needs 18 bits; in 16-bit lanes (twice as many per vector) it is split as
    // t = 256 * (R + 2G + (u >> 8)) + (u & 255) with u = 43R + 75G + 114B <= 59160, and compared
    // with the edge's own high and low part.
    const uint16_t edgeHigh = uint16_t(edge >> 8), edgeLow = uint16_t(edge & 255);
    uint8_t lv[kBlock];
    for (size_t done = 0; done < n; done += kBlock) {
        const size_t m = n - done < kBlock ? n - done : kBlock;
        const uint8_t* s = src + 3 * done;
        uint8_t* d = dst + 3 * done;
        uint16_t ties = 0;
        for (size_t k = 0; k < m; ++k) {
            const uint16_t r = s[3 * k], g = s[3 * k + 1], b = s[3 * k + 2];
            const uint16_t u = uint16_t(43 * r + 75 * g + 114 * b);
            const uint16_t high = uint16_t(r + 2 * g + (u >> 8)), low = uint16_t(u & 255);
            const bool above = (high > edgeHigh) | ((high == edgeHigh) & (low >= edgeLow));
            ties |= uint16_t((high == edgeHigh) & (low == edgeLow));
            lv[k] = above ? 255 : 0;
        }
        if (ties) {
            for (size_t k = 0; k < m; ++k) {
                const uint8_t r = s[3 * k], g = s[3 * k + 1], b = s[3 * k + 2];
                if (299 * r + 587 * g + 114 * b == edge)
                    lv[k] = GreyLevelFloat(r, g, b) >= limit ? 255 : 0;
            }
        }
        if (mask.enabled) {
            // A pixel of the mask colour keeps its colour in the grey copy: its level is its red.
            const uint8_t mr = mask.r, mg = mask.g, mb = mask.b;
            const uint8_t maskedValue = mr >= limit ? 255 : 0;
            for (size_t k = 0; k < m; ++k) {
                const bool masked = (s[3 * k] == mr) & (s[3 * k + 1] == mg) & (s[3 * k + 2] == mb);
                lv[k] = masked ? maskedValue : lv[k];
            }
        }
        for (size_t k = 0; k < m; ++k) {
            d[3 * k] = lv[k];
            d[3 * k + 1] = lv[k];
            d[3 * k + 2] = lv[k];
        }
    }
}

} // namespace

void Negate(const uint8_t* src, uint8_t* dst, size_t pixels) {
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        const uint8_t* s = src + 3 * begin;
        uint8_t* d = dst + 3 * begin;
        const size_t n = 3 * (end - begin);
#pragma GCC ivdep
        for (size_t i = 0; i < n; ++i)
            d[i] = uint8_t(255 - s[i]);
    });
}

void BuildToneTable(int brightness, int contrast, uint8_t table[256]) {
    const double pi = double(3.1415927410125732f);
    const double quarterPi = double(0.7853981852531433f);
    const double slope = std::tan(contrast / 100.01 * pi * 0.25 + quarterPi);
    for (int i = 0; i < 256; ++i) {
        const double v = (i - 128) * slope + 128 + brightness;
        float f = float(v);
        if (f < 0)
            f = 0;
        if (f > 255)
            f = 255;
        table[i] = uint8_t(int(f));
    }
}

#if TM_HAVE_VBMI
// 64 bytes at a time: a 256-entry table is four 64-byte registers, looked up with two 128-entry
// byte permutes and a blend on the index's top bit; the three channel tables are blended by
// the byte's channel, whose pattern repeats every three blocks (64 = 3 * 21 + 1).
static __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
ChannelTablesVbmi(const uint8_t* src, uint8_t* dst, size_t bytes, const uint8_t lut[3 * 256]) {
    __m512i t[3][4];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q)
            t[c][q] = _mm512_loadu_si512(lut + 256 * c + 64 * q);
    __mmask64 channel[3][3]; // [phase][channel]: bytes of that channel in a block
    for (int phase = 0; phase < 3; ++phase)
        for (int c = 0; c < 3; ++c) {
            uint64_t bits = 0;
            for (int j = 0; j < 64; ++j)
                if ((phase + j) % 3 == c)
                    bits |= uint64_t(1) << j;
            channel[phase][c] = bits;
        }
    size_t i = 0;
    int phase = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m512i index = _mm512_loadu_si512(src + i);
        const __mmask64 high = _mm512_movepi8_mask(index);
        __m512i out = _mm512_setzero_si512();
        for (int c = 0; c < 3; ++c) {
            const __m512i low = _mm512_permutex2var_epi8(t[c][0], index, t[c][1]);
            const __m512i up = _mm512_permutex2var_epi8(t[c][2], index, t[c][3]);
            out =
                _mm512_mask_mov_epi8(out, channel[phase][c], _mm512_mask_blend_epi8(high, low, up));
        }
        _mm512_storeu_si512(dst + i, out);
        phase = phase == 2 ? 0 : phase + 1;
    }
    for (; i < bytes; ++i)
        dst[i] = lut[256 * (i % 3) + src[i]];
}
#endif

void ApplyToneTable(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t table[256]) {
    ApplyChannelTables(src, dst, pixels, table, table, table);
}

void ApplyChannelTables(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t red[256],
                        const uint8_t green[256], const uint8_t blue[256]) {
    // One 768-entry table indexed by channel * 256 + value; a local copy cannot alias the image.
    uint8_t lut[3 * 256];
    std::memcpy(lut, red, 256);
    std::memcpy(lut + 256, green, 256);
    std::memcpy(lut + 512, blue, 256);
#if TM_HAVE_VBMI
    static const bool vbmi =
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (vbmi) {
        ForPixelRanges(pixels, [&](size_t begin, size_t end) {
            ChannelTablesVbmi(src + 3 * begin, dst + 3 * begin, 3 * (end - begin), lut);
        });
        return;
    }
#endif
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        const uint8_t* s = src + 3 * begin;
        uint8_t* d = dst + 3 * begin;
        const uint8_t* __restrict t = lut;
        for (size_t i = 0, n = end - begin; i < n; ++i) {
            const uint8_t r = t[s[3 * i]], g = t[256 + s[3 * i + 1]], b = t[512 + s[3 * i + 2]];
            d[3 * i] = r;
            d[3 * i + 1] = g;
            d[3 * i + 2] = b;
        }
    });
}

void BuildWhiteBalanceTables(int temperature, uint8_t red[256], uint8_t blue[256]) {
    const float t = float(temperature);
    const float redFactor = float(500.0 / (500.0 - t));
    const float blueFactor = float(500.0 / (t + 500.0));
    for (int v = 0; v < 256; ++v) {
        const int r = int(v * double(redFactor));
        const int b = int(v * double(blueFactor));
        red[v] = uint8_t(r > 255 ? 255 : r);
        blue[v] = uint8_t(b > 255 ? 255 : b);
    }
}

void WhiteBalance(const uint8_t* src, uint8_t* dst, size_t pixels, int temperature) {
    uint8_t red[256], green[256], blue[256];
    BuildWhiteBalanceTables(temperature, red, blue);
    for (int v = 0; v < 256; ++v)
        green[v] = uint8_t(v);
    ApplyChannelTables(src, dst, pixels, red, green, blue);
}

uint8_t GreyLevel(uint8_t r, uint8_t g, uint8_t b) {
    return GreyLevelFloat(r, g, b);
}

void GreyLevels(const uint8_t* src, uint8_t* levels, size_t pixels, MaskColour mask) {
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        GreyLevelsRange(src + 3 * begin, levels + begin, end - begin, mask);
    });
}

void ConvertToGreyscale(const uint8_t* src, uint8_t* dst, size_t pixels, MaskColour mask) {
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        GreyscaleRange(src + 3 * begin, dst + 3 * begin, end - begin, mask);
    });
}

void Tint(const uint8_t* src, uint8_t* dst, size_t pixels, TintColour colour, MaskColour mask) {
    const TintRule rule = RuleFor(colour);
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        const uint8_t* s = src + 3 * begin;
        uint8_t* d = dst + 3 * begin;
        const size_t n = end - begin;
        switch (rule.own) {
        case 0:
            TintRange<0>(s, d, n, rule.minOwn, rule.maxOther, mask);
            break;
        case 1:
            TintRange<1>(s, d, n, rule.minOwn, rule.maxOther, mask);
            break;
        default:
            TintRange<2>(s, d, n, rule.minOwn, rule.maxOther, mask);
            break;
        }
    });
}

void Threshold(const uint8_t* src, uint8_t* dst, size_t pixels, int limit, MaskColour mask) {
    // Every level lies in 0..255, so limits outside 1..255 give one colour for all.
    if (limit <= 0 || limit > 255) {
        const uint8_t v = limit <= 0 ? 255 : 0;
        ForPixelRanges(pixels, [&](size_t begin, size_t end) {
            std::memset(dst + 3 * begin, v, 3 * (end - begin));
        });
        return;
    }
    ForPixelRanges(pixels, [&](size_t begin, size_t end) {
        ThresholdRange(src + 3 * begin, dst + 3 * begin, end - begin, limit, mask);
    });
}

} // namespace kernels
