#pragma once
#include <wx/gdicmn.h>
#include <wx/object.h>

class wxDC;

// The pixel under the mouse and whether its crosshair is shown.
class tmPointer : public wxObject {
public:
    tmPointer() = default;

    void SetPosition(int x, int y) {
        m_X = x;
        m_Y = y;
    }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }

    // White lines overdrawn with black dashes, from 0 to the far edge of `area`.
    void Draw(wxDC& dc, const wxRect& area) const;

    int m_X = 0, m_Y = 0;
    bool m_Visible = false;
};
