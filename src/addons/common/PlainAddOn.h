#pragma once
// The add-ons that change the whole image by a fixed rule: choosing one submits a record without
// parameters, and its Apply builds the new pixels (see PixelRules.h).
#include "model/addon/cAddOnBase.h"

class tmPlainAddOn : public cAddOnBase {
public:
    // Submits a parameterless record for the add-on on its document; always returns 0.
    short Execute(tmImageHandler* images) override;
};
