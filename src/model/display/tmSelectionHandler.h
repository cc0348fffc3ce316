#pragma once
#include <wx/gdicmn.h>
#include <wx/object.h>

class tmDocument;

// The rectangle the user drags on the canvas, in image coordinates, both corners included.
// A drag starts at one corner and moves the other until the button is let go.
class tmSelectionHandler : public wxObject {
public:
    tmSelectionHandler() = default;

    // Whether a drag is under way (the next button press would not start a new one).
    bool IsDragging() const { return !m_StartNew; }
    // Starts a drag at (x, y): that is the first corner, and the selection shows from now on.
    void BeginDrag(int x, int y);
    // Moves the second corner to (x, y).
    void DragTo(int x, int y);
    // Ends the drag with the second corner at (x, y), corners in order, the selection shown.
    void EndDrag(int x, int y);
    // Ends the drag where it stands (another window took the mouse, or the image changed
    // under it), corners in order.
    void EndDrag();
    // Nothing is selected any more; the corners stay where they were.
    void Hide() { m_Selected = false; }
    // Selects `bounds` (image pixels) at once, as a finished drag would.
    void SetBounds(const wxRect& bounds);

    // The corner a drag started at, and the one it moved.
    wxPoint FirstCorner() const { return wxPoint(m_X1, m_Y1); }
    wxPoint SecondCorner() const { return wxPoint(m_X2, m_Y2); }
    // The rectangle between the corners, both included, whatever their order.
    wxRect Bounds() const { return wxRect(FirstCorner(), SecondCorner()); }

    // Puts the corners in order: m_X1 <= m_X2, m_Y1 <= m_Y2.
    void Normalize();

    // The selected rectangle clipped to an image of the given size; empty when nothing usable
    // is selected (no selection, or no overlap with the image).
    wxRect UsableRect(int imageWidth, int imageHeight) const;

    tmDocument* m_Document = nullptr;
    // The mouse holds the selection (drawing, moving or resizing it): its thirds show.
    bool m_InHand = false;
    bool m_StartNew = true;
    bool m_Selected = false;
    int m_X1 = 0, m_Y1 = 0;
    int m_X2 = 0, m_Y2 = 0;

private:
    wxDECLARE_CLASS(tmSelectionHandler);
};
