/*
 * Computes the largest centred crop of a given aspect ratio, using 64-bit products so that h *
 * ratioW cannot overflow int, and returns an all-zero area for any non-positive input.
 */
#include "kernels/pixels/RatioCrop.h"

#include <algorithm>

namespace kernels {

CropArea CentredRatioArea(int w, int h, int ratioW, int ratioH) {
    CropArea area;
    if (w <= 0 || h <= 0 || ratioW <= 0 || ratioH <= 0)
        return area;
    const int64_t width = std::min<int64_t>(w, int64_t(h) * ratioW / ratioH);
    const int64_t height = std::min<int64_t>(h, int64_t(w) * ratioH / ratioW);
    area.width = int(width);
    area.height = int(height);
    area.x = int((w - width) / 2);
    area.y = int((h - height) / 2);
    return area;
}

} // namespace kernels
