#pragma once
// Every add-on the program registers, in registry order, with what the user must see of it: its
// menu label, description, menu, popup flag and batch id. The tests take their expectations of
// the add-ons from here, so each of these facts is written once.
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
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

namespace addoncatalogue {

enum class Kind {
    kSeparator,
    kEdit,   // the clipboard and the selection: copy, paste, paste as new, crop
    kDialog, // changes the picture with the values its dialog asks for
    kPlain,  // changes the picture by a fixed rule, asking nothing
    kTool,
    kView,
};

struct AddOn {
    int index;         // in the registry; the menu identifier is kFirstAddOnId + index
    const char* label; // as the menu shows it, accelerator included
    const char* info;
    int category;   // the menu it lives in
    bool popup;     // also in the canvas popup menu
    const char* id; // the batch's name for it; empty when the batch cannot run it
    Kind kind;
    std::unique_ptr<cAddOnBase> (*make)(); // a new add-on of the class registered here

    int MenuId() const { return kFirstAddOnId + index; }
    bool IsSeparator() const { return kind == Kind::kSeparator; }
};

template <class T> std::unique_ptr<cAddOnBase> Make() {
    return std::make_unique<T>();
}

using C = cAddOnHandler::Category;

inline constexpr AddOn kAddOns[] = {
    {0, "-", "Separator", C::kEdit, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {1, "Copy\tCtrl-C", "Copy image with selected rectangle.", C::kEdit, true, "", Kind::kEdit,
     &Make<tmCopy>},
    {2, "Paste\tCtrl-V", "Paste image at certain point.", C::kEdit, true, "", Kind::kEdit,
     &Make<tmPaste>},
    {3, "Paste As New", "Paste image from clipboard as new document.", C::kEdit, false, "",
     Kind::kEdit, &Make<tmPasteAsNew>},
    {4, "-", "Separator", C::kEdit, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {5, "Crop", "Crop image with selected rectangle.", C::kEdit, false, "crop", Kind::kEdit,
     &Make<tmCrop>},
    {6, "Brightness and Contrast", "Adjust the brightness and contrast.", C::kImage, false,
     "brightness-contrast", Kind::kDialog, &Make<tmBrightnessContrast>},
    {7, "Negative", "Simulate negative effect photo.", C::kImage, false, "negative", Kind::kPlain,
     &Make<tmNegativeEffect>},
    {8, "White Balance\tCtrl-W", "Adjust the white balance of the image.", C::kImage, false,
     "white-balance", Kind::kDialog, &Make<tmWhiteBalance>},
    {9, "-", "Separator", C::kImage, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    // Both mirrors keep the description they always had.
    {10, "Mirror Horizontal", "Flip Image horizontally.", C::kImage, false, "mirror-h",
     Kind::kPlain, &Make<tmMirrorHorizontal>},
    {11, "Mirror Vertical", "Flip Image horizontally.", C::kImage, false, "mirror-v", Kind::kPlain,
     &Make<tmMirrorVertical>},
    {12, "Rotate 90 Clock Wise", "Rotate image 90 degree clock wise.", C::kImage, false,
     "rotate-cw", Kind::kPlain, &Make<tmRotate90CW>},
    {13, "Rotate 90 Counter Clock Wise", "Rotate image 90 degree counter clock wise.", C::kImage,
     false, "rotate-ccw", Kind::kPlain, &Make<tmRotate90CCW>},
    {14, "Resize", "Change the image size.", C::kImage, false, "resize", Kind::kDialog,
     &Make<tmResize>},
    {15, "-", "Separator", C::kImage, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {16, "Thresshold", "Convert color or grayscale image to two colors BW.", C::kImage, false,
     "threshold", Kind::kDialog, &Make<tmThresshold>},
    {17, "Blur", "Bluring the image.", C::kEffect, false, "blur", Kind::kDialog, &Make<tmBlur>},
    {18, "Blur Horizontal", "Apply blur in horizontal direction.", C::kEffect, false, "blur-h",
     Kind::kPlain, &Make<tmBlurHorizontal>},
    {19, "Blur Vertical", "Apply blur in vertical direction.", C::kEffect, false, "blur-v",
     Kind::kPlain, &Make<tmBlurVertical>},
    {20, "-", "Separator", C::kEffect, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {21, "Tint Red", "Extract the red color from photo.", C::kEffect, false, "tint-red",
     Kind::kPlain, &Make<tmTint>},
    {22, "Tint Green", "Extract green color from photo.", C::kEffect, false, "tint-green",
     Kind::kPlain, &Make<tmTintGreen>},
    {23, "Tint Blue", "Extract the blue color from photo.", C::kEffect, false, "tint-blue",
     Kind::kPlain, &Make<tmTintBlue>},
    {24, "Fast rename...", "Fast rename several files.", C::kTools, false, "", Kind::kTool,
     &Make<tmRename>},
    {25, "Zoom 10%", "Shrink image 10%.", C::kView, false, "", Kind::kView, &Make<tmView10Procent>},
    {26, "Zoom 25%", "Shrink image 25%.", C::kView, false, "", Kind::kView, &Make<tmView25Procent>},
    {27, "Zoom 50%", "Shrink image 50%.", C::kView, true, "", Kind::kView, &Make<tmView50Procent>},
    {28, "Zoom 100%", "Shrink image 100%.", C::kView, true, "", Kind::kView,
     &Make<tmView100Procent>},
    {29, "Zoom 200%", "Shrink image 200%.", C::kView, true, "", Kind::kView,
     &Make<tmView200Procent>},
    {30, "Zoom 400%", "Shrink image 400%.", C::kView, false, "", Kind::kView,
     &Make<tmView400Procent>},
    {31, "-", "Separator", C::kView, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {32, "Full Screen\tCtrl-F", "Show full screen window.", C::kView, true, "", Kind::kView,
     &Make<tmViewFullScreen>},
    // Added after every earlier add-on, so no menu id moved; they close the Image and Effect menus.
    {33, "-", "Separator", C::kImage, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {34, "Levels\tCtrl-L", "Adjust the black point, white point and gamma.", C::kImage, false,
     "levels", Kind::kDialog, &Make<tmLevels>},
    {35, "Auto Levels\tCtrl-Shift-L", "Stretch each colour channel to the full range.", C::kImage,
     false, "auto-levels", Kind::kPlain, &Make<tmAutoLevels>},
    {36, "Hue/Saturation\tCtrl-H", "Change the hue, saturation and lightness.", C::kImage, false,
     "hue-saturation", Kind::kDialog, &Make<tmHueSaturation>},
    {37, "Rotate/Straighten\tCtrl-R", "Rotate the image by any angle.", C::kImage, false, "rotate",
     Kind::kDialog, &Make<tmStraighten>},
    {38, "-", "Separator", C::kEffect, false, "", Kind::kSeparator, &Make<tmDummyAddOn>},
    {39, "Sharpen", "Sharpen the details of the image.", C::kEffect, false, "sharpen",
     Kind::kDialog, &Make<tmSharpen>},
};

inline constexpr int kCount = int(std::size(kAddOns));

constexpr bool IndicesAreRowNumbers() {
    for (int i = 0; i < kCount; ++i)
        if (kAddOns[i].index != i)
            return false;
    return true;
}
static_assert(IndicesAreRowNumbers(), "a row's index is its place in the catalogue");

template <class Keep> std::vector<const AddOn*> Select(Keep keep) {
    std::vector<const AddOn*> rows;
    for (const AddOn& row : kAddOns)
        if (keep(row))
            rows.push_back(&row);
    return rows;
}

// The rows of one kind, in registry order.
inline std::vector<const AddOn*> OfKind(Kind kind) {
    return Select([kind](const AddOn& row) { return row.kind == kind; });
}

// The rows of one menu, separators included, in menu order.
inline std::vector<const AddOn*> InMenu(int category) {
    return Select([category](const AddOn& row) { return row.category == category; });
}

// Whether the add-on is of exactly the class the row registers.
inline ::testing::AssertionResult IsOf(const AddOn& row, const cAddOnBase* addOn) {
    if (!addOn)
        return ::testing::AssertionFailure() << "no add-on where " << row.label << " belongs";
    const cAddOnBase& is = *addOn;
    const std::unique_ptr<cAddOnBase> expected = row.make();
    if (typeid(is) == typeid(*expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "a " << typeid(is).name() << " where a " << typeid(*expected).name() << " ("
           << row.label << ") belongs";
}

// The row of the add-on of class T.
template <class T> const AddOn& RowOf() {
    for (const AddOn& row : kAddOns) {
        const std::unique_ptr<cAddOnBase> made = row.make();
        if (typeid(*made) == typeid(T))
            return row;
    }
    ADD_FAILURE() << typeid(T).name() << " is not in the catalogue";
    return kAddOns[0];
}

} // namespace addoncatalogue
