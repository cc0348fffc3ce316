#pragma once
#include <wx/gdicmn.h>

// The scrolled window a document is shown in, as the document sees it. The window belongs to
// the user interface; the document only sizes its scroll area, reads what is visible and asks
// for the crosshair to follow the picture, so it reaches the window through this alone.
class tmScrollArea {
public:
    // The visible part of the scroll area, in unscaled scrolled coordinates: the position is
    // the scroll position, the size the window's client size.
    virtual wxRect VisibleArea() const = 0;
    // Makes the scroll area `size` pixels (one pixel per scroll unit) and scrolls so that
    // `start` is the top-left visible point, without repainting yet.
    virtual void SetScrollArea(const wxSize& size, const wxPoint& start) = 0;
    // Puts the crosshair where the mouse is now (or hides it when the mouse is elsewhere) after
    // the picture moved under a resting pointer, repainting what changed.
    virtual void TrackPointer() = 0;

protected:
    // Never deleted through this interface: the window's owner ends its life.
    ~tmScrollArea() = default;
};
