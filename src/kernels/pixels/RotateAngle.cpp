/*
 * Rotates a packed RGB picture, with an optional alpha plane, by any angle about its centre.
 * PlanRotation fixes the size of the result and the cosine and sine of the rotation, using exact
 * values for multiples of 90 degrees. Rotate passes odd quarter turns to Rotate90 and samples
 * every other result through RotatePicked, which can also fill just a chosen set of result columns
 * and rows. Each result pixel is mapped back into the source and weighed from a 4 x 4
 * neighbourhood with a cubic kernel, or takes the background when it lands outside. ParallelFor
 * splits the work by result rows; on x86-64 with AVX2 and no alpha, four pixels are worked at once
 * with the scalar path's arithmetic.
 */
#include "kernels/pixels/RotateAngle.h"

#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Defined only for GCC-compatible compilers on x86-64. The AVX2 code below is built with a
// per-function target attribute and is picked at run time, so the file still builds and runs on
// processors without AVX2.
#define TM_ROTATE_AVX2 1
#endif

namespace kernels {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows per part: each row costs a few thousand cubic evaluations, so a handful per thread pays.
constexpr size_t kMinRowsPerThread = 8;

// Rounds half up (2.5 gives 3, -0.5 gives 0) and clamps to 0..255. The cubic's negative lobes can
// push a sum slightly outside the byte range, e.g. to -3.2 or 258.7.
TM_ALWAYS_INLINE uint8_t ToByte(double v) {
    const double rounded = std::floor(v + 0.5);
    return uint8_t(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

// Four source indices, already clamped to the picture, and the weight for each; the four weights
// add up to 1 up to rounding.
struct Taps {
    int index[4];
    double weight[4];
};

// The four columns (or rows) around s and their weights; indices clamped to 0..size-1.
TM_ALWAYS_INLINE Taps TapsAt(double s, int size) {
    // floor rather than truncation: a point between -0.5 and 0, which the bounds test admits, gets
    // base -1, so first is -2 and the indices clamp to 0, 0, 0, 1.
    const double base = std::floor(s);
    const double t = s - base;
    const int first = int(base) - 1;
    Taps taps;
    // t is in [0, 1), so each distance falls in a known piece of the cubic (at t = 0 both
    // pieces give the outer taps exactly 0): no branch per weight.
    const double outer = t + 1, inner = 1 - t, far = 2 - t;
    // Cubic convolution kernel with a = -0.5: distances in [1, 2) use the outer piece and
    // distances below 1 the inner. For t = 0.5 the weights are -0.0625, 0.5625, 0.5625, -0.0625.
    // For t = 0 they are exactly 0, 1, 0, 0, so a point on a pixel centre copies that pixel.
    taps.weight[0] = ((-0.5 * outer + 2.5) * outer - 4) * outer + 2;
    taps.weight[1] = (1.5 * t - 2.5) * t * t + 1;
    taps.weight[2] = (1.5 * inner - 2.5) * inner * inner + 1;
    taps.weight[3] = ((-0.5 * far + 2.5) * far - 4) * far + 2;
    // Clamping repeats the edge pixel for taps past a side; near the left edge with first = -1 the
    // indices become 0, 0, 1, 2.
    for (int k = 0; k < 4; ++k)
        taps.index[k] = std::clamp(first + k, 0, size - 1);
    return taps;
}

// One channel at a time: `step` is the byte distance between neighbouring pixels (3 for a colour
// in the RGB data, 1 for the alpha plane) and `stride` is the number of bytes per row. Columns are
// summed within each row before the row weight is applied, and the other paths keep this order.
TM_ALWAYS_INLINE double Sample(const uint8_t* plane, size_t stride, int step, const Taps& tx,
                               const Taps& ty) {
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        const uint8_t* row = plane + size_t(ty.index[j]) * stride;
        double across = 0;
        for (int i = 0; i < 4; ++i)
            across += tx.weight[i] * row[size_t(tx.index[i]) * size_t(step)];
        sum += ty.weight[j] * across;
    }
    return sum;
}

// What every pixel of a plan's result shares.
struct Frame {
    // halfW and halfH centre the result, srcHalfW and srcHalfH the source. right and bottom are
    // the far edges of the source's last pixel in pixel-centre coordinates; -0.5 is the near edge.
    double halfW, halfH, srcHalfW, srcHalfH, c, s, right, bottom;
    size_t rgbStride, alphaStride;
    Frame(const ConstImageBuffer& src, const RotationPlan& plan)
        : halfW(plan.width / 2.0), halfH(plan.height / 2.0), srcHalfW(src.width / 2.0),
          srcHalfH(src.height / 2.0), c(plan.cosine), s(plan.sine), right(src.width - 0.5),
          bottom(src.height - 0.5), rgbStride(size_t(src.width) * 3),
          alphaStride(size_t(src.width)) {}
};

// Result pixel `column` of the row at dy into o (and *outAlpha when the source has alpha).
TM_ALWAYS_INLINE void PickedPixel(const ConstImageBuffer& src, const Frame& f, double dy,
                                  int column, Background background, uint8_t* o,
                                  uint8_t* outAlpha) {
    const double dx = column + 0.5 - f.halfW;
    // Pixel centres relative to each picture's centre, rotated back into the source. With c = 1, s
    // = 0 and equal sizes, sx comes out exactly as `column`, since every term is a whole or half
    // number.
    const double sx = dx * f.c + dy * f.s + f.srcHalfW - 0.5;
    const double sy = dy * f.c - dx * f.s + f.srcHalfH - 0.5;
    // Written negated so that a NaN coordinate also gives background. The source's footprint runs
    // from -0.5 to size - 0.5, so the outer halves of edge pixels are still sampled, with their
    // missing neighbours clamped.
    if (!(sx >= -0.5 && sx <= f.right && sy >= -0.5 && sy <= f.bottom)) {
        o[0] = background.r;
        o[1] = background.g;
        o[2] = background.b;
        // outAlpha is null when there is no plane, so background alpha is written only when the
        // source has alpha.
        if (src.alpha)
            *outAlpha = background.alpha;
        return;
    }
    const Taps tx = TapsAt(sx, src.width);
    const Taps ty = TapsAt(sy, src.height);
    // A clamped tap repeats an index, so the four are consecutive only when no column was clamped:
    // first = -1 gives 0, 0, 1, 2, and 0 + 3 is not 2. Rows may still be clamped here, since each
    // row is found through ty.index.
    if (tx.index[0] + 3 == tx.index[3]) {
        // All four columns inside: the taps are neighbours, read row by row.
        double sum[3] = {0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            const uint8_t* p =
                src.rgb + size_t(ty.index[j]) * f.rgbStride + size_t(tx.index[0]) * 3;
            double across[3] = {0, 0, 0};
            // Per channel this uses the same multiplies and adds, in the same order, as Sample, so
            // both branches give identical sums.
            for (int k = 0; k < 4; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    across[ch] += tx.weight[k] * p[3 * k + ch];
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += ty.weight[j] * across[ch];
        }
        for (int ch = 0; ch < 3; ++ch)
            o[ch] = ToByte(sum[ch]);
    } else {
        // Repeated column indices break the contiguous run, so each channel goes through Sample
        // with a byte step of 3.
        for (int ch = 0; ch < 3; ++ch)
            o[ch] = ToByte(Sample(src.rgb + ch, f.rgbStride, 3, tx, ty));
    }
    // Alpha is interpolated separately with the same taps; it does not weight the colours.
    if (src.alpha)
        *outAlpha = ToByte(Sample(src.alpha, f.alphaStride, 1, tx, ty));
}

TM_KERNEL_CLONES void PickedRows(const ConstImageBuffer& src, const RotationPlan& plan,
                                 const int* columns, int columnCount, const int* rows,
                                 size_t rowBegin, size_t rowEnd, Background background,
                                 const ImageBuffer& dst) {
    // Each part of the ParallelFor split builds its own Frame and writes only output rows
    // rowBegin..rowEnd-1.
    const Frame f(src, plan);
    for (size_t j = rowBegin; j < rowEnd; ++j) {
        // rows[j] and columns[i] are positions in the plan's full result, but the output is
        // packed: picked row j goes to output row j, which is columnCount pixels wide.
        const double dy = rows[j] + 0.5 - f.halfH;
        uint8_t* out = dst.rgb + j * size_t(columnCount) * 3;
        uint8_t* outAlpha = dst.alpha ? dst.alpha + j * size_t(columnCount) : nullptr;
        for (int i = 0; i < columnCount; ++i)
            PickedPixel(src, f, dy, columns[i], background, out + size_t(i) * 3,
                        outAlpha ? outAlpha + i : nullptr);
    }
}

#if defined(TM_ROTATE_AVX2)
#define TM_AVX2 __attribute__((target("avx2")))

// Same Horner steps as the scalar outer and inner weights in TapsAt, operation for operation.
TM_AVX2 inline __m256d OuterCubic(__m256d x) {
    __m256d v = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(-0.5), x), _mm256_set1_pd(2.5));
    v = _mm256_sub_pd(_mm256_mul_pd(v, x), _mm256_set1_pd(4));
    return _mm256_add_pd(_mm256_mul_pd(v, x), _mm256_set1_pd(2));
}

TM_AVX2 inline __m256d InnerCubic(__m256d x) {
    const __m256d v = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(1.5), x), _mm256_set1_pd(2.5));
    return _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(v, x), x), _mm256_set1_pd(1));
}

