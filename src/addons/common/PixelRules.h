#pragma once
// Running a pixel kernel on a document image without ever writing into pixel data that another
// image (the loaded image, the undo replay, the view) still shares.
#include "kernels/pixels/ImageBuffer.h"
#include "model/image/tmImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// True for an image that holds at least one pixel; every other image is left as it is.
bool HasPixels(const wxImage& image);

// A per-pixel colour rule from `src` to `dst` (which may be the same memory) over `pixels` pixels.
using PointRule = std::function<void(const uint8_t* src, uint8_t* dst, size_t pixels)>;

// Runs a colour rule over the whole image. Alpha and the mask colour stay as they are. An image
// that owns its pixels alone is changed in place; a shared one gets new pixel memory, and stays
// as it is when that memory runs out.
void ApplyPointRule(tmImage* image, const PointRule& rule);

// A rule that moves or averages pixels into a new image (alpha included, mask colour kept) of the
// same size, or with width and height swapped when `turned`; the new image then replaces *image.
// The rule returns false for the kernel's own refusal.
using ReshapeRule =
    std::function<bool(const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst)>;
void ApplyReshapeRule(tmImage* image, bool turned, const ReshapeRule& rule);
