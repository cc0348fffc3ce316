#include "kernels/pixels/Resample.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kernels {

namespace {

// Output rows a thread must get before a second one pays.
constexpr size_t kMinRowsPerThread = 16;

// ---- box averaging ----------------------------------------------------------------------------

// Source pixels first..last (inclusive) make output pixel d; consecutive boxes never overlap.
struct Box {
    int first;
    int last;
};

std::vector<Box> BoxSpans(int oldDim, int newDim) {
    std::vector<Box> boxes{size_t(newDim)};
    long long v = 0;
    for (int d = 0; d < newDim; ++d) {
        boxes[size_t(d)].first = int(v / newDim);
        v += oldDim;
        boxes[size_t(d)].last = int(v % newDim != 0 ? v / newDim : v / newDim - 1);
    }
    return boxes;
}

// floor(s / n) for s * n < 2^40 by one multiplication: the toolkit sums in double and truncates
// the quotient, which for integer sums this small is the integer quotient.
struct Divider {
    uint64_t magic = 0;
    explicit Divider(uint32_t n = 1) : magic((uint64_t(1) << 40) / n + 1) {}
    uint32_t operator()(uint64_t s) const { return uint32_t((s * magic) >> 40); }
};

TM_KERNEL_CLONES
void BoxRowsRgb(const ConstImageBuffer& src, const ImageBuffer& dst, const std::vector<Box>& rows,
                const std::vector<Box>& cols, size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width);
    std::vector<uint32_t> colSum(sw * 3);
    std::vector<Divider> divide(size_t(dst.width));
    int dividerRows = -1;
    for (size_t y = yBegin; y < yEnd; ++y) {
        const Box& vb = rows[y];
        const int rowsInBox = vb.last - vb.first + 1;
        uint32_t* __restrict sum = colSum.data();
        const uint8_t* __restrict first = src.rgb + size_t(vb.first) * sw * 3;
        for (size_t i = 0; i < sw * 3; ++i)
            sum[i] = first[i];
        for (int j = vb.first + 1; j <= vb.last; ++j) {
            const uint8_t* __restrict row = src.rgb + size_t(j) * sw * 3;
            for (size_t i = 0; i < sw * 3; ++i)
                sum[i] += row[i];
        }
        if (rowsInBox != dividerRows) {
            for (size_t x = 0; x < size_t(dst.width); ++x)
                divide[x] = Divider(uint32_t(rowsInBox * (cols[x].last - cols[x].first + 1)));
            dividerRows = rowsInBox;
        }
        uint8_t* __restrict out = dst.rgb + y * size_t(dst.width) * 3;
        for (size_t x = 0; x < size_t(dst.width); ++x) {
            uint64_t r = 0, g = 0, b = 0;
            for (int i = cols[x].first; i <= cols[x].last; ++i) {
                r += sum[3 * size_t(i)];
                g += sum[3 * size_t(i) + 1];
                b += sum[3 * size_t(i) + 2];
            }
            out[3 * x] = uint8_t(divide[x](r));
            out[3 * x + 1] = uint8_t(divide[x](g));
            out[3 * x + 2] = uint8_t(divide[x](b));
        }
    }
}

// Halving both sides, the commonest reduction: every box is 2 x 2, so the mean is the sum
// shifted by two. Rows are summed first (one add per byte, contiguous), then neighbour pairs.
TM_KERNEL_CLONES
void HalfRowsRgb(const ConstImageBuffer& src, const ImageBuffer& dst, size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width), dw = size_t(dst.width);
    std::vector<uint16_t> colSum(sw * 3);
    for (size_t y = yBegin; y < yEnd; ++y) {
        const uint8_t* __restrict a = src.rgb + 2 * y * sw * 3;
        const uint8_t* __restrict b = a + sw * 3;
        uint16_t* __restrict sum = colSum.data();
        for (size_t i = 0; i < sw * 3; ++i)
            sum[i] = uint16_t(a[i] + b[i]);
        uint8_t* __restrict out = dst.rgb + y * dw * 3;
        for (size_t x = 0; x < dw; ++x)
            for (size_t c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((sum[6 * x + c] + sum[6 * x + 3 + c]) >> 2);
    }
}

