#pragma once
// Shrinking a picture for display by averaging the stored values each output pixel covers, so a
// zoomed-out view shows the picture's tones rather than a scatter of the pixels it happens to
// hit. Alpha is averaged like a colour; a mask colour counts as alpha 0 and everything else 255.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// Size of the halving of a side: an odd last pixel forms a pair of one.
inline int HalvedSide(int side) {
    return (side + 1) / 2;
}

// dst (HalvedSide of src's sides) gets the rounded mean of each 2 x 2 block of src, of fewer
// pixels at an odd right or bottom edge. dst.alpha must be non-null when src has alpha or the
// mask is enabled, and is then written. False when a size does not match.
bool HalvePicture(const ConstImageBuffer& src, const MaskColour& mask, const ImageBuffer& dst);

// Where the output of AreaReduce lies. The picture (pictureWidth x pictureHeight source pixels)
// is scaled by `scale` (0 < scale <= 1); output pixel (i, j) shows the source area
// [(x + i) / scale, (x + i + 1) / scale) x [(y + j) / scale, (y + j + 1) / scale), cut at the
// picture's edges, each source pixel weighted by how much of it lies in that area. The source
// buffer holds the picture's pixels from (originX, originY) on; positions outside it read its
// nearest edge pixel.
struct ReduceArea {
    double scale = 1;
    int x = 0;
    int y = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int originX = 0;
    int originY = 0;
};

// Writes dst's width x height pixels as `area` places them. dst.alpha must be non-null when src
// has alpha or the mask is enabled. False (nothing written) when a size or the scale is out of
// range.
bool AreaReduce(const ConstImageBuffer& src, const MaskColour& mask, const ReduceArea& area,
                const ImageBuffer& dst);

} // namespace kernels
