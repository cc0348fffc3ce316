#pragma once
#include <wx/gdicmn.h>
#include <wx/object.h>

class tmDocument;

// The rectangle the user drags on the canvas, in image coordinates, both corners included.
class tmSelectionHandler : public wxObject {
public:
    tmSelectionHandler() = default;

    // Puts the corners in order: m_X1 <= m_X2, m_Y1 <= m_Y2.
    void Normalize();

    // The selected rectangle clipped to an image of the given size; empty when nothing usable
    // is selected (no selection, equal corners, or no overlap with the image).
    wxRect UsableRect(int imageWidth, int imageHeight) const;

    tmDocument* m_Document = nullptr;
    bool m_StartNew = true;
    bool m_Selected = false;
    int m_X1 = 0, m_Y1 = 0;
    int m_X2 = 0, m_Y2 = 0;

private:
    wxDECLARE_CLASS(tmSelectionHandler);
};
