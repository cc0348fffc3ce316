#pragma once
#include "model/addon/cAddOnBase.h"

// Turns the image into its negative: every channel becomes 255 minus itself.
class tmNegativeEffect : public cAddOnBase {
public:
    tmNegativeEffect();
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
};
