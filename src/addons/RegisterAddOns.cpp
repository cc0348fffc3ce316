#include "addons/cAddOnBase.h"
#include "addons/cAddOnHandler.h"
// [includes]

// One line per add-on, in menu order: the position of a line is its registry index, and its
// menu identifier is 15000 + index. Separators are add-ons too.
void RegisterAddOns(cAddOnHandler& registry) {
    using C = cAddOnHandler::Category;
    registry.Add(new tmDummyAddOn, C::kEdit);
    // [slot tmCopy]
    // [slot tmPaste]
    // [slot tmPasteAsNew]
    registry.Add(new tmDummyAddOn, C::kEdit);
    // [slot tmCrop]
    // [slot tmBrightnessContrast]
    // [slot tmNegativeEffect]
    // [slot tmWhiteBalance]
    registry.Add(new tmDummyAddOn, C::kImage);
    // [slot tmMirrorHorizontal]
    // [slot tmMirrorVertical]
    // [slot tmRotate90CW]
    // [slot tmRotate90CCW]
    // [slot tmResize]
    registry.Add(new tmDummyAddOn, C::kImage);
    // [slot tmThresshold]
    // [slot tmBlur]
    // [slot tmBlurHorizontal]
    // [slot tmBlurVertical]
    registry.Add(new tmDummyAddOn, C::kEffect);
    // [slot tmTint]
    // [slot tmTintGreen]
    // [slot tmTintBlue]
    // [slot tmRename]
    // [slot tmView10Procent]
    // [slot tmView25Procent]
    // [slot tmView50Procent]
    // [slot tmView100Procent]
    // [slot tmView200Procent]
    // [slot tmView400Procent]
    registry.Add(new tmDummyAddOn, C::kView);
    // [slot tmViewFullScreen]
}
