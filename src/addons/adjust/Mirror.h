#pragma once
#include "addons/common/PlainAddOn.h"

// Mirrors the image left to right, as wxImage::Mirror(true) does.
class tmMirrorHorizontal : public tmPlainAddOn {
public:
    tmMirrorHorizontal();
    short Apply(tmImage* image, tmCommandBase* record) override;
    int RightAngleTurn() const override { return 2; }
};

// Mirrors the image top to bottom, as wxImage::Mirror(false) does.
class tmMirrorVertical : public tmPlainAddOn {
public:
    tmMirrorVertical();
    short Apply(tmImage* image, tmCommandBase* record) override;
    int RightAngleTurn() const override { return 4; }
};