// With alpha, colours are weighted by their alpha: sums of value * alpha over the sum of alpha
// (0 where the whole box is transparent), alpha itself averaged. Without alpha every pixel
// weighs 1, which is the plain average with an exact division.
void BoxRowsAlpha(const ConstImageBuffer& src, const ImageBuffer& dst, const std::vector<Box>& rows,
                  const std::vector<Box>& cols, size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width);
    std::vector<uint64_t> colSum(sw * 4);
    for (size_t y = yBegin; y < yEnd; ++y) {
        const Box& vb = rows[y];
        std::fill(colSum.begin(), colSum.end(), 0);
        for (int j = vb.first; j <= vb.last; ++j) {
            const uint8_t* row = src.rgb + size_t(j) * sw * 3;
            const uint8_t* alpha = src.alpha ? src.alpha + size_t(j) * sw : nullptr;
            for (size_t i = 0; i < sw; ++i) {
                const uint32_t a = alpha ? alpha[i] : 1;
                colSum[4 * i] += row[3 * i] * a;
                colSum[4 * i + 1] += row[3 * i + 1] * a;
                colSum[4 * i + 2] += row[3 * i + 2] * a;
                colSum[4 * i + 3] += a;
            }
        }
        const uint64_t rowsInBox = uint64_t(vb.last - vb.first + 1);
        uint8_t* out = dst.rgb + y * size_t(dst.width) * 3;
        uint8_t* outAlpha = src.alpha ? dst.alpha + y * size_t(dst.width) : nullptr;
        for (size_t x = 0; x < size_t(dst.width); ++x) {
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int i = cols[x].first; i <= cols[x].last; ++i) {
                r += colSum[4 * size_t(i)];
                g += colSum[4 * size_t(i) + 1];
                b += colSum[4 * size_t(i) + 2];
                a += colSum[4 * size_t(i) + 3];
            }
            if (a != 0) {
                out[3 * x] = uint8_t(r / a);
                out[3 * x + 1] = uint8_t(g / a);
                out[3 * x + 2] = uint8_t(b / a);
            } else {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = 0;
            }
            if (outAlpha)
                outAlpha[x] = uint8_t(a / (rowsInBox * uint64_t(cols[x].last - cols[x].first + 1)));
        }
    }
}

// ---- bicubic B-spline -------------------------------------------------------------------------

struct Taps {
    double weight[4];
    int offset[4];
};

double SplineCube(double value) {
    return value <= 0.0 ? 0.0 : value * value * value;
}

double SplineWeight(double value) {
    return (SplineCube(value + 2) - 4 * SplineCube(value + 1) + 6 * SplineCube(value) -
            4 * SplineCube(value - 1)) /
           6;
}

void TapsAt(Taps& taps, double srcPixel, int oldDim) {
    const double dd = srcPixel - static_cast<int>(srcPixel);
    for (int k = -1; k <= 2; ++k) {
        taps.offset[k + 1] = srcPixel + k < 0.0       ? 0
                             : srcPixel + k >= oldDim ? oldDim - 1
                                                      : static_cast<int>(srcPixel + k);
        taps.weight[k + 1] = SplineWeight(k - dd);
    }
}

// The ends of both ranges meet: pixel 0 maps to 0 and the last to the last.
std::vector<Taps> BicubicTaps(int oldDim, int newDim) {
    std::vector<Taps> taps{size_t(newDim)};
    if (newDim > 1) {
        const double scale = static_cast<double>(oldDim - 1) / (newDim - 1);
        for (int d = 0; d < newDim; ++d)
            TapsAt(taps[size_t(d)], static_cast<double>(d) * scale, oldDim);
    } else {
        TapsAt(taps[0], static_cast<double>(oldDim - 1) / 2.0, oldDim);
    }
    return taps;
}

typedef double V4d __attribute__((vector_size(32)));
typedef int V4i __attribute__((vector_size(16)));
typedef double V8d __attribute__((vector_size(64)));
typedef int V8i __attribute__((vector_size(32)));

// A column's taps with each weight repeated over the four channels, so that the weight of a
// tap is one vector product of the row's weight and this.
struct ColumnTaps {
    alignas(32) double weight[4][4];
    int offset[4];
};

