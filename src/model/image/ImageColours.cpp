/*
 * Builds an RGB transform from two ICC profiles and runs it in place over the image's packed RGB
 * rows; without a transform the image stays as it is.
 */
#include "model/image/ImageColours.h"

#include "kernels/colour/RgbTransform.h"

void ConvertImageColours(wxImage& image, const std::vector<std::uint8_t>& from,
                         const std::vector<std::uint8_t>& to) {
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    const auto transform = colour::RgbTransform::Make(from, to);
    if (!transform)
        return;
    if (image.HasMask())
        image.InitAlpha();
    // Source and destination are the same packed rows, three bytes a pixel.
    const std::size_t stride = std::size_t(image.GetWidth()) * 3;
    transform->ApplyRows(image.GetData(), stride, image.GetData(), stride, image.GetWidth(),
                         image.GetHeight());
}
