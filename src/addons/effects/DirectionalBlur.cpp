/*
 * Two add-ons without parameters box-blur along rows or along columns. Each passes its kernel
 * function to BlurAlong, which runs it through ApplyReshapeRule at the fixed
 * kDirectionalBlurRadius, so the record given to Apply is never read.
 */
#include "addons/effects/DirectionalBlur.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/BoxBlur.h"

namespace {

using DirectionalKernel = bool (*)(const kernels::ConstImageBuffer& src,
                                   const kernels::ImageBuffer& dst, int radius);

void BlurAlong(tmImage* image, DirectionalKernel blur) {
    ApplyReshapeRule(image, false,
                     [blur](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
                         return blur(src, dst, kDirectionalBlurRadius);
                     });
}

} // namespace

tmBlurHorizontal::tmBlurHorizontal() {
    Init("Blur Horizontal", "Apply blur in horizontal direction.", false);
    // Declares only the batch id, with no parameters.
    Declare({"blur-h"});
}

short tmBlurHorizontal::Apply(tmImage* image, tmCommandBase*) {
    BlurAlong(image, kernels::BlurRows);
    return 0;
}

tmBlurVertical::tmBlurVertical() {
    Init("Blur Vertical", "Apply blur in vertical direction.", false);
    Declare({"blur-v"});
}

short tmBlurVertical::Apply(tmImage* image, tmCommandBase*) {
    BlurAlong(image, kernels::BlurColumns);
    return 0;
}
