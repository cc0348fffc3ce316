#include "kernels/pixels/Geometry.h"

#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/Simd.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kernels {

namespace {

constexpr size_t kMinRowsPerThread = 256;

bool SameSize(const ConstImageBuffer& src, const ImageBuffer& dst) {
    return src.width == dst.width && src.height == dst.height && src.width >= 0 &&
           src.height >= 0 && (!src.alpha || dst.alpha || src.Pixels() == 0);
}

bool HasPixels(const ConstImageBuffer& src) {
    return src.width > 0 && src.height > 0 && src.rgb;
}

// Reverses rows [y0, y1) of a plane with C bytes per pixel.
template <int C>
TM_KERNEL_CLONES void ReverseRows(const uint8_t* src, uint8_t* dst, size_t width, size_t y0,
                                  size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* __restrict s = src + y * width * C;
        uint8_t* __restrict d = dst + y * width * C;
        for (size_t x = 0; x < width; ++x) {
            const size_t o = (width - 1 - x) * C;
            for (int c = 0; c < C; ++c)
                d[o + c] = s[x * C + c];
        }
    }
}

// Turns a plane with C bytes per pixel into destination rows [r0, r1) (each as long as the
// source is high), a square tile at a time: the tile's source lines and its destination lines both
// stay in the first-level cache, and each destination line is written front to back.
template <int C>
TM_KERNEL_CLONES void RotatePlane(const uint8_t* src, uint8_t* dst, size_t w, size_t h,
                                  bool clockwise, size_t r0, size_t r1) {
    constexpr size_t kTile = 64;
    const uint8_t* __restrict s = src;
    uint8_t* __restrict d = dst;
    // Source offset of destination pixel (i, 0) and the step to (i, j + 1): clockwise that is
    // source column i from the bottom row up, counter-clockwise column w - 1 - i from the top.
    const ptrdiff_t rowStep = ptrdiff_t(w * C);
    const ptrdiff_t step = clockwise ? -rowStep : rowStep;
    for (size_t ti = r0; ti < r1; ti += kTile) {
        const size_t iEnd = std::min(ti + kTile, r1);
        for (size_t tj = 0; tj < h; tj += kTile) {
            const size_t jEnd = std::min(tj + kTile, h);
            for (size_t i = ti; i < iEnd; ++i) {
                const size_t x = clockwise ? i : w - 1 - i;
                const size_t y = clockwise ? h - 1 - tj : tj;
                const uint8_t* p = s + (y * w + x) * C;
                uint8_t* out = d + (i * h + tj) * C;
                for (size_t j = tj; j < jEnd; ++j, p += step, out += C)
                    for (int c = 0; c < C; ++c)
                        out[c] = p[c];
            }
        }
    }
}

} // namespace

bool MirrorHorizontal(const ConstImageBuffer& src, const ImageBuffer& dst) {
    if (!SameSize(src, dst))
        return false;
    if (!HasPixels(src))
        return true;
    const size_t w = size_t(src.width);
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
            std::memcpy(dst.rgb + (h - 1 - y) * w * 3, src.rgb + y * w * 3, w * 3);
            if (src.alpha)
                std::memcpy(dst.alpha + (h - 1 - y) * w, src.alpha + y * w, w);
        }
    });
    return true;
}

bool Rotate90(const ConstImageBuffer& src, const ImageBuffer& dst, bool clockwise) {
    if (src.width != dst.height || src.height != dst.width || src.width < 0 || src.height < 0 ||
        (src.alpha && !dst.alpha && src.Pixels() != 0))
        return false;
    if (!HasPixels(src))
        return true;
    const size_t w = size_t(src.width), h = size_t(src.height);
    // Split by destination rows: each part writes whole lines of its own.
    ParallelFor(w, kMinRowsPerThread, [&](size_t r0, size_t r1) {
        RotatePlane<3>(src.rgb, dst.rgb, w, h, clockwise, r0, r1);
        if (src.alpha)
            RotatePlane<1>(src.alpha, dst.alpha, w, h, clockwise, r0, r1);
    });
    return true;
}

} // namespace kernels
