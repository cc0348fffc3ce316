#pragma once
#include "addons/common/PlainAddOn.h"

// Radius of both directional blurs: each pixel becomes the mean of 21 along its row or column.
inline constexpr int kDirectionalBlurRadius = 10;

// Box blur along rows, as wxImage::BlurHorizontal(10) (alpha averaged alike). Positions beyond
// either end of a row count as its end pixel at every width, so narrow images need no special
// case and nothing outside the image is read.
class tmBlurHorizontal : public tmPlainAddOn {
public:
    tmBlurHorizontal();
    short Apply(tmImage* image, tmCommandBase* record) override;
};

// The same along columns, as wxImage::BlurVertical(10).
class tmBlurVertical : public tmPlainAddOn {
public:
    tmBlurVertical();
    short Apply(tmImage* image, tmCommandBase* record) override;
};
