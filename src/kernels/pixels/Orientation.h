#pragma once
// Turning a picture stored the way a camera's sensor saw it into the way it is to be looked at,
// following the eight values of the EXIF "Orientation" tag:
//   1 as stored            2 mirrored left-right   3 turned half round     4 mirrored top-bottom
//   5 transposed           6 quarter turn clockwise 7 transversed          8 quarter turn counter-
//   (mirrored along the                              (mirrored along the     clockwise
//    main diagonal)                                   other diagonal)
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// Whether `orientation` is one of the eight values.
inline bool IsValidOrientation(int orientation) {
    return orientation >= 1 && orientation <= 8;
}

// Values 5 to 8 swap width and height.
inline bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Writes the upright form of `src` into `dst` (alpha too when src has it; dst.alpha must then be
// non-null). dst has src's size, or its sides swapped for values 5 to 8. Returns false and
// writes nothing for an unknown value or sizes that do not fit; value 1 copies.
bool OrientUpright(const ConstImageBuffer& src, const ImageBuffer& dst, int orientation);

} // namespace kernels