std::vector<ColumnTaps> SplatTaps(const std::vector<Taps>& taps) {
    std::vector<ColumnTaps> out(taps.size());
    for (size_t x = 0; x < taps.size(); ++x)
        for (int i = 0; i < 4; ++i) {
            for (int c = 0; c < 4; ++c)
                out[x].weight[i][c] = taps[x].weight[i];
            out[x].offset[i] = taps[x].offset[i];
        }
    return out;
}

// Source rows converted to one vector of doubles per pixel (red, green, blue, alpha or 0), each
// row converted once however many output rows read it. Eight rows: an output row reads four.
class RowCache {
public:
    explicit RowCache(const ConstImageBuffer& src) : m_Src(src) {
        for (auto& data : m_Data)
            data.resize(size_t(src.width) * 4);
    }

    const double* Get(int y) {
        for (int s = 0; s < kSlots; ++s)
            if (m_Row[s] == y)
                return m_Data[s].data();
        const int s = m_Next;
        m_Next = (m_Next + 1) % kSlots;
        m_Row[s] = y;
        Convert(y, m_Data[s].data());
        return m_Data[s].data();
    }

private:
    static constexpr int kSlots = 8;

    void Convert(int y, double* out) const {
        const size_t w = size_t(m_Src.width);
        const uint8_t* p = m_Src.rgb + size_t(y) * w * 3;
        const uint8_t* a = m_Src.alpha ? m_Src.alpha + size_t(y) * w : nullptr;
        for (size_t x = 0; x < w; ++x) {
            out[4 * x] = double(p[3 * x]);
            out[4 * x + 1] = double(p[3 * x + 1]);
            out[4 * x + 2] = double(p[3 * x + 2]);
            out[4 * x + 3] = a ? double(a[x]) : 0.0;
        }
    }

