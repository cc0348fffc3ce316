#pragma once
// Box blurs along rows, along columns and both, equal bit for bit to the toolkit's
// wxImage::BlurHorizontal, BlurVertical and Blur wherever those stay inside the image.
//
// Every output value is the integer mean (sum / (2 * radius + 1), truncated) of the 2 * radius + 1
// values around it along the row (column), where positions beyond either end count as the end
// value. This rule holds at every size, so unlike the toolkit (which reads past the row or the
// image when it is no longer than the radius) these never read outside the image. Channels and
// alpha are averaged alike and independently; a mask colour gets no special treatment.
//
// `src` and `dst` must be distinct buffers of the same size. When `src` has an alpha plane,
// `dst.alpha` must be non-null and receives the blurred alpha; otherwise `dst.alpha` is left
// alone. A negative radius counts as 0 (a copy); radii above kMaxBlurRadius count as that.
// Returns false and writes nothing when the sizes do not fit; an image without pixels gives true
// and writes nothing.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

constexpr int kMaxBlurRadius = 1000000;

// wxImage::BlurHorizontal(radius).
bool BlurRows(const ConstImageBuffer& src, const ImageBuffer& dst, int radius);

// wxImage::BlurVertical(radius).
bool BlurColumns(const ConstImageBuffer& src, const ImageBuffer& dst, int radius);

// wxImage::Blur(radius): the row blur, its result truncated to bytes, then the column blur.
bool Blur2D(const ConstImageBuffer& src, const ImageBuffer& dst, int radius);

} // namespace kernels
