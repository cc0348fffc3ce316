/*
 * Turns a press in device pixels into the grip bits it holds and applies a drag of those bits in
 * image pixels. HitTest measures against the selection's outline on screen and combines one edge
 * test per axis, so a corner holds two bits. Drag clamps every edge to the image and to the
 * opposite edge.
 */
#include "model/display/SelectionGrip.h"

#include "model/display/CanvasOverlay.h"

#include <algorithm>
#include <cstdlib>

namespace grip {

namespace {

// Which of the two edges [low, high] (device pixels of the outline) `at` is near along one axis:
// `lowBit`, `highBit` or none; the nearer one when both are (a thin selection).
unsigned NearEdge(int at, int low, int high, unsigned lowBit, unsigned highBit) {
    // With an outline from x 10 to 50, a press at 12 gives toLow 2, within kReach, so kLeft; with
    // edges at 10 and 13 it gives kRight, being nearer.
    const int toLow = std::abs(at - low);
    const int toHigh = std::abs(at - high);
    if (toLow > kReach && toHigh > kReach)
        return kNone;
    return toLow <= toHigh ? lowBit : highBit;
}

} // namespace

unsigned HitTest(const wxRect& selection, float zoom, const wxPoint& device) {
    if (selection.IsEmpty() || zoom <= 0)
        return kNone;
    const wxRect outline = overlay::DeviceSpan(selection, zoom);
    wxRect reach = outline;
    reach.Inflate(kReach);
    // Without this, a press far past the right end but level with the top edge would still take
    // kTop.
    if (!reach.Contains(device))
        return kNone;
    const unsigned edges = NearEdge(device.x, outline.x, outline.GetRight(), kLeft, kRight) |
                           NearEdge(device.y, outline.y, outline.GetBottom(), kTop, kBottom);
    if (edges != kNone)
        return edges;
    // Edges win over the inside, so a press just within the outline near an edge resizes rather
    // than moves.
    return outline.Contains(device) ? kInside : kNone;
}

wxRect Drag(const wxRect& start, unsigned held, const wxPoint& delta, const wxSize& image) {
    int left = start.x, top = start.y, right = start.GetRight(), bottom = start.GetBottom();
    if (held & kInside) {
        // The move keeps both edges in the image: left 3, right 90 in a 100-wide image allows dx
        // from -3 to 9.
        const int dx = std::clamp(delta.x, -left, image.x - 1 - right);
        const int dy = std::clamp(delta.y, -top, image.y - 1 - bottom);
        return wxRect(left + dx, top + dy, start.width, start.height);
    }
    if (held & kLeft)
        left = std::clamp(left + delta.x, 0, right);
    if (held & kRight)
        right = std::clamp(right + delta.x, left, image.x - 1);
    if (held & kTop)
        top = std::clamp(top + delta.y, 0, bottom);
    if (held & kBottom)
        bottom = std::clamp(bottom + delta.y, top, image.y - 1);
    // Built from inclusive corners, so an edge dragged onto its opposite leaves a selection one
    // pixel wide.
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

} // namespace grip