// The taps of four points at once, as TapsAt gives each.
struct Taps4 {
    __m256d weight[4];
    __m128i index[4];
};

// cvttpd truncates, but floorOf is already whole, so first equals TapsAt's int(base) - 1. The max
// and min then clamp to 0..last as std::clamp does, with `last` holding size - 1 in every lane.
TM_AVX2 inline Taps4 TapsAt4(__m256d at, __m128i last) {
    Taps4 t;
    const __m256d one = _mm256_set1_pd(1);
    const __m256d floorOf = _mm256_floor_pd(at);
    const __m256d frac = _mm256_sub_pd(at, floorOf);
    const __m128i first = _mm_sub_epi32(_mm256_cvttpd_epi32(floorOf), _mm_set1_epi32(1));
    t.weight[0] = OuterCubic(_mm256_add_pd(frac, one));
    t.weight[1] = InnerCubic(frac);
    t.weight[2] = InnerCubic(_mm256_sub_pd(one, frac));
    t.weight[3] = OuterCubic(_mm256_sub_pd(_mm256_set1_pd(2), frac));
    for (int k = 0; k < 4; ++k)
        t.index[k] = _mm_min_epi32(
            _mm_max_epi32(_mm_add_epi32(first, _mm_set1_epi32(k)), _mm_setzero_si128()), last);
    return t;
}

