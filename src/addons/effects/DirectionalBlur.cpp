#include "addons/effects/DirectionalBlur.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/BoxBlur.h"

tmBlurHorizontal::tmBlurHorizontal() {
    Init("Blur Horizontal", "Apply blur in horizontal direction.", false);
}

short tmBlurHorizontal::Apply(tmImage* image, tmCommandBase*) {
    ApplyReshapeRule(image, false,
                     [](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
                         return kernels::BlurRows(src, dst, kDirectionalBlurRadius);
                     });
    return 0;
}

tmBlurVertical::tmBlurVertical() {
    Init("Blur Vertical", "Apply blur in vertical direction.", false);
}

short tmBlurVertical::Apply(tmImage* image, tmCommandBase*) {
    ApplyReshapeRule(image, false,
                     [](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
                         return kernels::BlurColumns(src, dst, kDirectionalBlurRadius);
                     });
    return 0;
}
