#pragma once
// Resizing equal to the toolkit's wxImage::Scale(w, h, wxIMAGE_QUALITY_HIGH) bit for bit: box
// averaging when both sides shrink, B-spline bicubic otherwise, alpha-weighted colours when the
// image has an alpha plane (a mask colour is a property of the image and is kept by the caller).
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// Whether the toolkit's high quality picks box averaging for this size change.
inline bool ResampleUsesBox(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    return dstWidth < srcWidth && dstHeight < srcHeight;
}

// Scales src into dst (dst's width and height are the new size; dst.alpha must be non-null when
// src has alpha). Returns false and writes nothing when a size is not positive. An unchanged size
// copies the pixels.
bool Resample(const ConstImageBuffer& src, const ImageBuffer& dst);

} // namespace kernels
