#include "kernels/pixels/AreaReduce.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kernels {

namespace {

// Output rows a thread must get before a second one pays.
constexpr size_t kMinRowsPerThread = 16;

// Weights of one axis add up to this; two axes multiplied stay far below 2^32 even times 255.
constexpr uint32_t kWeightOne = 1024;
constexpr int kWeightShift = 20; // log2(kWeightOne * kWeightOne)

inline uint8_t MaskAlpha(const uint8_t* p, const MaskColour& mask) {
    return p[0] == mask.r && p[1] == mask.g && p[2] == mask.b ? 0 : 255;
}

// The alpha of source pixel `i` of a row: its stored alpha, 0 where it has the mask colour.
inline uint8_t AlphaAt(const uint8_t* rgbRow, const uint8_t* alphaRow, const MaskColour& mask,
                       size_t i) {
    const uint8_t stored = alphaRow ? alphaRow[i] : 255;
    return mask.enabled && MaskAlpha(rgbRow + 3 * i, mask) == 0 ? 0 : stored;
}

TM_KERNEL_CLONES
void HalveRows(const ConstImageBuffer& src, const MaskColour& mask, const ImageBuffer& dst,
               size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width);
    const size_t pairs = sw / 2;
    const bool oddWidth = (sw & 1) != 0;
    const bool withAlpha = dst.alpha != nullptr;
    for (size_t y = yBegin; y < yEnd; ++y) {
        // An odd last row or column is taken twice: the rounded mean of the doubled pixels is
        // the rounded mean of the pixels themselves.
        const size_t y0 = 2 * y;
        const size_t y1 = std::min(y0 + 1, size_t(src.height) - 1);
        const uint8_t* __restrict r0 = src.rgb + y0 * sw * 3;
        const uint8_t* __restrict r1 = src.rgb + y1 * sw * 3;
        uint8_t* __restrict out = dst.rgb + y * size_t(dst.width) * 3;
        for (size_t x = 0; x < pairs; ++x)
            for (size_t c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((unsigned(r0[6 * x + c]) + r0[6 * x + 3 + c] +
                                          r1[6 * x + c] + r1[6 * x + 3 + c] + 2) >>
                                         2);
        if (oddWidth)
            for (size_t c = 0; c < 3; ++c)
                out[3 * pairs + c] =
                    uint8_t((2 * unsigned(r0[6 * pairs + c]) + 2 * r1[6 * pairs + c] + 2) >> 2);
        if (!withAlpha)
            continue;
        const uint8_t* a0 = src.alpha ? src.alpha + y0 * sw : nullptr;
        const uint8_t* a1 = src.alpha ? src.alpha + y1 * sw : nullptr;
        uint8_t* __restrict outAlpha = dst.alpha + y * size_t(dst.width);
        if (!mask.enabled) {
            const uint8_t* __restrict p0 = a0;
            const uint8_t* __restrict p1 = a1;
            for (size_t x = 0; x < pairs; ++x)
                outAlpha[x] = uint8_t(
                    (unsigned(p0[2 * x]) + p0[2 * x + 1] + p1[2 * x] + p1[2 * x + 1] + 2) >> 2);
            if (oddWidth)
                outAlpha[pairs] =
                    uint8_t((2 * unsigned(p0[2 * pairs]) + 2 * p1[2 * pairs] + 2) >> 2);
            continue;
        }
        const size_t last = sw - 1;
        for (size_t x = 0; x < size_t(dst.width); ++x) {
            const size_t i0 = 2 * x, i1 = std::min(i0 + 1, last);
            const unsigned sum = unsigned(AlphaAt(r0, a0, mask, i0)) + AlphaAt(r0, a0, mask, i1) +
                                 AlphaAt(r1, a1, mask, i0) + AlphaAt(r1, a1, mask, i1);
            outAlpha[x] = uint8_t((sum + 2) >> 2);
        }
    }
}

// The source pixels each output pixel of one axis covers, with weights adding up to kWeightOne.
struct Taps {
    std::vector<int> begin; // output o uses entries begin[o] .. begin[o + 1] - 1
    std::vector<int> index; // into the source buffer
    std::vector<uint32_t> weight;
};

Taps AxisTaps(double scale, int first, int count, int picture, int origin, int held) {
    Taps taps;
    taps.begin.reserve(size_t(count) + 1);
    std::vector<double> cover;
    for (int o = 0; o < count; ++o) {
        taps.begin.push_back(int(taps.index.size()));
        const double a = std::clamp(double(first + o) / scale, 0.0, double(picture));
        const double b = std::clamp(double(first + o + 1) / scale, 0.0, double(picture));
        int k0 = std::min(int(std::floor(a)), picture - 1);
        int k1 = std::max(int(std::ceil(b)), k0 + 1);
        cover.clear();
        double total = 0;
        for (int k = k0; k < k1; ++k) {
            const double part = std::min(b, double(k + 1)) - std::max(a, double(k));
            cover.push_back(std::max(part, 0.0));
            total += cover.back();
        }
        if (total <= 0) { // outside the picture: its edge pixel
            cover.assign(1, 1.0);
            total = 1;
            k1 = k0 + 1;
        }
        // Rounded running sums, so the weights add up to kWeightOne exactly.
        double sum = 0;
        uint32_t given = 0;
        for (int k = k0; k < k1; ++k) {
            sum += cover[size_t(k - k0)];
            const auto upTo = uint32_t(std::lround(sum / total * kWeightOne));
            if (upTo == given)
                continue;
            taps.index.push_back(std::clamp(k - origin, 0, held - 1));
            taps.weight.push_back(upTo - given);
            given = upTo;
        }
    }
    taps.begin.push_back(int(taps.index.size()));
    return taps;
}

TM_KERNEL_CLONES
void ReduceRows(const ConstImageBuffer& src, const MaskColour& mask, const Taps& rows,
                const Taps& cols, const ImageBuffer& dst, size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width);
    const size_t dw = size_t(dst.width);
    const bool withAlpha = dst.alpha != nullptr;
    const size_t channels = withAlpha ? 4 : 3;
    std::vector<uint32_t> sums(dw * channels);
    const int* __restrict colBegin = cols.begin.data();
    const int* __restrict colIndex = cols.index.data();
    const uint32_t* __restrict colWeight = cols.weight.data();
    for (size_t y = yBegin; y < yEnd; ++y) {
        uint32_t* __restrict acc = sums.data();
        std::fill(sums.begin(), sums.end(), 0u);
        for (int t = rows.begin[y]; t < rows.begin[y + 1]; ++t) {
            const uint32_t wy = rows.weight[size_t(t)];
            const size_t sy = size_t(rows.index[size_t(t)]);
            const uint8_t* __restrict row = src.rgb + sy * sw * 3;
            const uint8_t* alphaRow = src.alpha ? src.alpha + sy * sw : nullptr;
            for (size_t x = 0; x < dw; ++x) {
                uint32_t r = 0, g = 0, b = 0, a = 0;
                for (int k = colBegin[x]; k < colBegin[x + 1]; ++k) {
                    const uint32_t wx = colWeight[k];
                    const uint8_t* p = row + 3 * size_t(colIndex[k]);
                    r += wx * p[0];
                    g += wx * p[1];
                    b += wx * p[2];
                    if (withAlpha)
                        a += wx * AlphaAt(row, alphaRow, mask, size_t(colIndex[k]));
                }
                uint32_t* out = acc + channels * x;
                out[0] += wy * r;
                out[1] += wy * g;
                out[2] += wy * b;
                if (withAlpha)
                    out[3] += wy * a;
            }
        }
        constexpr uint32_t half = uint32_t(1) << (kWeightShift - 1);
        uint8_t* __restrict out = dst.rgb + y * dw * 3;
        for (size_t x = 0; x < dw; ++x)
            for (size_t c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((acc[channels * x + c] + half) >> kWeightShift);
        if (withAlpha) {
            uint8_t* __restrict outAlpha = dst.alpha + y * dw;
            for (size_t x = 0; x < dw; ++x)
                outAlpha[x] = uint8_t((acc[4 * x + 3] + half) >> kWeightShift);
        }
    }
}

} // namespace

