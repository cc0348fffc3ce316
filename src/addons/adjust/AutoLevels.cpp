/*
 * Stretches each colour channel to the full range: three 256-entry tables are built from the
 * image's own pixels, then every pixel goes through them in one point pass. Because the tables
 * come from the image at apply time, a replay computes them again from whatever image it meets.
 */
#include "addons/adjust/AutoLevels.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/AutoLevels.h"
#include "kernels/pixels/PointOps.h"
#include "model/image/ImageBuffers.h"

tmAutoLevels::tmAutoLevels() {
    Init("Auto Levels\tCtrl-Shift-L", "Stretch each colour channel to the full range.", false);
    Declare({"auto-levels"});
}

short tmAutoLevels::Apply(tmImage* image, tmCommandBase*) {
    // A missing image or one without pixels is left unchanged.
    if (!image || !HasPixels(*image))
        return 0;
    // The ends come from the image itself, so a replay finds the same ones again.
    uint8_t red[256], green[256], blue[256];
    // The tables are filled from the whole image before any pixel is changed.
    const kernels::ConstImageBuffer pixels = ReadBuffer(*image);
    kernels::BuildAutoLevelTables(pixels.rgb, pixels.Pixels(), red, green, blue);
    ApplyPointRule(image, [&](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::ApplyChannelTables(src, dst, pixels, red, green, blue);
    });
    return 0;
}
