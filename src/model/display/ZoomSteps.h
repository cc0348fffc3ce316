#pragma once
#include <wx/gdicmn.h>

// The zoom levels of the View menu, smallest first.
inline constexpr float kZoomLevels[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

// The steps the zoom keys and the wheel go through, smallest first: each at most 1.25 times the
// one before, so a step never jumps past what the user wanted, and every menu level among them.
inline constexpr float kZoomSteps[] = {
    0.05f, 0.06f, 0.07f, 0.08f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f,  0.25f, 0.3f, 0.35f,
    0.4f,  0.5f,  0.6f,  0.7f,  0.8f, 1.0f,   1.25f, 1.5f,   1.75f, 2.0f,  2.5f, 3.0f,
    3.5f,  4.0f,  5.0f,  6.0f,  7.0f, 8.0f,   10.0f, 12.5f,  15.0f, 16.0f};

// The step `steps` steps above (positive) or below (negative) `zoom`, which need not be a step
// itself (fit to window picks any factor); held at the smallest and largest step.
float StepZoomLevel(float zoom, int steps);

// The largest zoom at which an image of `image` pixels fits a canvas of `canvas` pixels whole,
// scroll area included (the zoomed size plus one pixel). 0 when nothing fits.
float FitZoom(const wxSize& image, const wxSize& canvas);

// The zoom a picture opens at: 100 %, or less when that would not fit the canvas.
float OpeningZoom(const wxSize& image, const wxSize& canvas);

// Where a picture of `picture` device pixels starts in a window of `window` pixels: centred
// along each side it is smaller than the window, at 0 along the others.
wxPoint CentredOrigin(const wxSize& picture, const wxSize& window);
