#pragma once
// Mirrors and quarter turns, equal to the toolkit's wxImage::Mirror and wxImage::Rotate90
// (RGB and alpha alike; a mask colour is a property of the image, not of its pixels, and is kept
// by the caller).
//
// Each reads `src` and writes `dst`, which must be distinct buffers of the right size. When `src`
// has an alpha plane it is moved the same way into `dst.alpha` (which must then be non-null);
// without one, `dst.alpha` is left alone. Returns false and writes nothing when the sizes do not
// fit; an image without pixels gives true and writes nothing.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// Pixel (x, y) moves to (width - 1 - x, y). dst has src's size.
bool MirrorHorizontal(const ConstImageBuffer& src, const ImageBuffer& dst);

// Pixel (x, y) moves to (x, height - 1 - y). dst has src's size.
bool MirrorVertical(const ConstImageBuffer& src, const ImageBuffer& dst);

// A quarter turn; dst is src.height wide and src.width high. Clockwise, pixel (x, y) moves to
// (height - 1 - y, x); counter-clockwise to (y, width - 1 - x).
bool Rotate90(const ConstImageBuffer& src, const ImageBuffer& dst, bool clockwise);

} // namespace kernels
