/*
 * Registers the parameterless Negative effect under the batch name "negative" and applies
 * kernels::Negate to the pixels through ApplyPointRule.
 */
#include "addons/adjust/Negative.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

tmNegativeEffect::tmNegativeEffect() {
    Init("Negative", "Simulate negative effect photo.", false);
    Declare({"negative"});
}

short tmNegativeEffect::Apply(tmImage* image, tmCommandBase*) {
    ApplyPointRule(image, [](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::Negate(src, dst, pixels);
    });
    return 0;
}
