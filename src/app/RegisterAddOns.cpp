/*
 * Fills the add-on registry once, listing every add-on the menus offer together with the menu
 * category it goes under.
 */
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
// [includes]
#include "addons/adjust/AutoLevels.h"
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Levels.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Mirror.h"
#include "addons/adjust/Negative.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Rotate90.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Copy.h"
#include "addons/edit/Crop.h"
#include "addons/edit/Paste.h"
#include "addons/edit/PasteAsNew.h"
#include "addons/effects/Blur.h"
#include "addons/effects/DirectionalBlur.h"
#include "addons/effects/Sharpen.h"
#include "addons/effects/Tint.h"
#include "addons/tools/Rename.h"
#include "addons/zoom/FullScreen.h"
#include "addons/zoom/Zoom.h"

// One line per add-on, in menu order: the position of a line is its registry index, and its
// menu identifier is 15000 + index. Separators are add-ons too.
void RegisterAddOns(cAddOnHandler& registry) {
    using C = cAddOnHandler::Category;
    // Index 0 is a separator, so Copy below is index 1 with identifier 15001. Rebuild finds a
    // record's add-on by the index the record stored, so inserting or removing a line shifts every
    // later index.
    registry.Add(new tmDummyAddOn, C::kEdit);
    registry.Add(new tmCopy, C::kEdit);
    registry.Add(new tmPaste, C::kEdit);
    registry.Add(new tmPasteAsNew, C::kEdit);
    registry.Add(new tmDummyAddOn, C::kEdit);
    registry.Add(new tmCrop, C::kEdit);
    // Lines of one category need not be adjacent: kImage entries start here and resume at index
    // 33.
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
    registry.Add(new tmThresshold, C::kImage);
    registry.Add(new tmBlur, C::kEffect);
    registry.Add(new tmBlurHorizontal, C::kEffect);
    registry.Add(new tmBlurVertical, C::kEffect);
    registry.Add(new tmDummyAddOn, C::kEffect);
    registry.Add(new tmTint, C::kEffect);
    registry.Add(new tmTintGreen, C::kEffect);
    registry.Add(new tmTintBlue, C::kEffect);
    // Index 24, identifier 15024; the only tools entry.
    registry.Add(new tmRename, C::kTools);
    registry.Add(new tmView10Procent, C::kView);
    registry.Add(new tmView25Procent, C::kView);
    registry.Add(new tmView50Procent, C::kView);
    registry.Add(new tmView100Procent, C::kView);
    registry.Add(new tmView200Procent, C::kView);
    registry.Add(new tmView400Procent, C::kView);
    registry.Add(new tmDummyAddOn, C::kView);
    // Index 32: FullScreen passes its own identifier, built from m_Index, to the host when
    // entering full screen.
    registry.Add(new tmViewFullScreen, C::kView);
    // A separator opening the second run of kImage entries, after the View ones.
    registry.Add(new tmDummyAddOn, C::kImage);
    registry.Add(new tmLevels, C::kImage);
    registry.Add(new tmAutoLevels, C::kImage);
    registry.Add(new tmHueSaturation, C::kImage);
    registry.Add(new tmStraighten, C::kImage);
    // Likewise, a separator opening a second kEffect run.
    registry.Add(new tmDummyAddOn, C::kEffect);
    // Index 39: forty lines in all, separators included.
    registry.Add(new tmSharpen, C::kEffect);
}