// Four result pixels side by side, one per lane of four doubles: the same operations in the same
// order as PickedPixel, lane by lane, so the bytes are the same. Each tap's red, green and blue
// come with one 32-bit gather; the one tap whose fourth byte would lie past the picture (its last
// pixel) goes through PickedPixel. Only for pictures without alpha.
TM_AVX2 void PickedRowsAvx2(const ConstImageBuffer& src, const RotationPlan& plan,
                            const int* columns, int columnCount, const int* rows, size_t rowBegin,
                            size_t rowEnd, Background background, const ImageBuffer& dst) {
    const Frame f(src, plan);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d c = _mm256_set1_pd(f.c), s = _mm256_set1_pd(f.s);
    const __m256d halfW = _mm256_set1_pd(f.halfW), srcHalfW = _mm256_set1_pd(f.srcHalfW),
                  srcHalfH = _mm256_set1_pd(f.srcHalfH);
    const __m256d lowest = _mm256_set1_pd(-0.5), right = _mm256_set1_pd(f.right),
                  bottom = _mm256_set1_pd(f.bottom);
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255);
    const __m128i lastColumn = _mm_set1_epi32(src.width - 1),
                  lastRow = _mm_set1_epi32(src.height - 1);
    // Keeps the low byte of each gathered 32-bit word after the shift.
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    // Row starts are formed in 64-bit lanes, so row index times bytes per row may exceed the int
    // range.
    const __m256i stride = _mm256_set1_epi64x(static_cast<long long>(f.rgbStride));
    // The gather below uses scale 1, so offsets are in bytes; the int view only sets the gather's
    // element type.
    const auto* base = reinterpret_cast<const int*>(src.rgb);
    // Rounded levels per channel and lane, stored so each lane can be written out as bytes.
    alignas(16) int bytes[3][4];
    for (size_t j = rowBegin; j < rowEnd; ++j) {
        const double dyScalar = rows[j] + 0.5 - f.halfH;
        const __m256d dy = _mm256_set1_pd(dyScalar);
        uint8_t* out = dst.rgb + j * size_t(columnCount) * 3;
        int i = 0;
        for (; i + 4 <= columnCount; i += 4) {
            // Same formulas and association as PickedPixel, evaluated for result columns i to i +
            // 3.
            const __m256d column =
                _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i)));
            const __m256d dx = _mm256_sub_pd(_mm256_add_pd(column, half), halfW);
            const __m256d sx = _mm256_sub_pd(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, c), _mm256_mul_pd(dy, s)), srcHalfW),
                half);
            const __m256d sy = _mm256_sub_pd(
                _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(dy, c), _mm256_mul_pd(dx, s)), srcHalfH),
                half);
            // The ordered, quiet compares are false for NaN, which matches the scalar negated
            // test.
            const __m256d in = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(sx, lowest, _CMP_GE_OQ),
                                                           _mm256_cmp_pd(sx, right, _CMP_LE_OQ)),
                                             _mm256_and_pd(_mm256_cmp_pd(sy, lowest, _CMP_GE_OQ),
                                                           _mm256_cmp_pd(sy, bottom, _CMP_LE_OQ)));
            const int inMask = _mm256_movemask_pd(in);
            // All four lanes are outside, so no taps are needed. This path has no alpha, so there
            // is no alpha byte to write.
            if (inMask == 0) {
                for (int k = 0; k < 4; ++k) {
                    uint8_t* o = out + size_t(i + k) * 3;
                    o[0] = background.r;
                    o[1] = background.g;
                    o[2] = background.b;
                }
                continue;
            }
            // Far outside, a lane's point would overflow the index conversion: any point inside
            // will do there, as that lane's pixel is the background.
            const __m256d safeX = _mm256_blendv_pd(zero, sx, in);
            const __m256d safeY = _mm256_blendv_pd(zero, sy, in);
            const Taps4 tx = TapsAt4(safeX, lastColumn);
            const Taps4 ty = TapsAt4(safeY, lastRow);
            // The picture's last pixel is read with three bytes, by PickedPixel.
            const __m128i atLastPixel = _mm_and_si128(_mm_cmpeq_epi32(tx.index[3], lastColumn),
                                                      _mm_cmpeq_epi32(ty.index[3], lastRow));
            // Any lane reaching the last pixel sends the whole group of four through PickedPixel.
            // A tap reaches that pixel only when both the largest column index and the largest row
            // index are the last ones.
            if (_mm_movemask_epi8(atLastPixel) != 0) {
                for (int k = 0; k < 4; ++k)
                    PickedPixel(src, f, dyScalar, columns[i + k], background,
                                out + size_t(i + k) * 3, nullptr);
                continue;
            }
            __m256d sum[3] = {zero, zero, zero};
            for (int row = 0; row < 4; ++row) {
                // Byte offset of each lane's tap row. _mm256_mul_epu32 multiplies the low 32 bits
                // of each 64-bit lane, and clamped row indices are never negative.
                const __m256i rowStart =
                    _mm256_mul_epu32(_mm256_cvtepi32_epi64(ty.index[row]), stride);
                __m256d across[3] = {zero, zero, zero};
                for (int k = 0; k < 4; ++k) {
                    const __m256i at = _mm256_add_epi64(
                        rowStart,
                        _mm256_cvtepi32_epi64(_mm_mullo_epi32(tx.index[k], _mm_set1_epi32(3))));
                    // One 4-byte read per lane at the tap's first byte. On little-endian x86,
                    // bytes 0, 1 and 2 are red, green and blue; byte 3 belongs to the next pixel
                    // and is never used.
                    const __m128i word = _mm256_i64gather_epi32(base, at, 1);
                    for (int ch = 0; ch < 3; ++ch) {
                        const __m256d value = _mm256_cvtepi32_pd(
                            _mm_and_si128(_mm_srli_epi32(word, 8 * ch), byteMask));
                        across[ch] = _mm256_add_pd(across[ch], _mm256_mul_pd(tx.weight[k], value));
                    }
                }
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] = _mm256_add_pd(sum[ch], _mm256_mul_pd(ty.weight[row], across[ch]));
            }
            for (int ch = 0; ch < 3; ++ch) {
                // floor(x + 0.5), clamp, truncate: the steps of ToByte. Clamping first keeps the
                // conversion within range.
                const __m256d rounded = _mm256_floor_pd(_mm256_add_pd(sum[ch], half));
                const __m256d clamped = _mm256_min_pd(_mm256_max_pd(rounded, zero), top);
                _mm_store_si128(reinterpret_cast<__m128i*>(bytes[ch]),
                                _mm256_cvttpd_epi32(clamped));
            }
            for (int k = 0; k < 4; ++k) {
                uint8_t* o = out + size_t(i + k) * 3;
                // Lanes outside were computed at point 0 and get the background here instead.
                if (inMask & (1 << k)) {
                    o[0] = uint8_t(bytes[0][k]);
                    o[1] = uint8_t(bytes[1][k]);
                    o[2] = uint8_t(bytes[2][k]);
                } else {
                    o[0] = background.r;
                    o[1] = background.g;
                    o[2] = background.b;
                }
            }
        }
        // The zero to three columns left over after the groups of four go through the scalar path.
        for (; i < columnCount; ++i)
            PickedPixel(src, f, dyScalar, columns[i], background, out + size_t(i) * 3, nullptr);
    }
}
#endif

} // namespace

