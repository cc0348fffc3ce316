#include "kernels/jpeg/LosslessTurn.h"

#include <cstdint>
#include <cstdlib>
#include <turbojpeg.h>

namespace kernels {

namespace {

// Each orientation as the matrix that moves a pixel's offset from the centre (x right, y down).
struct Matrix {
    int a, b, c, d; // x' = a x + b y, y' = c x + d y
};

constexpr Matrix kMatrices[9] = {
    {1, 0, 0, 1},   // (unused)
    {1, 0, 0, 1},   // 1 as stored
    {-1, 0, 0, 1},  // 2 mirrored left-right
    {-1, 0, 0, -1}, // 3 half turn
    {1, 0, 0, -1},  // 4 mirrored top-bottom
    {0, 1, 1, 0},   // 5 transposed
    {0, -1, 1, 0},  // 6 quarter turn clockwise
    {0, -1, -1, 0}, // 7 transversed
    {0, 1, -1, 0},  // 8 quarter turn counter-clockwise
};

bool Valid(int orientation) {
    return orientation >= 1 && orientation <= 8;
}

// TurboJPEG's operation for each orientation value.
constexpr int kOperations[9] = {TJXOP_NONE,   TJXOP_NONE,       TJXOP_HFLIP,
                                TJXOP_ROT180, TJXOP_VFLIP,      TJXOP_TRANSPOSE,
                                TJXOP_ROT90,  TJXOP_TRANSVERSE, TJXOP_ROT270};

// Whether the operation moves a partial block column (width) or row (height) to where it
// would be lost, as libjpeg's transupp decides it.
bool Perfect(int operation, int width, int height, int subsampling) {
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return false;
    const bool wholeWidth = width % tjMCUWidth[subsampling] == 0;
    const bool wholeHeight = height % tjMCUHeight[subsampling] == 0;
    switch (operation) {
    case TJXOP_NONE:
    case TJXOP_TRANSPOSE:
        return true;
    case TJXOP_HFLIP:
    case TJXOP_ROT270:
        return wholeWidth;
    case TJXOP_VFLIP:
    case TJXOP_ROT90:
        return wholeHeight;
    default: // TRANSVERSE, ROT180
        return wholeWidth && wholeHeight;
    }
}

struct Handle {
    tjhandle handle = tjInitTransform();
    ~Handle() {
        if (handle)
            tjDestroy(handle);
    }
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

} // namespace

int ComposeOrientations(int first, int then) {
    if (!Valid(first) || !Valid(then))
        return 0;
    const Matrix& p = kMatrices[first];
    const Matrix& q = kMatrices[then];
    const Matrix m{q.a * p.a + q.b * p.c, q.a * p.b + q.b * p.d, q.c * p.a + q.d * p.c,
                   q.c * p.b + q.d * p.d};
    for (int value = 1; value <= 8; ++value) {
        const Matrix& k = kMatrices[value];
        if (k.a == m.a && k.b == m.b && k.c == m.c && k.d == m.d)
            return value;
    }
    return 0;
}

TurnResult TurnJpegLosslessly(const unsigned char* data, std::size_t size, int orientation,
                              std::vector<unsigned char>& out) {
    out.clear();
    if (!data || size < 4 || size > 0x7fffffffu || !Valid(orientation))
        return TurnResult::Failed;
    Handle tj;
    if (!tj.handle)
        return TurnResult::Failed;
    int width = 0, height = 0, subsampling = -1, colourspace = -1;
    if (tjDecompressHeader3(tj.handle, data, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colourspace) != 0)
        return TurnResult::Failed;
    tjtransform transform{};
    transform.op = kOperations[orientation];
    transform.options = TJXOPT_PERFECT;
    if (!Perfect(transform.op, width, height, subsampling))
        return TurnResult::Imperfect;
    unsigned char* turned = nullptr;
    unsigned long turnedSize = 0;
    const int failed = tjTransform(tj.handle, data, static_cast<unsigned long>(size), 1, &turned,
                                   &turnedSize, &transform, 0);
    // A warning leaves a file as well, but one that may not hold the whole picture.
    if (failed != 0 || !turned || turnedSize == 0) {
        tjFree(turned);
        return TurnResult::Failed;
    }
    out.assign(turned, turned + turnedSize);
    tjFree(turned);
    return TurnResult::Done;
}

} // namespace kernels
