/*
 * Applies colour and reshape kernels to a tmImage without writing into pixel data that another
 * wxImage shares. ApplyPointRule works in place when the image is the only holder of its data;
 * otherwise it reads the shared pixels into a new image. ApplyReshapeRule always builds a new
 * image, turned if asked, and replaces *image only when the rule succeeds.
 */
#include "addons/common/PixelRules.h"

#include "model/image/ImageBuffers.h"

#include <cstring>

bool HasPixels(const wxImage& image) {
    return image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0 && image.GetData();
}

namespace {

bool IsShared(const wxImage& image) {
    const wxObjectRefData* data = image.GetRefData();
    // A reference count above one means another wxImage holds this same pixel data.
    return data && data->GetRefCount() > 1;
}

} // namespace

void ApplyPointRule(tmImage* image, const PointRule& rule) {
    if (!image || !HasPixels(*image))
        return;
    // Multiplied as size_t so that a large width times height cannot overflow an int.
    const size_t pixels = size_t(image->GetWidth()) * size_t(image->GetHeight());
    if (!IsShared(*image)) {
        const kernels::ImageBuffer own = WriteBuffer(*image);
        rule(own.rgb, own.rgb, pixels);
        return;
    }
    // Reading the shared pixels straight into fresh memory costs one pass instead of an unshare
    // copy followed by an in-place pass.
    const kernels::ConstImageBuffer src = ReadBuffer(*image);
    tmImage result = NewImage(image->GetWidth(), image->GetHeight(), src.alpha != nullptr);
    if (!result.IsOk())
        return; // out of memory: no change rather than a half-made one
    rule(src.rgb, result.GetData(), pixels);
    if (src.alpha)
        std::memcpy(result.GetAlpha(), src.alpha, pixels);
    CopyImageProperties(*image, result);
    *image = result;
}

void ApplyReshapeRule(tmImage* image, bool turned, const ReshapeRule& rule) {
    if (!image || !HasPixels(*image))
        return;
    // A turned image swaps its dimensions: 400 x 300 becomes 300 x 400.
    const int outWidth = turned ? image->GetHeight() : image->GetWidth();
    const int outHeight = turned ? image->GetWidth() : image->GetHeight();
    const kernels::ConstImageBuffer src = ReadBuffer(*image);
    tmImage result = NewImage(outWidth, outHeight, src.alpha != nullptr);
    if (!result.IsOk())
        return;
    // The alpha pointer is null when the source has no alpha, so the rule can tell the two cases
    // apart.
    const kernels::ImageBuffer dst{result.GetData(), src.alpha ? result.GetAlpha() : nullptr,
                                   outWidth, outHeight};
    // On the rule's refusal the new image is discarded and *image is left untouched.
    if (!rule(src, dst))
        return;
    CopyImageProperties(*image, result);
    *image = result;
}
