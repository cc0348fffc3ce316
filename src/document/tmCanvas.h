#pragma once
#include <wx/scrolwin.h>

class CMirovaView;

// The scrolled window that shows a document's picture and turns the mouse into a selection
// rectangle and a crosshair.
class tmCanvas : public wxScrolledWindow {
public:
    tmCanvas(CMirovaView* view, wxWindow* parent, const wxPoint& pos, const wxSize& size);

    void OnDraw(wxDC& dc) override;
    void OnMouseEvent(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    // The visible part of the scroll area, in unscaled scrolled coordinates.
    wxRect VisibleArea() const;

    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                       int xPos = 0, int yPos = 0, bool noRefresh = false) override;
    // The size of the scroll area last set, in pixels (whatever the window's own size).
    wxSize ScrollArea() const { return m_ScrollArea; }

    CMirovaView* m_View = nullptr;

private:
    wxSize m_ScrollArea;

    wxDECLARE_EVENT_TABLE();
};
