#pragma once
#include <vector>
#include <wx/scrolwin.h>

class CMirovaView;
class tmDocument;

// The scrolled window that shows a document's picture and turns the mouse into a selection
// rectangle and a crosshair; the wheel and the keys move and zoom the view.
class tmCanvas : public wxScrolledWindow {
public:
    // One wheel line and one arrow-key step, in screen pixels.
    static constexpr int kLinePixels = 40;

    tmCanvas(CMirovaView* view, wxWindow* parent, const wxPoint& pos, const wxSize& size);

    void OnDraw(wxDC& dc) override;
    void OnMouseEvent(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    // The visible part of the scroll area, in unscaled scrolled coordinates.
    wxRect VisibleArea() const;

    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                       int xPos = 0, int yPos = 0, bool noRefresh = false) override;
    // The size of the scroll area last set, in pixels (whatever the window's own size).
    wxSize ScrollArea() const { return m_ScrollArea; }

    // Puts the crosshair where the mouse is now (or hides it when the mouse is elsewhere) after
    // the picture moved under a resting pointer, repainting what changed.
    void TrackPointer();

    CMirovaView* m_View = nullptr;

private:
    tmDocument* Document() const;
    // The image pixel under a client position, not clamped.
    wxPoint ImagePixelAt(const wxPoint& client) const;
    // Where the selection outline and the crosshair lie now, in client coordinates.
    std::vector<wxRect> OverlayExtents() const;
    void RepaintOverlay(const std::vector<wxRect>& before);
    void ScrollBy(int dx, int dy);
    void OnWheel(wxMouseEvent& event);

    wxSize m_ScrollArea;
    // Wheel rotation not yet worth a whole scroll step or zoom level.
    double m_WheelLines = 0;
    int m_WheelZoom = 0;

    wxDECLARE_EVENT_TABLE();
};
