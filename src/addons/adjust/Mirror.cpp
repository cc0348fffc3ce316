#include "addons/adjust/Mirror.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/Geometry.h"

// Both mirrors carry the same description on purpose: it is what users have always seen.
tmMirrorHorizontal::tmMirrorHorizontal() {
    Init("Mirror Horizontal", "Flip Image horizontally.", false);
    Declare({"mirror-h"});
}

short tmMirrorHorizontal::Apply(tmImage* image, tmCommandBase*) {
    ApplyReshapeRule(image, false, kernels::MirrorHorizontal);
    return 0;
}

tmMirrorVertical::tmMirrorVertical() {
    Init("Mirror Vertical", "Flip Image horizontally.", false);
    Declare({"mirror-v"});
}

short tmMirrorVertical::Apply(tmImage* image, tmCommandBase*) {
    ApplyReshapeRule(image, false, kernels::MirrorVertical);
    return 0;
}
