/*
 * Turns a picture upright for an EXIF orientation value, reading each destination pixel through a
 * linear walk over the source. WalkFor turns the value into an origin and two steps, in source
 * pixels. OrientUpright checks sizes and pointers, then splits destination rows with ParallelFor.
 * Each part copies colour through OrientPlane and then, when present, alpha with the same walk.
 */
#include "kernels/pixels/Orientation.h"

#include "kernels/pixels/Parallel.h"

#include <algorithm>
#include <cstddef>

namespace kernels {

namespace {

// Where destination pixel (x, y) is read from: origin + x * stepX + y * stepY, in source pixels.
struct SourceWalk {
    std::ptrdiff_t origin, stepX, stepY;
};

// For value 6 on a 4-wide, 3-high source, destination (0,0) reads index (3-1)*4 = 8, the
// bottom-left pixel. Stepping right moves up a source row (-4), and stepping down moves right one
// (+1).
SourceWalk WalkFor(int orientation, std::ptrdiff_t w, std::ptrdiff_t h) {
    switch (orientation) {
    case 2:
        return {w - 1, -1, w};
    case 3:
        return {(h - 1) * w + w - 1, -1, -w};
    case 4:
        return {(h - 1) * w, 1, -w};
    case 5:
        return {0, w, 1};
    case 6:
        return {(h - 1) * w, -w, 1};
    case 7:
        return {(h - 1) * w + w - 1, -w, -1};
    case 8:
        return {w - 1, w, -1};
    default:
        return {0, 1, w};
    }
}

// Destination rows [y0, y1) of a plane with C bytes per pixel, in square tiles so that reads
// down a source column (the quarter turns and diagonals) stay in cache.
template <int C>
void OrientPlane(const uint8_t* src, uint8_t* dst, size_t dstWidth, const SourceWalk& walk,
                 size_t y0, size_t y1) {
    constexpr size_t kTile = 64;
    const uint8_t* __restrict s = src;
    uint8_t* __restrict d = dst;
    for (size_t ty = y0; ty < y1; ty += kTile) {
        const size_t yEnd = std::min(ty + kTile, y1);
        for (size_t tx = 0; tx < dstWidth; tx += kTile) {
            const size_t xEnd = std::min(tx + kTile, dstWidth);
            for (size_t y = ty; y < yEnd; ++y) {
                uint8_t* row = d + y * dstWidth * C;
                // Offsets are signed because steps can be negative; they count pixels, so each
                // read scales by C.
                std::ptrdiff_t at =
                    walk.origin + std::ptrdiff_t(y) * walk.stepY + std::ptrdiff_t(tx) * walk.stepX;
                for (size_t x = tx; x < xEnd; ++x, at += walk.stepX)
                    for (int c = 0; c < C; ++c)
                        row[x * C + c] = s[at * C + c];
            }
        }
    }
}

} // namespace

bool OrientUpright(const ConstImageBuffer& src, const ImageBuffer& dst, int orientation) {
    if (!IsValidOrientation(orientation) || src.width < 0 || src.height < 0)
        return false;
    const bool swap = OrientationSwapsSides(orientation);
    if (dst.width != (swap ? src.height : src.width) ||
        dst.height != (swap ? src.width : src.height))
        return false;
    // An empty picture succeeds before the pointer checks, so null buffers pass here.
    if (src.Pixels() == 0)
        return true;
    if (!src.rgb || !dst.rgb || (src.alpha && !dst.alpha))
        return false;
    const SourceWalk walk = WalkFor(orientation, src.width, src.height);
    const size_t width = size_t(dst.width);
    // Parts split at 256 destination rows or more.
    ParallelFor(size_t(dst.height), 256, [&](size_t y0, size_t y1) {
        OrientPlane<3>(src.rgb, dst.rgb, width, walk, y0, y1);
        if (src.alpha)
            OrientPlane<1>(src.alpha, dst.alpha, width, walk, y0, y1);
    });
    return true;
}

} // namespace kernels
