#pragma once
// The bridge between images and the pixel kernels: plain views of an image's memory, and new
// images whose pixel memory comes from the kernels' allocator.
#include "kernels/pixels/ImageBuffer.h"
#include "model/image/tmImage.h"

// Read-only view of an image (no alpha plane when it has none); empty for an invalid image.
kernels::ConstImageBuffer ReadBuffer(const wxImage& image);

// Writable view of an image's own memory. Unshares the data first, so images that shared it
// keep their pixels.
kernels::ImageBuffer WriteBuffer(tmImage& image);

// A new image of the given size with uninitialised pixels (and an alpha plane when asked),
// allocated for speed on large sizes; invalid when memory runs out.
tmImage NewImage(int width, int height, bool withAlpha);

// The image's mask colour, for kernels that treat it specially.
kernels::MaskColour MaskOf(const wxImage& image);

// Copies the image properties that live outside the pixels (mask colour, options such as
// resolution or file format details) from one image to another.
void CopyImageProperties(const wxImage& from, wxImage& to);
