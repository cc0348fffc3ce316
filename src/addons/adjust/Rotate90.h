#pragma once
#include "addons/common/PlainAddOn.h"

// A quarter turn clockwise, as wxImage::Rotate90(true) does; width and height swap.
class tmRotate90CW : public tmPlainAddOn {
public:
    tmRotate90CW();
    short Apply(tmImage* image, tmCommandBase* record) override;
    int RightAngleTurn() const override { return 6; }
};

// A quarter turn counter-clockwise, as wxImage::Rotate90(false) does.
class tmRotate90CCW : public tmPlainAddOn {
public:
    tmRotate90CCW();
    short Apply(tmImage* image, tmCommandBase* record) override;
    int RightAngleTurn() const override { return 8; }
};
