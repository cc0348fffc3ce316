/*
 * Sharpens an RGB picture with an unsharp mask: each row is box-blurred three times into a scratch
 * buffer, then the columns take three box passes, alternating between the two scratch buffers. The
 * third column pass does not store its means; it feeds them straight into the push table against
 * the source, writing dst. Row work is split across threads by rows, and column work by byte
 * strips, since every byte column is independent. Alpha, when present, is copied unchanged.
 */
#include "kernels/pixels/Sharpen.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "kernels/pixels/SharpenRows.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace kernels {

namespace {

using detail::BoxRowRun;
using detail::BuildPushTable;
using detail::RoundedMean;

// The least number of rows ParallelFor gives one part of the row passes.
constexpr size_t kMinRowsPerPart = 32;
// Bytes of a row that a column pass sums at a time: the 32-bit sums stay in L1.
constexpr size_t kStripBytes = 2048;

// Lets the scratch buffers from AllocPixels be released with std::free.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

// One box pass down the columns of bytes [b0, b1) of h rows of rowBytes bytes. `put(y, b, n,
// means)` receives the n means of row y starting at byte b.
template <typename Put>
TM_ALWAYS_INLINE void ColumnPass(const uint8_t* src, size_t rowBytes, size_t h, int radius,
                                 size_t b0, size_t b1, Put put) {
    const size_t r = size_t(radius);
    const size_t last = h - 1;
    const RoundedMean mean(radius);
    // Stack arrays for one strip, kStripBytes long, so n never exceeds them.
    int32_t sums[kStripBytes];
    uint8_t means[kStripBytes];
    for (size_t b = b0; b < b1; b += kStripBytes) {
        const size_t n = std::min(kStripBytes, b1 - b);
        int32_t* __restrict sum = sums;
        uint8_t* __restrict m = means;
        const uint8_t* __restrict first = src + b;
        // Positions above the top count as row 0, so the first window holds r + 1 copies of row 0
        // plus rows 1..r. Rows past the bottom clamp to the last row. Example: h = 2, r = 2 gives
        // sum = 3 * row0 + row1 + row1.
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
            // The window slides down one row: it adds row y + r, clamped to the bottom, and drops
            // row y - r - 1. While that index would be negative it drops row 0, one of the extra
            // copies counted at the start. Example: r = 2, y = 1 leaves 2 copies of row 0 for rows
            // -1 and 0.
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
                       // d = in - mean lies in -255..255, so adding 255 indexes the 511-entry push
                       // table.
                       const int v = in[i] + push[in[i] - means[i] + 255];
                       out[i] = uint8_t(std::clamp(v, 0, 255));
                   }
               });
}

} // namespace

BoxRadii GaussianBoxRadii(int sigmaTenths) {
    const double sigma = double(std::max(sigmaTenths, 1)) / 10.0;
    const double variance12 = 12.0 * sigma * sigma;
    // The odd width of three equal boxes closest to the Gaussian's variance. Example: sigmaTenths
    // = 10 gives sqrt(5) = 2.24, floored to 2, then lowered to odd 1.
    int lower = int(std::floor(std::sqrt(variance12 / 3.0 + 1.0)));
    if (lower % 2 == 0)
        --lower;
    // How many boxes keep the lower width so the total variance comes nearest 12 sigma². Example:
    // for sigma 1 this is (12 - 3 - 12 - 9) / -8 = 1.5, rounded to 2, giving radii {0, 0, 1}.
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
    // An empty picture succeeds without allocating or writing.
    if (pixels == 0)
        return true;
    const size_t w = size_t(src.width), h = size_t(src.height), rowBytes = w * 3;
    const BoxRadii radii = GaussianBoxRadii(sigmaTenths);
    // blur holds the row-blurred picture and later the second column pass; other holds the first
    // column pass.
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
            BoxRowRun(src.rgb + y * rowBytes, w, 0, w - 1, radii.radius[0], a.data(),
                      padded.data());
            BoxRowRun(a.data(), w, 0, w - 1, radii.radius[1], b.data(), padded.data());
            BoxRowRun(b.data(), w, 0, w - 1, radii.radius[2], blur.get() + y * rowBytes,
                      padded.data());
        }
    });

    // Column parts are at least a strip wide, or the whole row when it is narrower.
    const size_t minBytes = std::min(rowBytes, kStripBytes);
    auto columns = [&](const uint8_t* from, uint8_t* to, int radius) {
        ParallelFor(rowBytes, minBytes, [&](size_t b0, size_t b1) {
            ColumnMeans(from, to, rowBytes, h, radius, b0, b1);
        });
    };
    // Both column passes read one buffer and write the other, so a pass never overwrites rows it
    // still reads.
    columns(blur.get(), other.get(), radii.radius[0]);
    columns(other.get(), blur.get(), radii.radius[1]);

    int16_t push[511];
    BuildPushTable(amount, threshold, push);
    ParallelFor(rowBytes, minBytes, [&](size_t b0, size_t b1) {
        ColumnPush(blur.get(), src.rgb, dst.rgb, rowBytes, h, radii.radius[2], b0, b1, push);
    });
    // The colour passes never touch alpha, so it is copied unchanged.
    if (src.alpha)
        std::memcpy(dst.alpha, src.alpha, pixels);
    return true;
}

} // namespace kernels
