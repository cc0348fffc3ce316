#pragma once
#include "addons/common/PlainAddOn.h"

// Stretches red, green and blue each on its own so that the darkest and brightest 0.1 % of the
// pixels reach black and white; a channel whose two ends meet stays as it is.
class tmAutoLevels : public tmPlainAddOn {
public:
    tmAutoLevels();
    short Apply(tmImage* image, tmCommandBase* record) override;
};
