#pragma once
#include "model/addon/cAddOnBase.h"

#include <wx/gdicmn.h>

// The zoom levels of the View menu, smallest first.
inline constexpr float kZoomLevels[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

// The level `steps` levels above (positive) or below (negative) `zoom`, which need not be a
// level itself (fit to window picks any factor); held at the smallest and largest level.
float StepZoomLevel(float zoom, int steps);

// The largest zoom at which an image of `image` pixels fits a canvas of `canvas` pixels whole,
// scroll area included (the zoomed size plus one pixel). 0 when nothing fits.
float FitZoom(const wxSize& image, const wxSize& canvas);

// Sets a fixed zoom factor for the active document. Nothing to undo: the image is unchanged.
class tmViewZoom : public cAddOnBase {
public:
    tmViewZoom(const char* label, const char* info, float factor, bool inPopupMenu);

    short Execute(tmImageHandler* images) override;

private:
    float m_Factor;
};

class tmView10Procent : public tmViewZoom {
public:
    tmView10Procent() : tmViewZoom("Zoom 10%", "Shrink image 10%.", 0.1f, false) {}
};

class tmView25Procent : public tmViewZoom {
public:
    tmView25Procent() : tmViewZoom("Zoom 25%", "Shrink image 25%.", 0.25f, false) {}
};

class tmView50Procent : public tmViewZoom {
public:
    tmView50Procent() : tmViewZoom("Zoom 50%", "Shrink image 50%.", 0.5f, true) {}
};

class tmView100Procent : public tmViewZoom {
public:
    tmView100Procent() : tmViewZoom("Zoom 100%", "Shrink image 100%.", 1.0f, true) {}
};

class tmView200Procent : public tmViewZoom {
public:
    tmView200Procent() : tmViewZoom("Zoom 200%", "Shrink image 200%.", 2.0f, true) {}
};

class tmView400Procent : public tmViewZoom {
public:
    tmView400Procent() : tmViewZoom("Zoom 400%", "Shrink image 400%.", 4.0f, false) {}
};