// The result lies in (-180, 180], and fmod keeps the sign of degrees. Examples: 540 gives 180,
// -180 gives 180, 270 gives -90, -450 gives -90.
double NormalisedAngle(double degrees) {
    double angle = std::fmod(degrees, 360.0);
    if (angle <= -180)
        angle += 360;
    else if (angle > 180)
        angle -= 360;
    return angle;
}

RotationPlan PlanRotation(int width, int height, double degrees, bool expand) {
    RotationPlan plan;
    plan.sourceWidth = width;
    plan.sourceHeight = height;
    const double angle = NormalisedAngle(degrees);
    const double nearest = std::round(angle / 90.0); // halves away from zero
    // The nearest quarter reduced to 0..3; the + 4 offsets C++'s negative remainder, so -90
    // degrees gives nearest -1 and quarter 3. rest lies in -45..45, and 45 degrees becomes quarter
    // 1 with rest -45.
    const int quarter = (int(nearest) % 4 + 4) % 4;
    const double rest = angle - nearest * 90.0;
    const bool swapped = quarter % 2 != 0;
    // An exact multiple of 90 takes cosine and sine from the tables, because std::cos and std::sin
    // at such angles only come close to 0 and 1. Odd quarters swap width and height.
    if (rest == 0) {
        static constexpr double kCos[4] = {1, 0, -1, 0};
        static constexpr double kSin[4] = {0, 1, 0, -1};
        plan.cosine = kCos[quarter];
        plan.sine = kSin[quarter];
        plan.quarterTurns = quarter;
        plan.width = swapped ? height : width;
        plan.height = swapped ? width : height;
        return plan;
    }
    // -1 marks a plan that must be sampled; Rotate treats only 1 and 3 specially.
    plan.quarterTurns = -1;
    plan.cosine = std::cos(angle * kPi / 180.0);
    plan.sine = std::sin(angle * kPi / 180.0);
    const double w = width, h = height;
    if (expand) {
        // The bounding box of the whole rotated picture. Example: 100 x 50 at 30 degrees gives
        // ceil(111.6) = 112 by ceil(93.3) = 94. The 1e-9 stops a side that is whole up to
        // rounding, such as 100.0000000001, from growing by one.
        const double c = std::fabs(plan.cosine), s = std::fabs(plan.sine);
        plan.width = int(std::ceil(w * c + h * s - 1e-9));
        plan.height = int(std::ceil(w * s + h * c - 1e-9));
    } else {
        // The largest rectangle with the turned picture's proportions a : b whose bounding box at
        // the angle rest is no larger than a x b. Example: 100 x 100 at 45 degrees has rest -45,
        // scale 100 / 141.42 = 0.7071, and gives 70 x 70.
        const double a = swapped ? h : w, b = swapped ? w : h;
        const double c = std::fabs(std::cos(rest * kPi / 180.0));
        const double s = std::fabs(std::sin(rest * kPi / 180.0));
        const double scale = std::min(a / (a * c + b * s), b / (a * s + b * c));
        plan.width = int(std::floor(scale * a + 1e-9));
        plan.height = int(std::floor(scale * b + 1e-9));
    }
    // Very thin pictures can floor to 0 here, so each side is raised to at least 1.
    plan.width = std::max(plan.width, 1);
    plan.height = std::max(plan.height, 1);
    return plan;
}

