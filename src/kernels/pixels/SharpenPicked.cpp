#include "kernels/pixels/SharpenPicked.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "kernels/pixels/Sharpen.h"
#include "kernels/pixels/SharpenRows.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernels {

namespace {

using detail::BoxRowRun;
using detail::RoundedMean;

constexpr size_t kMinRowsPerPart = 16;
// Bytes of a compact row that a column pass sums at a time: the 32-bit sums stay in L1.
constexpr size_t kStripBytes = 2048;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

// Closed ranges [first, last] of positions along a row or a column, in order, apart.
struct Run {
    int first, last;
};
using Runs = std::vector<Run>;

// Joins runs whose gap a running sum of `radius` crosses sooner than it starts afresh: computing
// the few positions between costs less than summing a new window.
Runs Joined(const Runs& runs, int radius) {
    Runs joined;
    for (const Run& run : runs) {
        if (!joined.empty() && run.first - joined.back().last <= 2 * radius + 1)
            joined.back().last = std::max(joined.back().last, run.last);
        else
            joined.push_back(run);
    }
    return joined;
}

// Every position a box of `radius` at the runs' positions reads, within 0..size-1.
Runs Grown(const Runs& runs, int radius, int size) {
    Runs grown;
    for (const Run& run : runs) {
        const Run wider{std::max(run.first - radius, 0), std::min(run.last + radius, size - 1)};
        if (!grown.empty() && wider.first <= grown.back().last + 1)
            grown.back().last = std::max(grown.back().last, wider.last);
        else
            grown.push_back(wider);
    }
    return grown;
}

Runs RunsOf(const std::vector<int>& sorted) {
    Runs runs;
    for (int at : sorted) {
        if (!runs.empty() && at == runs.back().last + 1)
            runs.back().last = at;
        else
            runs.push_back({at, at});
    }
    return runs;
}

std::vector<int> SortedDistinct(const int* at, int count) {
    std::vector<int> sorted(at, at + count);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// One row pass over the runs of `along`, from `in` into `out` (full rows of w pixels). Short
// runs, mostly lone picked pixels, sum their windows directly: padding a window to run the
// vector pass over one pixel costs more than the pixel.
void RowRuns(const uint8_t* in, size_t w, const Runs& along, int radius, uint8_t* out,
             uint8_t* padded) {
    constexpr int kShortRun = 4;
#if defined(__SSE2__)
    const __m128 inv = _mm_set1_ps(1.0f / float(2 * radius + 1));
    const __m128i half = _mm_set1_epi32(radius);
#else
    const RoundedMean mean(radius);
#endif
    const int last = int(w) - 1;
    for (const Run& run : along) {
        if (run.last - run.first >= kShortRun) {
            BoxRowRun(in, w, size_t(run.first), size_t(run.last), radius, out, padded);
            continue;
        }
        for (int x = run.first; x <= run.last; ++x) {
#if defined(__SSE2__)
            // The three channels in the lanes of one vector, as the vector pass sums them.
            __m128i sum = _mm_setzero_si128();
            for (int k = x - radius; k <= x + radius; ++k) {
                const int at = std::clamp(k, 0, last);
                // Four bytes but for the row's last pixel, whose fourth would lie past the row.
                sum = _mm_add_epi32(sum, at < last ? detail::Widen4(in + size_t(at) * 3)
                                                   : detail::Load3(in + size_t(at) * 3));
            }
            const uint32_t q = detail::Mean4(sum, half, inv);
            std::memcpy(out + size_t(x) * 3, &q, 3);
#else
            int32_t sum[3] = {0, 0, 0};
            for (int k = x - radius; k <= x + radius; ++k) {
                const uint8_t* p = in + size_t(std::clamp(k, 0, last)) * 3;
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
            }
            for (int c = 0; c < 3; ++c)
                out[size_t(x) * 3 + size_t(c)] = mean(sum[c]);
#endif
        }
    }
}

// The rows a column stage holds, one compact row each, in order: row y of the picture is compact
// row Index()[y] (-1 where the stage holds none).
struct Stage {
    Runs runs;
    std::vector<int> index;
    size_t count = 0;
    Stage(Runs held, int height) : runs(std::move(held)), index(size_t(height), -1) {
        for (const Run& run : runs)
            for (int y = run.first; y <= run.last; ++y)
                index[size_t(y)] = int(count++);
    }
};

// One box pass down the columns of the compact rows: `to`'s rows (every row of `out`'s runs)
// from `from`'s. Bytes [b0, b1) of each compact row of rowBytes bytes.
TM_KERNEL_CLONES void ColumnRuns(const uint8_t* from, const Stage& in, uint8_t* to,
                                 const Stage& out, size_t rowBytes, int height, int radius,
                                 size_t b0, size_t b1) {
    const RoundedMean mean(radius);
    const int last = height - 1;
    auto rowOf = [&](const Stage& stage, const uint8_t* base, int y) {
        return base + size_t(stage.index[size_t(std::clamp(y, 0, last))]) * rowBytes;
    };
    int32_t sums[kStripBytes];
    for (size_t b = b0; b < b1; b += kStripBytes) {
        const size_t n = std::min(kStripBytes, b1 - b);
        int32_t* __restrict sum = sums;
        for (const Run& run : out.runs) {
            for (size_t i = 0; i < n; ++i)
                sum[i] = 0;
            for (int k = -radius; k <= radius; ++k) {
                const uint8_t* __restrict row = rowOf(in, from, run.first + k) + b;
                for (size_t i = 0; i < n; ++i)
                    sum[i] += row[i];
            }
            {
                uint8_t* __restrict d = to + size_t(out.index[size_t(run.first)]) * rowBytes + b;
                for (size_t i = 0; i < n; ++i)
                    d[i] = mean(sum[i]);
            }
            for (int y = run.first + 1; y <= run.last; ++y) {
                const uint8_t* __restrict a = rowOf(in, from, y + radius) + b;
                const uint8_t* __restrict o = rowOf(in, from, y - radius - 1) + b;
                uint8_t* __restrict d = to + size_t(out.index[size_t(y)]) * rowBytes + b;
                for (size_t i = 0; i < n; ++i) {
                    const int32_t v = sum[i] + a[i] - o[i];
                    sum[i] = v;
                    d[i] = mean(v);
                }
            }
        }
    }
}

} // namespace

bool UnsharpMaskPicked(const ConstImageBuffer& src, const int* columns, int columnCount,
                       const int* rows, int rowCount, int amount, int sigmaTenths, int threshold,
                       const ImageBuffer& dst) {
    if (!src.rgb || !dst.rgb || src.width <= 0 || src.height <= 0 || columnCount <= 0 ||
        rowCount <= 0 || dst.width != columnCount || dst.height != rowCount ||
        (src.alpha && !dst.alpha))
        return false;
    const int w = src.width, h = src.height;
    auto inside = [](const int* at, int count, int size) {
        return std::all_of(at, at + count, [size](int v) { return v >= 0 && v < size; });
    };
    if (!inside(columns, columnCount, w) || !inside(rows, rowCount, h))
        return false;

    const BoxRadii radii = GaussianBoxRadii(sigmaTenths);
    const int r0 = radii.radius[0], r1 = radii.radius[1], r2 = radii.radius[2];
    const std::vector<int> xs = SortedDistinct(columns, columnCount);
    const std::vector<int> ys = SortedDistinct(rows, rowCount);

    // Along a row: the last pass at the picked columns, each pass before it wherever the next
    // one reads.
    const Runs along2 = Joined(RunsOf(xs), r2);
    const Runs along1 = Joined(Grown(along2, r2, w), r1);
    const Runs along0 = Joined(Grown(along1, r1, w), r0);
    // Down a column likewise; the row passes run on every row the first column pass reads.
    const Stage down3(Joined(RunsOf(ys), r2), h);
    const Stage down2(Joined(Grown(down3.runs, r2, h), r1), h);
    const Stage down1(Joined(Grown(down2.runs, r1, h), r0), h);
    const Stage down0(Grown(down1.runs, r0, h), h);

    const size_t nx = xs.size(), rowBytes = nx * 3;
    // Two buffers taken in turn: the first holds the most rows of any stage, the second the most
    // of any stage after the first.
    Pixels even(AllocPixels(down0.count * rowBytes));
    Pixels odd(AllocPixels(down1.count * rowBytes));
    if (!even || !odd)
        return false;

    std::vector<int> rowsToDo;
    rowsToDo.reserve(down0.count);
    for (const Run& run : down0.runs)
        for (int y = run.first; y <= run.last; ++y)
            rowsToDo.push_back(y);
    const int maxRadius = std::max({r0, r1, r2});
    const size_t srcRowBytes = size_t(w) * 3;
    ParallelFor(rowsToDo.size(), kMinRowsPerPart, [&](size_t begin, size_t end) {
        // One byte more: the row pass reads four bytes for the last pixel.
        std::vector<uint8_t> padded((size_t(w) + 2 * size_t(maxRadius)) * 3 + 1);
        std::vector<uint8_t> a(srcRowBytes), b(srcRowBytes);
        for (size_t k = begin; k < end; ++k) {
            const int y = rowsToDo[k];
            // A pass of radius 0 leaves a row as it is: the next one reads its input.
            const uint8_t* row = src.rgb + size_t(y) * srcRowBytes;
            uint8_t* spare[2] = {a.data(), b.data()};
            const int radius[3] = {r0, r1, r2};
            const Runs* along[3] = {&along0, &along1, &along2};
            for (int pass = 0; pass < 3; ++pass) {
                if (radius[pass] == 0)
                    continue;
                uint8_t* to = spare[0] == row ? spare[1] : spare[0];
                RowRuns(row, size_t(w), *along[pass], radius[pass], to, padded.data());
                row = to;
            }
            uint8_t* __restrict out = even.get() + size_t(down0.index[size_t(y)]) * rowBytes;
            for (size_t i = 0; i < nx; ++i)
                std::memcpy(out + i * 3, row + size_t(xs[i]) * 3, 3);
        }
    });

    const size_t minBytes = std::min(rowBytes, size_t(256));
    auto columnPass = [&](const uint8_t* from, const Stage& in, uint8_t* to, const Stage& out,
                          int radius) {
        ParallelFor(rowBytes, minBytes, [&](size_t b0, size_t b1) {
            ColumnRuns(from, in, to, out, rowBytes, h, radius, b0, b1);
        });
    };
    // As along the rows, a pass of radius 0 is skipped and the next reads what it would read.
    uint8_t* held = even.get();
    const Stage* heldRows = &down0;
    const Stage* stages[3] = {&down1, &down2, &down3};
    const int radius[3] = {r0, r1, r2};
    for (int pass = 0; pass < 3; ++pass) {
        if (radius[pass] == 0)
            continue;
        uint8_t* to = held == even.get() ? odd.get() : even.get();
        columnPass(held, *heldRows, to, *stages[pass], radius[pass]);
        held = to;
        heldRows = stages[pass];
    }
    const uint8_t* blur = held;
    const Stage& blurRows = *heldRows;

    int16_t push[511];
    detail::BuildPushTable(amount, threshold, push);
    std::vector<size_t> blurColumn(static_cast<size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i)
        blurColumn[size_t(i)] =
            size_t(std::lower_bound(xs.begin(), xs.end(), columns[i]) - xs.begin()) * 3;
    ParallelFor(size_t(rowCount), kMinRowsPerPart, [&](size_t begin, size_t end) {
        for (size_t j = begin; j < end; ++j) {
            const int y = rows[j];
            const uint8_t* in = src.rgb + size_t(y) * srcRowBytes;
            const uint8_t* blurRow = blur + size_t(blurRows.index[size_t(y)]) * rowBytes;
            uint8_t* out = dst.rgb + j * size_t(columnCount) * 3;
            for (size_t i = 0; i < size_t(columnCount); ++i) {
                const uint8_t* p = in + size_t(columns[i]) * 3;
                const uint8_t* m = blurRow + blurColumn[i];
                for (int c = 0; c < 3; ++c) {
                    const int v = p[c] + push[p[c] - m[c] + 255];
                    out[i * 3 + size_t(c)] = uint8_t(std::clamp(v, 0, 255));
                }
            }
            if (src.alpha) {
                const uint8_t* alphaRow = src.alpha + size_t(y) * size_t(w);
                uint8_t* outAlpha = dst.alpha + j * size_t(columnCount);
                for (size_t i = 0; i < size_t(columnCount); ++i)
                    outAlpha[i] = alphaRow[columns[i]];
            }
        }
    });
    return true;
}

} // namespace kernels
