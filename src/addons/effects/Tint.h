#pragma once
#include "addons/common/PlainAddOn.h"

// The tints keep pixels that lean towards one hue and turn every other pixel into its grey level
// (the level of wxImage::ConvertToGreyscale(0.299, 0.587, 0.114), which keeps mask-coloured
// pixels as they are). Each colour has its own limits; see kernels::Tint.

class tmTint : public tmPlainAddOn {
public:
    tmTint();
    short Apply(tmImage* image, tmCommandBase* record) override;
};

class tmTintGreen : public tmPlainAddOn {
public:
    tmTintGreen();
    short Apply(tmImage* image, tmCommandBase* record) override;
};

class tmTintBlue : public tmPlainAddOn {
public:
    tmTintBlue();
    short Apply(tmImage* image, tmCommandBase* record) override;
};
