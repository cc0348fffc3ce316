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

    CMirovaView* m_View = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
