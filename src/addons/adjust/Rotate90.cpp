/*
 * Both quarter-turn add-ons share Turn, which hands the image to ApplyReshapeRule with
 * kernels::Rotate90 as the kernel, the lambda carrying the direction by value; each Apply returns
 * 0 whatever the turn does.
 */
#include "addons/adjust/Rotate90.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/Geometry.h"

namespace {

void Turn(tmImage* image, bool clockwise) {
    ApplyReshapeRule(
        image, true,
        [clockwise](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
            return kernels::Rotate90(src, dst, clockwise);
        });
}

} // namespace

tmRotate90CW::tmRotate90CW() {
    Init("Rotate 90 Clock Wise", "Rotate image 90 degree clock wise.", false);
    Declare({"rotate-cw"});
}

short tmRotate90CW::Apply(tmImage* image, tmCommandBase*) {
    Turn(image, true);
    return 0;
}

tmRotate90CCW::tmRotate90CCW() {
    Init("Rotate 90 Counter Clock Wise", "Rotate image 90 degree counter clock wise.", false);
    Declare({"rotate-ccw"});
}

short tmRotate90CCW::Apply(tmImage* image, tmCommandBase*) {
    Turn(image, false);
    return 0;
}
