#pragma once
#include "addons/common/PlainAddOn.h"

// Turns the image into its negative: every channel becomes 255 minus itself.
class tmNegativeEffect : public tmPlainAddOn {
public:
    tmNegativeEffect();
    short Apply(tmImage* image, tmCommandBase* record) override;
};
