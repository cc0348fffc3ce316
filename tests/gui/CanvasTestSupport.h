#pragma once
// Helpers of the canvas tests: what the canvas shows on the real screen, and a real pointer.
#include "EditTestSupport.h"

#include "model/display/CanvasOverlay.h"
#include "model/display/PictureCache.h"
#include "model/display/ReducedPicture.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <wx/uiaction.h>

// The canvas's client area as the X server holds it now (defined in CanvasTestSupport.cpp).
wxImage ScreenPixelsOf(wxWindow* window);

// What the canvas shows of the device rectangle `part` of `image` zoomed by `zoom`: each pixel
// a square from 100% up, means of the pixels covered below, transparent parts over the
// checkerboard.
inline wxImage ShownPixels(const wxImage& image, float zoom, const wxRect& part) {
    ReducedPicture reduced;
    wxImage pixels = reduced.ZoomedPart(tmImage(image), zoom, part);
    if (pixels.HasAlpha() || pixels.HasMask())
        pixels = PictureCache::OverCheckerboard(pixels, part.GetPosition());
    return pixels;
}

// Gives what the canvas should show of a device rectangle of the zoomed picture.
using ShownPart = std::function<wxImage(const wxRect& part)>;

// Pixels of the screen's canvas that show neither the picture (the document's current image
// unless another is given, as ShownPixels shows it unless `shown` says otherwise) nor the
// background where they should, leaving out the outline and crosshair that belong where they are
// now. Returns the first few positions found (empty when the canvas is clean).
inline std::vector<wxPoint> StalePixels(tmDocument* doc, const wxImage* picture = nullptr,
                                        const ShownPart& shown = {}) {
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    const wxImage screen = ScreenPixelsOf(canvas);
    const wxImage& image = picture ? *picture : doc->m_ImageHandler.m_Current;
    const float zoom = doc->m_ImageViewer.GetZoom();
    // Visible part of the picture's own device pixels: a picture smaller than the window is
    // centred in it.
    const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
    wxRect visible = canvas->VisibleArea();
    visible.Offset(-origin.x, -origin.y);
    const wxSize zoomed = PictureCache::ZoomedSize(image.GetWidth(), image.GetHeight(), zoom);
    const wxRect onView = wxRect(zoomed).Intersect(visible);
    wxImage expected;
    if (!onView.IsEmpty())
        expected = shown ? shown(onView) : ShownPixels(image, zoom, onView);
    std::vector<wxRect> allowed =
        overlay::Extents(doc->m_Selection, doc->m_Pointer, image.GetSize(), zoom, visible);
    for (wxRect& r : allowed)
        r.Offset(-visible.x, -visible.y);
    // Around the picture the canvas shows its background colour.
    const int w = screen.GetWidth(), h = screen.GetHeight();
    // GTK lays its scroll bars over the canvas's edges while there is something to scroll.
    const int scrollBar = 12;
    const int right = canvas->ScrollArea().y > h ? w - scrollBar : w;
    const int bottom = canvas->ScrollArea().x > w ? h - scrollBar : h;
    const wxColour bg = canvas->GetBackgroundColour();
    const unsigned char background[3] = {bg.Red(), bg.Green(), bg.Blue()};
    std::vector<wxPoint> stale;
    for (int y = 0; y < bottom && stale.size() < 5; ++y)
        for (int x = 0; x < right && stale.size() < 5; ++x) {
            const wxPoint at(x, y);
            bool overlay = false;
            for (const wxRect& r : allowed)
                overlay = overlay || r.Contains(at);
            if (overlay)
                continue;
            const wxPoint d(x + visible.x, y + visible.y);
            const unsigned char* p = screen.GetData() + (size_t(y) * w + x) * 3;
            const unsigned char* want = background;
            if (onView.Contains(d))
                want = expected.GetData() +
                       (size_t(d.y - onView.y) * onView.width + (d.x - onView.x)) * 3;
            if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2])
                stale.push_back(at);
        }
    return stale;
}

inline std::string Describe(const std::vector<wxPoint>& points) {
    std::string text;
    for (const wxPoint& p : points)
        text += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// Moves the real pointer to a client position of a window and lets the events arrive.
inline void PointAt(wxWindow* window, const wxPoint& client) {
    wxUIActionSimulator().MouseMove(window->ClientToScreen(client));
    PumpEvents(40);
}

// Turns the real wheel over the window's client position: button 4 up, 5 down, 6 left, 7
// right (the toolkit's simulator has no wheel). Modifiers are held through xdotool as well.
inline void Wheel(wxWindow* window, const wxPoint& client, int button, int clicks = 1,
                  const char* modifier = nullptr) {
    PointAt(window, client);
    std::string command = "xdotool";
    if (modifier)
        command += std::string(" keydown ") + modifier;
    command +=
        " click --repeat " + std::to_string(clicks) + " --delay 30 " + std::to_string(button);
    if (modifier)
        command += std::string(" keyup ") + modifier;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    PumpEvents(150);
}
