/*
 * Reads the colour profile the desktop publishes on the X11 root window and keeps it in a
 * function-local static, read the first time it is asked for. ReadScreenProfileAgain replaces the
 * cached bytes only when a fresh read differs. FollowScreenProfile hands a changed profile to the
 * display colours and repaints every top-level window.
 */
#include "ui/ScreenProfile.h"

#include "kernels/colour/RgbTransform.h"
#include "model/display/ScreenColours.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <wx/toplevel.h>

namespace {

// A screen profile is a few kilobytes; this bounds what a hostile property can make us hold.
constexpr long kMostProfileBytes = 16L << 20;

std::vector<std::uint8_t> ReadRootProperty() {
    std::vector<std::uint8_t> icc;
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk))
        return icc;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    const Atom name = XInternAtom(display, "_ICC_PROFILE", True);
    if (name == None)
        return icc;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The length argument counts 32-bit units, so a quarter of kMostProfileBytes asks for at most
    // that many bytes.
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), name, 0, kMostProfileBytes / 4,
                           False, AnyPropertyType, &type, &format, &items, &left, &data);
    // A profile longer than the bound leaves `left` above zero and is dropped whole, so the result
    // is empty rather than a truncated profile.
    if (status == Success && data && format == 8 && left == 0)
        icc.assign(data, data + items);
    if (data)
        XFree(data);
    if (!colour::IsRgbProfile(icc))
        icc.clear();
    return icc;
}

std::vector<std::uint8_t>& Cached() {
    static std::vector<std::uint8_t> profile = ReadRootProperty();
    return profile;
}

} // namespace

const std::vector<std::uint8_t>& ScreenProfile() {
    return Cached();
}

bool ReadScreenProfileAgain() {
    std::vector<std::uint8_t> now = ReadRootProperty();
    if (now == Cached())
        return false;
    // Cached() returns a reference, so this replaces the static itself.
    Cached() = std::move(now);
    return true;
}

void FollowScreenProfile() {
    ReadScreenProfileAgain();
    // Compared with what the views hold, not with the result above, so a change read earlier by a
    // separate ReadScreenProfileAgain still reaches them.
    if (ScreenColourProfile() == ScreenProfile())
        return;
    SetScreenColourProfile(ScreenProfile());
    for (wxWindow* window : wxTopLevelWindows)
        window->Refresh();
}