    ConstImageBuffer m_Src;
    std::vector<double> m_Data[kSlots];
    int m_Row[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int m_Next = 0;
};

// Through memory rather than by value: a 32-byte vector must not cross a function boundary in
// the plain x86-64 copy, whose calling convention has no such registers.
TM_ALWAYS_INLINE void LoadPixel(V4d& v, const double* row, int x) {
    std::memcpy(&v, row + 4 * size_t(x), sizeof v);
}

// One output row. The four channels of a pixel (red, green, blue and alpha or nothing) share a
// vector; every lane adds its sixteen products in the toolkit's order (source rows outer,
// columns inner, each weight the product of the row and column weights), so the sums are the
// toolkit's to the last bit.
TM_WIDE_KERNEL_CLONES
void BicubicRow(const ConstImageBuffer& src, const ImageBuffer& dst, const Taps& vt, const Taps* ht,
                const ColumnTaps* hs, size_t y, RowCache& cache) {
    const double* rows[4];
    for (int k = 0; k < 4; ++k)
        rows[k] = cache.Get(vt.offset[k]);
    uint8_t* __restrict out = dst.rgb + y * size_t(dst.width) * 3;
    uint8_t* __restrict outAlpha = dst.alpha ? dst.alpha + y * size_t(dst.width) : nullptr;
    if (!src.alpha) {
        V4d rowWeight[4];
        for (int k = 0; k < 4; ++k)
            rowWeight[k] = V4d{vt.weight[k], vt.weight[k], vt.weight[k], vt.weight[k]};
        const V8d rowWeight8[4] = {
            __builtin_shufflevector(rowWeight[0], rowWeight[0], 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(rowWeight[1], rowWeight[1], 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(rowWeight[2], rowWeight[2], 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(rowWeight[3], rowWeight[3], 0, 1, 2, 3, 4, 5, 6, 7)};
        size_t x = 0;
        // Two pixels per vector: lanes 0-3 are pixel x, 4-7 pixel x + 1, each lane with the
        // same steps as one pixel alone.
        for (; x + 2 <= size_t(dst.width); x += 2) {
            const ColumnTaps& ha = hs[x];
            const ColumnTaps& hb = hs[x + 1];
            V8d sum = {0, 0, 0, 0, 0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 4; ++i) {
                    V4d va, vb, wa, wb;
                    LoadPixel(va, rows[k], ha.offset[i]);
                    LoadPixel(vb, rows[k], hb.offset[i]);
                    std::memcpy(&wa, ha.weight[i], sizeof wa);
                    std::memcpy(&wb, hb.weight[i], sizeof wb);
                    const V8d v = __builtin_shufflevector(va, vb, 0, 1, 2, 3, 4, 5, 6, 7);
                    const V8d w = __builtin_shufflevector(wa, wb, 0, 1, 2, 3, 4, 5, 6, 7);
                    sum += v * (rowWeight8[k] * w);
                }
            const V8i level = __builtin_convertvector(sum + 0.5, V8i);
            for (int c = 0; c < 3; ++c) {
                out[3 * x + c] = uint8_t(level[c]);
                out[3 * x + 3 + c] = uint8_t(level[4 + c]);
            }
        }
        for (; x < size_t(dst.width); ++x) {
            const ColumnTaps& h = hs[x];
            V4d sum = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 4; ++i) {
                    V4d v, w;
                    LoadPixel(v, rows[k], h.offset[i]);
                    std::memcpy(&w, h.weight[i], sizeof w);
                    sum += v * (rowWeight[k] * w);
                }
            // Truncation toward zero in every lane, then the low byte, as int() and uint8_t do.
            const V4i level = __builtin_convertvector(sum + 0.5, V4i);
            out[3 * x] = uint8_t(level[0]);
            out[3 * x + 1] = uint8_t(level[1]);
            out[3 * x + 2] = uint8_t(level[2]);
        }
        return;
    }
    for (size_t x = 0; x < size_t(dst.width); ++x) {
        const Taps& h = ht[x];
        V4d sum = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) {
                // value * weight * alpha for the colours, alpha * weight for alpha itself.
                V4d v;
                LoadPixel(v, rows[k], h.offset[i]);
                const V4d byAlpha = {v[3], v[3], v[3], 1.0};
                sum += (v * (vt.weight[k] * h.weight[i])) * byAlpha;
            }
        if (sum[3] != 0) {
            out[3 * x] = uint8_t(int(sum[0] / sum[3] + 0.5));
            out[3 * x + 1] = uint8_t(int(sum[1] / sum[3] + 0.5));
            out[3 * x + 2] = uint8_t(int(sum[2] / sum[3] + 0.5));
        } else {
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = 0;
        }
        outAlpha[x] = uint8_t(int(sum[3]));
    }
}

} // namespace

bool Resample(const ConstImageBuffer& src, const ImageBuffer& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return false;
    if (src.width == dst.width && src.height == dst.height) {
        std::memcpy(dst.rgb, src.rgb, src.Pixels() * 3);
        if (src.alpha)
            std::memcpy(dst.alpha, src.alpha, src.Pixels());
        return true;
    }
    const size_t rowsOut = size_t(dst.height);
    if (ResampleUsesBox(src.width, src.height, dst.width, dst.height)) {
        const std::vector<Box> rows = BoxSpans(src.height, dst.height);
        const std::vector<Box> cols = BoxSpans(src.width, dst.width);
        // The one-multiplication quotient needs sum * count < 2^40.
        const uint64_t most =
            uint64_t(rows[0].last - rows[0].first + 2) * uint64_t(cols[0].last - cols[0].first + 2);
        const bool fast = !src.alpha && 255 * most * most < (uint64_t(1) << 40);
        const bool half = !src.alpha && src.width == 2 * dst.width && src.height == 2 * dst.height;
        ParallelFor(rowsOut, kMinRowsPerThread, [&](size_t begin, size_t end) {
            if (half) {
                HalfRowsRgb(src, dst, begin, end);
            } else if (fast) {
                BoxRowsRgb(src, dst, rows, cols, begin, end);
            } else {
                // Plain division (alpha, or boxes of tens of thousands of pixels).
                BoxRowsAlpha(src, dst, rows, cols, begin, end);
            }
        });
        return true;
    }
    const std::vector<Taps> rows = BicubicTaps(src.height, dst.height);
    const std::vector<Taps> cols = BicubicTaps(src.width, dst.width);
    const std::vector<ColumnTaps> splat = SplatTaps(cols);
    ParallelFor(rowsOut, kMinRowsPerThread, [&](size_t begin, size_t end) {
        RowCache cache(src);
        for (size_t y = begin; y < end; ++y)
            BicubicRow(src, dst, rows[y], cols.data(), splat.data(), y, cache);
    });
    return true;
}

} // namespace kernels