bool RotatePicked(const ConstImageBuffer& src, const RotationPlan& plan, const int* columns,
                  int columnCount, const int* rows, int rowCount, Background background,
                  const ImageBuffer& dst) {
    // The plan must have been made for this source size, the output must be exactly the picked
    // size, and a source with alpha needs an output plane; otherwise nothing is written.
    if (src.width != plan.sourceWidth || src.height != plan.sourceHeight ||
        dst.width != columnCount || dst.height != rowCount || (src.alpha && !dst.alpha))
        return false;
    // With nothing to read or nothing to write, this succeeds without touching dst.
    if (src.Pixels() == 0 || dst.Pixels() == 0)
        return true;
#if defined(TM_ROTATE_AVX2)
    // Checked once per process; since C++11, initialising a local static is thread-safe.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // The AVX2 kernel handles only sources without alpha and with at least two pixels; all others
    // take the scalar rows.
    if (avx2 && !src.alpha && src.Pixels() >= 2) {
        ParallelFor(size_t(rowCount), kMinRowsPerThread, [&](size_t begin, size_t end) {
            PickedRowsAvx2(src, plan, columns, columnCount, rows, begin, end, background, dst);
        });
        return true;
    }
#endif
    ParallelFor(size_t(rowCount), kMinRowsPerThread, [&](size_t begin, size_t end) {
        PickedRows(src, plan, columns, columnCount, rows, begin, end, background, dst);
    });
    return true;
}

bool Rotate(const ConstImageBuffer& src, const RotationPlan& plan, Background background,
            const ImageBuffer& dst) {
    // The destination must be exactly the plan's full size.
    if (dst.width != plan.width || dst.height != plan.height)
        return false;
    // A quarter turn moves pixels without weighing any: the plain turns give the same bytes.
    switch (plan.quarterTurns) {
    case 1:
        return Rotate90(src, dst, true);
    case 3:
        return Rotate90(src, dst, false);
    default:
        break;
    }
    // Picking every column and row fills the whole result. Quarters 0 and 2 arrive here too: their
    // points fall exactly on source pixel centres, where the weights are 0, 1, 0, 0, so the pixels
    // come out unchanged (turned half way for 2).
    std::vector<int> columns(size_t(std::max(plan.width, 0)));
    std::vector<int> rows(size_t(std::max(plan.height, 0)));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int(i);
    for (size_t j = 0; j < rows.size(); ++j)
        rows[j] = int(j);
    return RotatePicked(src, plan, columns.data(), plan.width, rows.data(), plan.height, background,
                        dst);
}

} // namespace kernels
