/*
 * Shrinks a picture for display in two ways: HalvePicture averages each 2 x 2 block directly,
 * while AreaReduce weights each source pixel by how much of it an output pixel covers. AreaReduce
 * builds integer tap lists once per axis (AxisTaps), pads the column list to a fixed width
 * (Padded), then splits output rows across threads. Each thread sums source rows along the row
 * (RowSums) into a small cache of slots, then combines those sums down the column (ReduceRows).
 * Weights are fixed-point, kWeightOne per axis, so the product over both axes totals
 * 2^kWeightShift and one shift brings it back to 8 bits.
 */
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

// Gives 255 unless all three channels equal the mask colour exactly; AlphaAt only asks when the
// mask is enabled.
inline uint8_t MaskAlpha(const uint8_t* p, const MaskColour& mask) {
    return p[0] == mask.r && p[1] == mask.g && p[2] == mask.b ? 0 : 255;
}

// The alpha of source pixel `i` of a row: its stored alpha, 0 where it has the mask colour.
inline uint8_t AlphaAt(const uint8_t* rgbRow, const uint8_t* alphaRow, const MaskColour& mask,
                       size_t i) {
    // A buffer without alpha counts as opaque.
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
        // Four values plus 2, shifted right by 2, is their mean rounded half up: 10, 11, 11, 11
        // give (43 + 2) >> 2 = 11.
        for (size_t x = 0; x < pairs; ++x)
            for (size_t c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((unsigned(r0[6 * x + c]) + r0[6 * x + 3 + c] +
                                          r1[6 * x + c] + r1[6 * x + 3 + c] + 2) >>
                                         2);
        // The lone last column counts each of its two pixels twice, keeping the divisor at 4.
        if (oddWidth)
            for (size_t c = 0; c < 3; ++c)
                out[3 * pairs + c] =
                    uint8_t((2 * unsigned(r0[6 * pairs + c]) + 2 * r1[6 * pairs + c] + 2) >> 2);
        if (!withAlpha)
            continue;
        const uint8_t* a0 = src.alpha ? src.alpha + y0 * sw : nullptr;
        const uint8_t* a1 = src.alpha ? src.alpha + y1 * sw : nullptr;
        uint8_t* __restrict outAlpha = dst.alpha + y * size_t(dst.width);
        // Without a mask the stored alpha is averaged exactly like a colour channel.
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
        // With a mask, each pixel's alpha depends on its colour, so all four positions go through
        // AlphaAt; clamping i1 to the last column reads an odd last pixel twice.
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

// For output pixels first to first + count - 1 of one axis, takes the source interval [(first + o)
// / scale, (first + o + 1) / scale), clipped to [0, picture], and the pixels k0 to k1 - 1 it
// touches; origin and held map picture positions into the buffer. Example: scale 0.4, o = 0 covers
// [0, 2.5), so pixels 0, 1 and 2 cover 1, 1 and 0.5 of it.
Taps AxisTaps(double scale, int first, int count, int picture, int origin, int held) {
    Taps taps;
    taps.begin.reserve(size_t(count) + 1);
    std::vector<double> cover;
    for (int o = 0; o < count; ++o) {
        taps.begin.push_back(int(taps.index.size()));
        const double a = std::clamp(double(first + o) / scale, 0.0, double(picture));
        const double b = std::clamp(double(first + o + 1) / scale, 0.0, double(picture));
        // Keeping k0 below picture makes an interval clipped to the far edge still name a real
        // pixel; k1 > k0 keeps at least one candidate.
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
            // In the example, running sums 1, 2, 2.5 of 2.5 give 410, 819 and 1024, so the weights
            // are 410, 409 and 205. A pixel whose rounded share is zero gets no tap, and the last
            // sum always reaches kWeightOne, so every output has at least one tap.
            const auto upTo = uint32_t(std::lround(sum / total * kWeightOne));
            if (upTo == given)
                continue;
            // Clamping into the held buffer makes positions outside it read its nearest edge
            // pixel.
            taps.index.push_back(std::clamp(k - origin, 0, held - 1));
            taps.weight.push_back(upTo - given);
            given = upTo;
        }
    }
    taps.begin.push_back(int(taps.index.size()));
    return taps;
}

// Column taps laid out `width` to an output pixel, padded with zero weights, so the inner loop
// has a fixed length.
struct PaddedTaps {
    int width = 1;
    std::vector<int> index;
    std::vector<uint32_t> weight;
};

// Each output gets padded.width entries, at least 1. A padding entry repeats the index of its
// output's last real tap with weight 0, so it reads a valid pixel and adds nothing.
PaddedTaps Padded(const Taps& taps) {
    PaddedTaps padded;
    const size_t count = taps.begin.size() - 1;
    for (size_t o = 0; o < count; ++o)
        padded.width = std::max(padded.width, taps.begin[o + 1] - taps.begin[o]);
    padded.index.resize(count * size_t(padded.width));
    padded.weight.resize(count * size_t(padded.width), 0);
    for (size_t o = 0; o < count; ++o)
        for (int t = 0; t < padded.width; ++t) {
            const int k = std::min(taps.begin[o] + t, taps.begin[o + 1] - 1);
            const size_t at = o * size_t(padded.width) + size_t(t);
            padded.index[at] = taps.index[size_t(k)];
            if (taps.begin[o] + t < taps.begin[o + 1])
                padded.weight[at] = taps.weight[size_t(k)];
        }
    return padded;
}

// One source row reduced along the row: `channels` sums per output pixel, each times
// kWeightOne.
template <int Width>
void RowSums(const uint8_t* __restrict row, const uint8_t* alphaRow, const MaskColour& mask,
             const PaddedTaps& cols, size_t dw, size_t channels, uint32_t* __restrict out) {
    // A Width of 0 means the width is taken from cols at run time.
    const int width = Width > 0 ? Width : cols.width;
    const int* __restrict index = cols.index.data();
    const uint32_t* __restrict weight = cols.weight.data();
    for (size_t x = 0; x < dw; ++x) {
        uint32_t r = 0, g = 0, b = 0;
        for (int t = 0; t < width; ++t) {
            const size_t k = x * size_t(width) + size_t(t);
            const uint8_t* p = row + 3 * size_t(index[k]);
            // Each channel sum is at most kWeightOne * 255 = 261120.
            r += weight[k] * p[0];
            g += weight[k] * p[1];
            b += weight[k] * p[2];
        }
        out[channels * x] = r;
        out[channels * x + 1] = g;
        out[channels * x + 2] = b;
    }
    // Alpha gets its own pass, only for four-channel output, and goes through AlphaAt so the mask
    // applies to each source pixel.
    if (channels < 4)
        return;
    for (size_t x = 0; x < dw; ++x) {
        uint32_t a = 0;
        for (int t = 0; t < width; ++t) {
            const size_t k = x * size_t(width) + size_t(t);
            a += weight[k] * AlphaAt(row, alphaRow, mask, size_t(index[k]));
        }
        out[4 * x + 3] = a;
    }
}

TM_KERNEL_CLONES
void ReduceRows(const ConstImageBuffer& src, const MaskColour& mask, const Taps& rows,
                const PaddedTaps& cols, const ImageBuffer& dst, size_t yBegin, size_t yEnd) {
    const size_t sw = size_t(src.width);
    const size_t dw = size_t(dst.width);
    const bool withAlpha = dst.alpha != nullptr;
    const size_t channels = withAlpha ? 4 : 3;
    // Neighbouring output rows share source rows: each is summed along the row once, into one
    // of a few slots that the rows above no longer need.
    int mostRows = 1;
    // mostRows is the largest tap count of any output row in this thread's range. With one slot
    // more than that, some slot always holds a row that none of the current row's taps uses.
    for (size_t y = yBegin; y < yEnd; ++y)
        mostRows = std::max(mostRows, rows.begin[y + 1] - rows.begin[y]);
    const size_t slots = size_t(mostRows) + 1;
    std::vector<uint32_t> sums(slots * dw * channels);
    // -1 marks an empty slot; source row indices are clamped to zero or more, so it never matches
    // one.
    std::vector<int> held(slots, -1);
    std::vector<const uint32_t*> tapRows(static_cast<size_t>(mostRows));
    std::vector<uint32_t> acc(dw * channels);
    for (size_t y = yBegin; y < yEnd; ++y) {
        const int firstTap = rows.begin[y], taps = rows.begin[y + 1] - firstTap;
        for (int t = 0; t < taps; ++t) {
            const int sy = rows.index[size_t(firstTap + t)];
            size_t slot = slots;
            for (size_t i = 0; i < slots && slot == slots; ++i)
                if (held[i] == sy)
                    slot = i;
            // slot equal to slots means the row is not cached. Only a slot unused by every tap of
            // this output row may be overwritten: earlier taps already point into their slots
            // through tapRows, and a later tap will look for its row there.
            if (slot == slots) {
                // A slot whose row no tap of this output row uses (rows only move down).
                for (size_t i = 0; i < slots && slot == slots; ++i) {
                    bool used = false;
                    for (int u = 0; u < taps; ++u)
                        used = used || held[i] == rows.index[size_t(firstTap + u)];
                    if (!used)
                        slot = i;
                }
                held[slot] = sy;
                const uint8_t* row = src.rgb + size_t(sy) * sw * 3;
                const uint8_t* alphaRow = src.alpha ? src.alpha + size_t(sy) * sw : nullptr;
                uint32_t* out = sums.data() + slot * dw * channels;
                // Widths 2 and 3 get versions with a fixed inner loop; other widths use the
                // run-time width.
                if (cols.width == 2)
                    RowSums<2>(row, alphaRow, mask, cols, dw, channels, out);
                else if (cols.width == 3)
                    RowSums<3>(row, alphaRow, mask, cols, dw, channels, out);
                else
                    RowSums<0>(row, alphaRow, mask, cols, dw, channels, out);
            }
            tapRows[size_t(t)] = sums.data() + slot * dw * channels;
        }
        uint32_t* __restrict total = acc.data();
        const size_t n = dw * channels;
        {
            // The first tap sets acc rather than adding to it, so acc needs no clearing between
            // output rows.
            const uint32_t w0 = rows.weight[size_t(firstTap)];
            const uint32_t* __restrict in = tapRows[0];
            for (size_t i = 0; i < n; ++i)
                total[i] = w0 * in[i];
        }
        for (int t = 1; t < taps; ++t) {
            const uint32_t wt = rows.weight[size_t(firstTap + t)];
            const uint32_t* __restrict in = tapRows[size_t(t)];
            for (size_t i = 0; i < n; ++i)
                total[i] += wt * in[i];
        }
        // A total is at most 1024 * 1024 * 255 = 267386880, below 2^32; adding half (2^19) before
        // the shift by 20 rounds to nearest.
        constexpr uint32_t half = uint32_t(1) << (kWeightShift - 1);
        uint8_t* __restrict out = dst.rgb + y * dw * 3;
        if (!withAlpha) {
            for (size_t i = 0; i < dw * 3; ++i)
                out[i] = uint8_t((total[i] + half) >> kWeightShift);
            continue;
        }
        uint8_t* __restrict outAlpha = dst.alpha + y * dw;
        for (size_t x = 0; x < dw; ++x) {
            for (size_t c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((total[4 * x + c] + half) >> kWeightShift);
            outAlpha[x] = uint8_t((total[4 * x + 3] + half) >> kWeightShift);
        }
    }
}

} // namespace

// Rejects null buffers, an empty source, and a dst that is not HalvedSide of src in each side; a 5
// x 3 source needs a 3 x 2 dst.
bool HalvePicture(const ConstImageBuffer& src, const MaskColour& mask, const ImageBuffer& dst) {
    if (!src.rgb || !dst.rgb || src.width <= 0 || src.height <= 0 ||
        dst.width != HalvedSide(src.width) || dst.height != HalvedSide(src.height))
        return false;
    // An alpha source or an enabled mask produces alpha, which dst must have room for.
    if ((src.alpha || mask.enabled) && !dst.alpha)
        return false;
    ParallelFor(size_t(dst.height), kMinRowsPerThread,
                [&](size_t begin, size_t end) { HalveRows(src, mask, dst, begin, end); });
    return true;
}

// Writing the scale test as a negated range check also rejects a NaN scale.
bool AreaReduce(const ConstImageBuffer& src, const MaskColour& mask, const ReduceArea& area,
                const ImageBuffer& dst) {
    if (!src.rgb || !dst.rgb || src.width <= 0 || src.height <= 0 || dst.width <= 0 ||
        dst.height <= 0 || area.pictureWidth <= 0 || area.pictureHeight <= 0 ||
        !(area.scale > 0 && area.scale <= 1))
        return false;
    if ((src.alpha || mask.enabled) && !dst.alpha)
        return false;
    // Both tap lists are built once per call and only read by the threads. Columns are padded for
    // RowSums' fixed inner loop; rows are walked per output row and need no padding.
    const PaddedTaps cols =
        Padded(AxisTaps(area.scale, area.x, dst.width, area.pictureWidth, area.originX, src.width));
    const Taps rows =
        AxisTaps(area.scale, area.y, dst.height, area.pictureHeight, area.originY, src.height);
    ParallelFor(size_t(dst.height), kMinRowsPerThread, [&](size_t begin, size_t end) {
        ReduceRows(src, mask, rows, cols, dst, begin, end);
    });
    return true;
}

} // namespace kernels
