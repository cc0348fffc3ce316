#pragma once
// Running a pixel kernel on a document image without touching pixel data that other images
// (the loaded image, the undo replay, the view) still share: the result goes into a new image.
#include "model/image/tmImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Replaces *image by a new image of the same size whose colours `rule(src, dst, pixels)` computes
// from the old ones; the alpha plane and the mask colour are kept. An invalid image is left as it
// is, and so is the image when memory for the result runs out. Returns whether it was replaced.
bool ReplaceByColourRule(tmImage* image,
                         const std::function<void(const uint8_t*, uint8_t*, size_t)>& rule);
