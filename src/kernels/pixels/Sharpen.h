#pragma once
// Unsharp mask: each value pushed away from a blurred copy of the picture.
//
// The blurred copy approximates a Gaussian of standard deviation sigma with three box blurs
// (running sums, so the cost does not grow with sigma): three passes along the rows, then three
// along the columns, with the box radii GaussianBoxRadii gives. Each pass replaces a value by the
// mean of the 2r + 1 values around it along its row (column), positions beyond either end counting
// as the end value, rounded to the nearest byte: (sum + r) / (2r + 1) in integers.
//
// With d = in - blur for one channel of one pixel, the result is in when |d| < threshold, and
// otherwise clamp(in + q, 0, 255) with q = amount * d / 100 rounded to nearest, halves away from
// zero. Alpha is copied as it is.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// The radii of the three boxes whose successive blurs come closest to a Gaussian of sigma
// tenths / 10 (a tenth at least), smallest first.
struct BoxRadii {
    int radius[3];
    // How far the three passes reach along a row or a column.
    int Reach() const { return radius[0] + radius[1] + radius[2]; }
};
BoxRadii GaussianBoxRadii(int sigmaTenths);

// `src` and `dst` must be distinct buffers of the same size; `dst.alpha` must be non-null when
// `src` has alpha. amount in percent (0..500), threshold 0..255. False, writing nothing, when
// the sizes do not fit or memory runs out.
bool UnsharpMask(const ConstImageBuffer& src, const ImageBuffer& dst, int amount, int sigmaTenths,
                 int threshold);

} // namespace kernels
