/*
 * Three tint add-ons without parameters, red (the class named tmTint), green and blue, differ only
 * in the kernels::TintColour they hand to ApplyTint. ApplyTint runs kernels::Tint over the pixels
 * through ApplyPointRule.
 */
#include "addons/effects/Tint.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"
#include "model/image/ImageBuffers.h"

namespace {

void ApplyTint(tmImage* image, kernels::TintColour colour) {
    if (!image)
        return;
    // The image's mask colour is read once and captured by value, so the kernel can tell
    // mask-coloured pixels apart.
    const kernels::MaskColour mask = MaskOf(*image);
    ApplyPointRule(image, [colour, mask](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::Tint(src, dst, pixels, colour, mask);
    });
}

} // namespace

tmTint::tmTint() {
    Init("Tint Red", "Extract the red color from photo.", false);
    Declare({"tint-red"});
}

short tmTint::Apply(tmImage* image, tmCommandBase*) {
    ApplyTint(image, kernels::TintColour::Red);
    return 0;
}

tmTintGreen::tmTintGreen() {
    Init("Tint Green", "Extract green color from photo.", false);
    Declare({"tint-green"});
}

short tmTintGreen::Apply(tmImage* image, tmCommandBase*) {
    ApplyTint(image, kernels::TintColour::Green);
    return 0;
}

tmTintBlue::tmTintBlue() {
    Init("Tint Blue", "Extract the blue color from photo.", false);
    Declare({"tint-blue"});
}

short tmTintBlue::Apply(tmImage* image, tmCommandBase*) {
    ApplyTint(image, kernels::TintColour::Blue);
    return 0;
}
