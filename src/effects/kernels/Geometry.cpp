/*
 * Mirrors an image left to right or top to bottom, or turns it a quarter turn, copying an RGB
 * plane of 3 bytes per pixel and, where the source has one, an alpha plane of 1 byte per pixel
 * from a source into a separate destination. Each public function first checks the destination's
 * size, returns true without work for an empty picture, then hands ranges of source rows to
 * ParallelFor. Every part writes only its own destination bytes, so the parts never share output.
 */
#include "effects/kernels/Geometry.h"

#include "effects/kernels/Parallel.h"
#include "effects/kernels/Simd.h"

#include <algorithm>
#include <cstring>

namespace kernels {

namespace {

// ParallelFor gives each part at least this many rows: a 300-row image gets 300 / 256 = 1 part and
// runs on the calling thread, while a 1024-row image gets at most 4.
constexpr size_t kMinRowsPerThread = 256;

// A source alpha plane needs a destination alpha plane unless there are no pixels. A destination
// alpha plane without a source alpha plane is accepted and left untouched.
bool SameSize(const ConstImageBuffer& src, const ImageBuffer& dst) {
    return src.width == dst.width && src.height == dst.height && src.width >= 0 &&
           src.height >= 0 && (!src.alpha || dst.alpha || src.Pixels() == 0);
}

// Zero width, zero height or a missing RGB plane means there is nothing to copy, and callers then
// report success.
bool HasPixels(const ConstImageBuffer& src) {
    return src.width > 0 && src.height > 0 && src.rgb;
}

// Reverses rows [y0, y1) of a plane with C bytes per pixel.
template <int C>
TM_KERNEL_CLONES void ReverseRows(const uint8_t* src, uint8_t* dst, size_t width, size_t y0,
                                  size_t y1) {
    // Each row is handled on its own, so any split of [y0, y1) across threads gives the same
    // bytes.
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* __restrict s = src + y * width * C;
        uint8_t* __restrict d = dst + y * width * C;
        for (size_t x = 0; x < width; ++x) {
            // Pixel x lands at column width - 1 - x: in a row 4 pixels wide, pixel 0 goes to
            // column 3 and pixel 3 goes to column 0.
            const size_t o = (width - 1 - x) * C;
            for (int c = 0; c < C; ++c)
                d[o + c] = s[x * C + c];
        }
    }
}

// Turns a plane with C bytes per pixel, source rows [y0, y1), a tile at a time so that both
// the reads and the scattered writes stay in cache.
template <int C>
void RotatePlane(const uint8_t* src, uint8_t* dst, size_t w, size_t h, bool clockwise, size_t y0,
                 size_t y1) {
    constexpr size_t kTile = 64;
    const uint8_t* __restrict s = src;
    uint8_t* __restrict d = dst;
    for (size_t ty = y0; ty < y1; ty += kTile) {
        const size_t yEnd = std::min(ty + kTile, y1);
        for (size_t tx = 0; tx < w; tx += kTile) {
            const size_t xEnd = std::min(tx + kTile, w);
            for (size_t x = tx; x < xEnd; ++x) {
                // Destination row for source column x, and the step between source rows.
                uint8_t* drow = clockwise ? d + x * h * C : d + (w - 1 - x) * h * C;
                for (size_t y = ty; y < yEnd; ++y) {
                    // Clockwise, source row y becomes destination column h - 1 - y, so with h = 3
                    // row 0 ends up at the right edge. Counterclockwise, row y becomes column y
                    // and column x becomes row w - 1 - x.
                    const size_t dx = clockwise ? h - 1 - y : y;
                    for (int c = 0; c < C; ++c)
                        drow[dx * C + c] = s[(y * w + x) * C + c];
                }
            }
        }
    }
}

} // namespace

bool MirrorHorizontal(const ConstImageBuffer& src, const ImageBuffer& dst) {
    // On a size mismatch the destination is not touched.
    if (!SameSize(src, dst))
        return false;
    if (!HasPixels(src))
        return true;
    const size_t w = size_t(src.width);
    // Source and destination must be separate buffers, because ReverseRows reads through restrict
    // pointers while writing the same row index.
    ParallelFor(size_t(src.height), kMinRowsPerThread, [&](size_t y0, size_t y1) {
        ReverseRows<3>(src.rgb, dst.rgb, w, y0, y1);
        if (src.alpha)
            ReverseRows<1>(src.alpha, dst.alpha, w, y0, y1);
    });
    return true;
}

bool MirrorVertical(const ConstImageBuffer& src, const ImageBuffer& dst) {
    if (!SameSize(src, dst))
        return false;
    if (!HasPixels(src))
        return true;
    const size_t w = size_t(src.width), h = size_t(src.height);
    ParallelFor(h, kMinRowsPerThread, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y) {
            // Row y goes to row h - 1 - y: with h = 5, row 0 goes to row 4 and row 2 stays in
            // place. memcpy needs the two buffers not to overlap.
            std::memcpy(dst.rgb + (h - 1 - y) * w * 3, src.rgb + y * w * 3, w * 3);
            if (src.alpha)
                std::memcpy(dst.alpha + (h - 1 - y) * w, src.alpha + y * w, w);
        }
    });
    return true;
}

bool Rotate90(const ConstImageBuffer& src, const ImageBuffer& dst, bool clockwise) {
    // The destination has the source's sides swapped, so a 4 x 2 source needs a 2 x 4 destination.
    if (src.width != dst.height || src.height != dst.width || src.width < 0 || src.height < 0 ||
        (src.alpha && !dst.alpha && src.Pixels() != 0))
        return false;
    if (!HasPixels(src))
        return true;
    const size_t w = size_t(src.width), h = size_t(src.height);
    // Split by source rows: each part writes its own columns of every destination row.
    ParallelFor(h, kMinRowsPerThread, [&](size_t y0, size_t y1) {
        RotatePlane<3>(src.rgb, dst.rgb, w, h, clockwise, y0, y1);
        if (src.alpha)
            RotatePlane<1>(src.alpha, dst.alpha, w, h, clockwise, y0, y1);
    });
    return true;
}

} // namespace kernels
