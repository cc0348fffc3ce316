#pragma once
#include "model/addon/cAddOnBase.h"

#include <wx/gdicmn.h>

class tmSelectionHandler;

// Puts the selected part of the image (the whole image when nothing is selected) on the system
// clipboard as a bitmap. Changes nothing in the document and keeps no record.
class tmCopy : public cAddOnBase {
public:
    tmCopy();

    short Execute(tmImageHandler* images) override;

    // The area to copy of an image of the given size: the part of the selection inside the
    // image, or the whole image (and `whole` set) when no usable area is selected.
    static wxRect AreaToCopy(const tmSelectionHandler& selection, int imageWidth, int imageHeight,
                             bool& whole);
};
