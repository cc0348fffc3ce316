#pragma once
#include <wx/gdicmn.h>

// The zoom levels of the View menu, smallest first.
inline constexpr float kZoomLevels[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

// The level `steps` levels above (positive) or below (negative) `zoom`, which need not be a
// level itself (fit to window picks any factor); held at the smallest and largest level.
float StepZoomLevel(float zoom, int steps);

// The largest zoom at which an image of `image` pixels fits a canvas of `canvas` pixels whole,
// scroll area included (the zoomed size plus one pixel). 0 when nothing fits.
float FitZoom(const wxSize& image, const wxSize& canvas);
