#pragma once
// Shared pieces of the add-ons that change the whole image by a fixed rule: running one submits a
// plain record, and their Apply builds the new pixels with a kernel without ever writing into
// pixel data that another image (the loaded image, the shown one) still shares.
#include "model/addon/cAddOnBase.h"
#include "model/image/tmImage.h"
#include "kernels/pixels/ImageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Submits a parameterless record for the add-on on its document; always returns 0.
short SubmitPlainChange(cAddOnBase& addOn);

// True for an image that holds at least one pixel; every other image is left as it is.
bool HasPixels(const wxImage& image);

// A per-pixel colour rule from `src` to `dst` (which may be the same memory) over `pixels` pixels.
using PointRule = std::function<void(const uint8_t* src, uint8_t* dst, size_t pixels)>;

// Runs a colour rule over the whole image. Alpha and the mask colour stay as they are. An image
// that owns its pixels alone is changed in place; a shared one gets new pixel memory.
void ApplyPointRule(tmImage* image, const PointRule& rule);

// A rule that moves or averages pixels into a new image (alpha included, mask colour kept) of the
// same size, or with width and height swapped when `turned`; the new image then replaces *image.
// The rule returns false for the kernel's own refusal.
using ReshapeRule =
    std::function<bool(const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst)>;
void ApplyReshapeRule(tmImage* image, bool turned, const ReshapeRule& rule);
