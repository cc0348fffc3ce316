#include "CanvasTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Read straight from the X server: the toolkit's screen DC hands back an old copy after the
// first read, and a memory DC would be drawn afresh and hide pixels that nobody repainted.
wxImage ScreenPixelsOf(wxWindow* window) {
    window->Update();
    PumpEvents(30);
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxImage shot(size.x, size.y, true);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "no X display";
        return shot;
    }
    XSync(display, False);
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                               unsigned(size.x), unsigned(size.y), AllPlanes, ZPixmap);
    if (pixels) {
        unsigned char* out = shot.GetData();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x, out += 3) {
                const unsigned long p = XGetPixel(pixels, x, y);
                out[0] = (unsigned char)((p & pixels->red_mask) >> 16);
                out[1] = (unsigned char)((p & pixels->green_mask) >> 8);
                out[2] = (unsigned char)(p & pixels->blue_mask);
            }
        XDestroyImage(pixels);
    } else {
        ADD_FAILURE() << "the screen could not be read";
    }
    XCloseDisplay(display);
    return shot;
}
