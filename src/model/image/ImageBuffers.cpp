/*
 * Builds kernel views over a wxImage's RGB and alpha planes, and new images whose planes come from
 * the kernels' allocator. The views borrow the image's memory as raw pointers, so they stay valid
 * only while the image keeps that memory.
 */
#include "model/image/ImageBuffers.h"

#include "kernels/pixels/PixelAlloc.h"

#include <cstdlib>

kernels::ConstImageBuffer ReadBuffer(const wxImage& image) {
    // An invalid image gives an empty view.
    if (!image.IsOk())
        return {};
    return kernels::ConstImageBuffer(image.GetData(), image.HasAlpha() ? image.GetAlpha() : nullptr,
                                     image.GetWidth(), image.GetHeight());
}

kernels::ImageBuffer WriteBuffer(tmImage& image) {
    kernels::ImageBuffer buffer;
    if (!image.IsOk())
        return buffer;
    // Unsharing comes before the alpha pointer is taken, so both pointers reach the image's own
    // copy.
    buffer.rgb = image.WritableData();
    buffer.alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    buffer.width = image.GetWidth();
    buffer.height = image.GetHeight();
    return buffer;
}

tmImage NewImage(int width, int height, bool withAlpha) {
    tmImage image;
    if (width <= 0 || height <= 0)
        return image;
    // The product is taken in size_t so that large sizes cannot overflow int.
    const size_t pixels = size_t(width) * size_t(height);
    uint8_t* rgb = kernels::AllocPixels(pixels * 3);
    if (!rgb)
        return image;
    uint8_t* alpha = nullptr;
    if (withAlpha) {
        alpha = kernels::AllocPixels(pixels);
        if (!alpha) {
            // The RGB block is freed when alpha fails, so an invalid image is returned without
            // leaking.
            std::free(rgb);
            return image;
        }
    }
    // The image takes both blocks and frees them with free().
    image.SetData(rgb, width, height, false);
    if (alpha)
        image.SetAlpha(alpha, false);
    return image;
}

kernels::MaskColour MaskOf(const wxImage& image) {
    kernels::MaskColour mask;
    if (image.IsOk() && image.HasMask()) {
        mask.enabled = true;
        mask.r = image.GetMaskRed();
        mask.g = image.GetMaskGreen();
        mask.b = image.GetMaskBlue();
    }
    return mask;
}

void CopyImageProperties(const wxImage& from, wxImage& to) {
    if (!from.IsOk() || !to.IsOk())
        return;
    // Only the mask colour is copied.
    if (from.HasMask())
        to.SetMaskColour(from.GetMaskRed(), from.GetMaskGreen(), from.GetMaskBlue());
}
