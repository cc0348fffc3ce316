#pragma once
#include "model/addon/cAddOnBase.h"

// Opens a new document window whose image is the clipboard's bitmap. Makes no record: the new
// document starts with the bitmap as its loaded image, unmodified and with nothing to undo.
class tmPasteAsNew : public cAddOnBase {
public:
    tmPasteAsNew();

    short Execute(tmImageHandler* images) override;
};
