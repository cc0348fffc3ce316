#pragma once
// The unsharp mask at picked pixels alone. A preview of a big photo at a small zoom shows one
// pixel in every few rows and columns: the box passes along the rows then run only on the rows
// the column passes need, and only as far along them as the picked columns' blur reaches, and
// the column passes run only down the picked columns. Every pass rounds as UnsharpMask's does, so
// each pixel is that pixel of UnsharpMask bit for bit.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

// dst is columnCount x rowCount; its pixel (i, j) is UnsharpMask's pixel (columns[i], rows[j]) of
// src with the same amount, sigma and threshold, and so is its alpha when src has alpha (dst.alpha
// must be non-null then). Columns and rows may come in any order and repeat. False, writing
// nothing, when the sizes do not fit, a column or row lies outside src or memory runs out.
bool UnsharpMaskPicked(const ConstImageBuffer& src, const int* columns, int columnCount,
                       const int* rows, int rowCount, int amount, int sigmaTenths, int threshold,
                       const ImageBuffer& dst);

} // namespace kernels
