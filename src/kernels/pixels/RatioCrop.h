#pragma once
// The largest centred rectangle of a given aspect ratio inside a picture: what "crop to a
// ratio" keeps, and what a selection held at a ratio may grow to.
#include <cstdint>

namespace kernels {

struct CropArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// For a w x h picture and the ratio ratioW : ratioH (both positive): width =
// min(w, floor(h * ratioW / ratioH)), height = min(h, floor(w * ratioH / ratioW)), at
// floor((w - width) / 2), floor((h - height) / 2). Computed in 64-bit integers. A side may come
// out 0 for a picture too narrow for the ratio; a ratio that is not positive gives an empty area.
CropArea CentredRatioArea(int w, int h, int ratioW, int ratioH);

} // namespace kernels
