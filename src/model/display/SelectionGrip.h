#pragma once
#include <wx/gdicmn.h>

// What a press near an existing selection takes hold of, and where dragging it leads. The
// selection is in image pixels, both corners included; the press in device pixels of the
// zoomed picture, so the reach of an edge is the same on the screen at every zoom.
namespace grip {

// Bits: the edges a press holds (a corner holds two), or the whole selection to move it.
enum : unsigned { kNone = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kInside = 16 };

// How far from the outline, in screen pixels, a press still takes an edge.
inline constexpr int kReach = 4;

// The part of `selection` a press at `device` holds at `zoom`: edges within kReach of the
// outline, else the inside, else nothing.
unsigned HitTest(const wxRect& selection, float zoom, const wxPoint& device);

// `start` after the held part moved by `delta` image pixels, kept within an image of `image`
// pixels: moving keeps the size, an edge stops at the opposite one.
wxRect Drag(const wxRect& start, unsigned held, const wxPoint& delta, const wxSize& image);

} // namespace grip
