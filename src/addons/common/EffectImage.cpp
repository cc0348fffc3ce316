/*
 * Computes new colours from the image's pixels into a freshly allocated image of the same size,
 * then assigns it over *image, so the old pixel data is only read.
 */
#include "addons/common/EffectImage.h"

#include "model/image/ImageBuffers.h"

#include <cstring>

bool ReplaceByColourRule(tmImage* image,
                         const std::function<void(const uint8_t*, uint8_t*, size_t)>& rule) {
    if (!image || !image->IsOk())
        return false;
    const kernels::ConstImageBuffer src = ReadBuffer(*image);
    tmImage result = NewImage(src.width, src.height, src.alpha != nullptr);
    if (!result.IsOk())
        return false;
    const kernels::ImageBuffer dst = WriteBuffer(result);
    rule(src.rgb, dst.rgb, src.Pixels());
    // The alpha plane, one byte per pixel, is copied over unchanged.
    if (src.alpha)
        std::memcpy(dst.alpha, src.alpha, src.Pixels());
    CopyImageProperties(*image, result);
    *image = result;
    return true;
}
