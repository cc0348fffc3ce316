#include "model/display/ZoomSteps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

float StepZoomLevel(float zoom, int steps) {
    const float* begin = std::begin(kZoomSteps);
    const float* end = std::end(kZoomSteps);
    const int last = int(std::size(kZoomSteps)) - 1;
    int index = 0;
    if (steps > 0) {
        // The first level above the zoom counts as one step up.
        index = int(std::upper_bound(begin, end, zoom) - begin) + steps - 1;
    } else if (steps < 0) {
        index = int(std::lower_bound(begin, end, zoom) - begin) + steps;
    } else {
        return zoom;
    }
    const float level = kZoomSteps[std::clamp(index, 0, last)];
    // Beyond the steps (a small image fitted to a large window) a step never goes backwards.
    return steps > 0 ? std::max(level, zoom) : std::min(level, zoom);
}

float FitZoom(const wxSize& image, const wxSize& canvas) {
    if (image.x <= 0 || image.y <= 0 || canvas.x <= 1 || canvas.y <= 1)
        return 0.0f;
    // The scroll area is trunc(size * zoom) + 1, so the zoomed size must stay below the canvas:
    // start from the ratio and step down to the first float that keeps it there.
    const double fit = std::min(double(canvas.x) / image.x, double(canvas.y) / image.y);
    auto fits = [&](float z) {
        return int(double(image.x) * double(z)) + 1 <= canvas.x &&
               int(double(image.y) * double(z)) + 1 <= canvas.y;
    };
    float zoom = float(fit);
    while (zoom > 0 && !fits(zoom))
        zoom = std::nextafter(zoom, 0.0f);
    return zoom;
}

float OpeningZoom(const wxSize& image, const wxSize& canvas) {
    const float fit = FitZoom(image, canvas);
    return fit > 0 && fit < 1.0f ? fit : 1.0f;
}

wxPoint CentredOrigin(const wxSize& picture, const wxSize& window) {
    return wxPoint(std::max(0, (window.x - picture.x) / 2),
                   std::max(0, (window.y - picture.y) / 2));
}
