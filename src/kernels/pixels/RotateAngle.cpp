#include "kernels/pixels/RotateAngle.h"

#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kernels {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows per part: each row costs a few thousand cubic evaluations, so a handful per thread pays.
constexpr size_t kMinRowsPerThread = 8;

TM_ALWAYS_INLINE uint8_t ToByte(double v) {
    const double rounded = std::floor(v + 0.5);
    return uint8_t(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

struct Taps {
    int index[4];
    double weight[4];
};

// The four columns (or rows) around s and their weights; indices clamped to 0..size-1.
TM_ALWAYS_INLINE Taps TapsAt(double s, int size) {
    const double base = std::floor(s);
    const double t = s - base;
    const int first = int(base) - 1;
    Taps taps;
    // t is in [0, 1), so each distance falls in a known piece of the cubic (at t = 0 both
    // pieces give the outer taps exactly 0): no branch per weight.
    const double outer = t + 1, inner = 1 - t, far = 2 - t;
    taps.weight[0] = ((-0.5 * outer + 2.5) * outer - 4) * outer + 2;
    taps.weight[1] = (1.5 * t - 2.5) * t * t + 1;
    taps.weight[2] = (1.5 * inner - 2.5) * inner * inner + 1;
    taps.weight[3] = ((-0.5 * far + 2.5) * far - 4) * far + 2;
    for (int k = 0; k < 4; ++k)
        taps.index[k] = std::clamp(first + k, 0, size - 1);
    return taps;
}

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

TM_KERNEL_CLONES void PickedRows(const ConstImageBuffer& src, const RotationPlan& plan,
                                 const int* columns, int columnCount, const int* rows,
                                 size_t rowBegin, size_t rowEnd, Background background,
                                 const ImageBuffer& dst) {
    const double halfW = plan.width / 2.0, halfH = plan.height / 2.0;
    const double srcHalfW = src.width / 2.0, srcHalfH = src.height / 2.0;
    const double c = plan.cosine, s = plan.sine;
    const double right = src.width - 0.5, bottom = src.height - 0.5;
    const size_t rgbStride = size_t(src.width) * 3, alphaStride = size_t(src.width);
    for (size_t j = rowBegin; j < rowEnd; ++j) {
        const double dy = rows[j] + 0.5 - halfH;
        uint8_t* out = dst.rgb + j * size_t(columnCount) * 3;
        uint8_t* outAlpha = dst.alpha ? dst.alpha + j * size_t(columnCount) : nullptr;
        for (int i = 0; i < columnCount; ++i) {
            const double dx = columns[i] + 0.5 - halfW;
            const double sx = dx * c + dy * s + srcHalfW - 0.5;
            const double sy = dy * c - dx * s + srcHalfH - 0.5;
            uint8_t* o = out + size_t(i) * 3;
            if (!(sx >= -0.5 && sx <= right && sy >= -0.5 && sy <= bottom)) {
                o[0] = background.r;
                o[1] = background.g;
                o[2] = background.b;
                if (src.alpha)
                    outAlpha[i] = background.alpha;
                continue;
            }
            const Taps tx = TapsAt(sx, src.width);
            const Taps ty = TapsAt(sy, src.height);
            if (tx.index[0] + 3 == tx.index[3]) {
                // All four columns inside: the taps are neighbours, read row by row.
                double sum[3] = {0, 0, 0};
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* p =
                        src.rgb + size_t(ty.index[j]) * rgbStride + size_t(tx.index[0]) * 3;
                    double across[3] = {0, 0, 0};
                    for (int k = 0; k < 4; ++k)
                        for (int ch = 0; ch < 3; ++ch)
                            across[ch] += tx.weight[k] * p[3 * k + ch];
                    for (int ch = 0; ch < 3; ++ch)
                        sum[ch] += ty.weight[j] * across[ch];
                }
                for (int ch = 0; ch < 3; ++ch)
                    o[ch] = ToByte(sum[ch]);
            } else {
                for (int ch = 0; ch < 3; ++ch)
                    o[ch] = ToByte(Sample(src.rgb + ch, rgbStride, 3, tx, ty));
            }
            if (src.alpha)
                outAlpha[i] = ToByte(Sample(src.alpha, alphaStride, 1, tx, ty));
        }
    }
}

} // namespace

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
    const int quarter = (int(nearest) % 4 + 4) % 4;
    const double rest = angle - nearest * 90.0;
    const bool swapped = quarter % 2 != 0;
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
    plan.quarterTurns = -1;
    plan.cosine = std::cos(angle * kPi / 180.0);
    plan.sine = std::sin(angle * kPi / 180.0);
    const double w = width, h = height;
    if (expand) {
        const double c = std::fabs(plan.cosine), s = std::fabs(plan.sine);
        plan.width = int(std::ceil(w * c + h * s - 1e-9));
        plan.height = int(std::ceil(w * s + h * c - 1e-9));
    } else {
        const double a = swapped ? h : w, b = swapped ? w : h;
        const double c = std::fabs(std::cos(rest * kPi / 180.0));
        const double s = std::fabs(std::sin(rest * kPi / 180.0));
        const double scale = std::min(a / (a * c + b * s), b / (a * s + b * c));
        plan.width = int(std::floor(scale * a + 1e-9));
        plan.height = int(std::floor(scale * b + 1e-9));
    }
    plan.width = std::max(plan.width, 1);
    plan.height = std::max(plan.height, 1);
    return plan;
}

bool RotatePicked(const ConstImageBuffer& src, const RotationPlan& plan, const int* columns,
                  int columnCount, const int* rows, int rowCount, Background background,
                  const ImageBuffer& dst) {
    if (src.width != plan.sourceWidth || src.height != plan.sourceHeight ||
        dst.width != columnCount || dst.height != rowCount || (src.alpha && !dst.alpha))
        return false;
    if (src.Pixels() == 0 || dst.Pixels() == 0)
        return true;
    ParallelFor(size_t(rowCount), kMinRowsPerThread, [&](size_t begin, size_t end) {
        PickedRows(src, plan, columns, columnCount, rows, begin, end, background, dst);
    });
    return true;
}

bool Rotate(const ConstImageBuffer& src, const RotationPlan& plan, Background background,
            const ImageBuffer& dst) {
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
