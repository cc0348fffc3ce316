#pragma once
#include "model/addon/cAddOnBase.h"

// A quarter turn clockwise, as wxImage::Rotate90(true) does; width and height swap.
class tmRotate90CW : public cAddOnBase {
public:
    tmRotate90CW();
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
};

// A quarter turn counter-clockwise, as wxImage::Rotate90(false) does.
class tmRotate90CCW : public cAddOnBase {
public:
    tmRotate90CCW();
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
};
