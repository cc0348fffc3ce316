#pragma once
#include "model/addon/cAddOnBase.h"

// Mirrors the image left to right, as wxImage::Mirror(true) does.
class tmMirrorHorizontal : public cAddOnBase {
public:
    tmMirrorHorizontal();
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
};

// Mirrors the image top to bottom, as wxImage::Mirror(false) does.
class tmMirrorVertical : public cAddOnBase {
public:
    tmMirrorVertical();
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
};
