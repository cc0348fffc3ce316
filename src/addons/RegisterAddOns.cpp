/*
 * Hands every add-on to the registry, one Add call per line, each under its menu category: Edit,
 * Image, Effect, Tools or View. tmDummyAddOn entries take a slot of their own like any other
 * add-on, so they count toward the index.
 */
#include "addons/cAddOnBase.h"
#include "addons/cAddOnHandler.h"
// [includes]
#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/Resize.h"
#include "effects/Threshold.h"
#include "effects/WhiteBalance.h"
#include "edit/Copy.h"
#include "edit/Crop.h"
#include "edit/Paste.h"
#include "edit/PasteAsNew.h"
#include "view/FullScreen.h"
#include "view/Zoom.h"
#include "tools/Rename.h"
#include "effects/DirectionalBlur.h"
#include "effects/Mirror.h"
#include "effects/Negative.h"
#include "effects/Rotate90.h"
#include "effects/Tint.h"

// One line per add-on, in menu order: the position of a line is its registry index, and its
// menu identifier is 15000 + index. Separators are add-ons too.
void RegisterAddOns(cAddOnHandler& registry) {
    using C = cAddOnHandler::Category;
    // The first slot is a separator, so index 0 and identifier 15000 go to it and tmCopy gets
    // 15001.
    registry.Add(new tmDummyAddOn, C::kEdit);
    registry.Add(new tmCopy, C::kEdit);
    registry.Add(new tmPaste, C::kEdit);
    registry.Add(new tmPasteAsNew, C::kEdit);
    registry.Add(new tmDummyAddOn, C::kEdit);
    registry.Add(new tmCrop, C::kEdit);
    // Image starts at index 6, identifier 15006, with brightness and contrast.
    registry.Add(new tmBrightnessContrast, C::kImage);
    registry.Add(new tmNegativeEffect, C::kImage);
    registry.Add(new tmWhiteBalance, C::kImage);
    registry.Add(new tmDummyAddOn, C::kImage);
    registry.Add(new tmMirrorHorizontal, C::kImage);
    registry.Add(new tmMirrorVertical, C::kImage);
    registry.Add(new tmRotate90CW, C::kImage);
    registry.Add(new tmRotate90CCW, C::kImage);
    registry.Add(new tmResize, C::kImage);
    registry.Add(new tmDummyAddOn, C::kImage);
    // The name is kept as the class declares it.
    registry.Add(new tmThresshold, C::kImage);
    registry.Add(new tmBlur, C::kEffect);
    registry.Add(new tmBlurHorizontal, C::kEffect);
    registry.Add(new tmBlurVertical, C::kEffect);
    registry.Add(new tmDummyAddOn, C::kEffect);
    registry.Add(new tmTint, C::kEffect);
    registry.Add(new tmTintGreen, C::kEffect);
    registry.Add(new tmTintBlue, C::kEffect);
    // Tools holds this one entry, index 24, identifier 15024.
    registry.Add(new tmRename, C::kTools);
    // Inserting, removing or moving any line shifts the index and identifier of every line after
    // it.
    registry.Add(new tmView10Procent, C::kView);
    registry.Add(new tmView25Procent, C::kView);
    registry.Add(new tmView50Procent, C::kView);
    registry.Add(new tmView100Procent, C::kView);
    registry.Add(new tmView200Procent, C::kView);
    registry.Add(new tmView400Procent, C::kView);
    registry.Add(new tmDummyAddOn, C::kView);
    // Last of 33 lines, index 32, identifier 15032.
    registry.Add(new tmViewFullScreen, C::kView);
}