bool HalvePicture(const ConstImageBuffer& src, const MaskColour& mask, const ImageBuffer& dst) {
    if (!src.rgb || !dst.rgb || src.width <= 0 || src.height <= 0 ||
        dst.width != HalvedSide(src.width) || dst.height != HalvedSide(src.height))
        return false;
    if ((src.alpha || mask.enabled) && !dst.alpha)
        return false;
    ParallelFor(size_t(dst.height), kMinRowsPerThread,
                [&](size_t begin, size_t end) { HalveRows(src, mask, dst, begin, end); });
    return true;
}

bool AreaReduce(const ConstImageBuffer& src, const MaskColour& mask, const ReduceArea& area,
                const ImageBuffer& dst) {
    if (!src.rgb || !dst.rgb || src.width <= 0 || src.height <= 0 || dst.width <= 0 ||
        dst.height <= 0 || area.pictureWidth <= 0 || area.pictureHeight <= 0 ||
        !(area.scale > 0 && area.scale <= 1))
        return false;
    if ((src.alpha || mask.enabled) && !dst.alpha)
        return false;
    const Taps cols =
        AxisTaps(area.scale, area.x, dst.width, area.pictureWidth, area.originX, src.width);
    const Taps rows =
        AxisTaps(area.scale, area.y, dst.height, area.pictureHeight, area.originY, src.height);
    ParallelFor(size_t(dst.height), kMinRowsPerThread, [&](size_t begin, size_t end) {
        ReduceRows(src, mask, rows, cols, dst, begin, end);
    });
    return true;
}

} // namespace kernels
