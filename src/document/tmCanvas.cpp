/*
 * Shows a document's picture through its view and turns mouse events into the document's pointer
 * position and selection rectangle. OnMouseEvent converts each event to picture pixels, scrolls
 * while a drag is in progress and updates the pointer and selection. It then repaints only the
 * strips the overlays covered before and after the change. OnCaptureLost ends a drag with the
 * selection as it stands. SetScrollbars records the area size for ScrollArea. Each handler returns
 * early when m_View is null.
 */
#include "document/tmCanvas.h"

#include "app/tmApp.h"
#include "app/tmFrame.h"
#include "document/CMirovaView.h"
#include "document/tmDocument.h"

#include <cmath>
#include <vector>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(tmCanvas, wxScrolledWindow) EVT_MOUSE_EVENTS(tmCanvas::OnMouseEvent)
    EVT_MOUSE_CAPTURE_LOST(tmCanvas::OnCaptureLost) wxEND_EVENT_TABLE()

        namespace {

    // Device strips (client coordinates) that the crosshair and the selection rectangle cover.
    std::vector<wxRect> OverlayStrips(const tmDocument& doc, float zoom, const wxPoint& scroll,
                                      const wxSize& client) {
        // Returns nothing for a picture that is not loaded. Otherwise it returns two strips for
        // the crosshair and four for the selection's edges, in client coordinates.
        std::vector<wxRect> strips;
        const tmImage& image = doc.m_ImageViewer.GetShownImage();
        if (!image.IsOk())
            return strips;
        // The pad covers a line drawn one zoomed pixel wide: at zoom 3 the pad is 5, so a line at
        // device row 30 refreshes rows 25 to 35.
        const int pad = 2 + int(std::ceil(zoom));
        auto horizontal = [&](int y, int x0, int x1) {
            // Starts are floored and ends ceiled, so a fractional zoom widens the strip rather
            // than cutting it; x1 = 7 at zoom 1.5 ends at 11.
            const int dy = int(std::floor(y * double(zoom))) - scroll.y;
            const int dx0 = int(std::floor(x0 * double(zoom))) - scroll.x;
            const int dx1 = int(std::ceil(x1 * double(zoom))) - scroll.x;
            strips.emplace_back(dx0 - pad, dy - pad, dx1 - dx0 + 2 * pad, 2 * pad + 1);
        };
        auto vertical = [&](int x, int y0, int y1) {
            const int dx = int(std::floor(x * double(zoom))) - scroll.x;
            const int dy0 = int(std::floor(y0 * double(zoom))) - scroll.y;
            const int dy1 = int(std::ceil(y1 * double(zoom))) - scroll.y;
            strips.emplace_back(dx - pad, dy0 - pad, 2 * pad + 1, dy1 - dy0 + 2 * pad);
        };
        if (doc.m_Pointer.IsVisible()) {
            horizontal(doc.m_Pointer.m_Y, 0, image.GetWidth());
            vertical(doc.m_Pointer.m_X, 0, image.GetHeight());
        }
        const tmSelectionHandler& s = doc.m_Selection;
        if (s.m_Selected) {
            const wxRect r(wxPoint(s.m_X1, s.m_Y1), wxPoint(s.m_X2, s.m_Y2));
            // The bottom and right edges sit one past the last selected pixel, hence the +1 on
            // those sides and on the ends.
            horizontal(r.GetTop(), r.GetLeft(), r.GetRight() + 1);
            horizontal(r.GetBottom() + 1, r.GetLeft(), r.GetRight() + 1);
            vertical(r.GetLeft(), r.GetTop(), r.GetBottom() + 1);
            vertical(r.GetRight() + 1, r.GetTop(), r.GetBottom() + 1);
        }
        const wxRect clientRect(client);
        // Strips outside the window become empty rectangles.
        for (auto& strip : strips)
            strip = strip.Intersect(clientRect);
        return strips;
    }

} // namespace

tmCanvas::tmCanvas(CMirovaView* view, wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, 0, "panel"), m_View(view) {}

wxRect tmCanvas::VisibleArea() const {
    int x = 0, y = 0;
    CalcUnscrolledPosition(0, 0, &x, &y);
    return wxRect(wxPoint(x, y), GetClientSize());
}

void tmCanvas::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                             int xPos, int yPos, bool noRefresh) {
    // Kept in pixels: 10 pixels per unit times 50 units gives 500.
    m_ScrollArea = wxSize(pixelsPerUnitX * noUnitsX, pixelsPerUnitY * noUnitsY);
    wxScrolledWindow::SetScrollbars(pixelsPerUnitX, pixelsPerUnitY, noUnitsX, noUnitsY, xPos, yPos,
                                    noRefresh);
}

void tmCanvas::OnDraw(wxDC& dc) {
    if (m_View)
        m_View->DrawArea(dc, VisibleArea());
}

void tmCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Another window took the mouse mid-drag: end the drag where it stands.
    if (!m_View)
        return;
    if (tmDocument* doc = m_View->GetImageDocument(); doc && !doc->m_Selection.m_StartNew) {
        doc->m_Selection.m_StartNew = true;
        doc->m_Selection.Normalize();
        Refresh(false, nullptr);
    }
}

void tmCanvas::OnMouseEvent(wxMouseEvent& event) {
    if (!m_View)
        return;
    tmDocument* doc = m_View->GetImageDocument();
    if (!doc)
        return;

    wxClientDC dc(this);
    PrepareDC(dc);
    const wxPoint logical = event.GetLogicalPosition(dc);

    const tmImage image = doc->m_ImageHandler.m_Current;
    const float zoom = doc->m_ImageViewer.GetZoom();
    // Logical position divided by zoom gives the picture pixel: 45 at zoom 2 gives 22.
    int x = int(logical.x / double(zoom));
    int y = int(logical.y / double(zoom));
    if (!image.IsOk())
        return;
    const int w = image.GetWidth();
    const int h = image.GetHeight();

    int scrollX = 0, scrollY = 0;
    CalcUnscrolledPosition(0, 0, &scrollX, &scrollY);
    const std::vector<wxRect> before =
        OverlayStrips(*doc, zoom, wxPoint(scrollX, scrollY), GetClientSize());

    tmSelectionHandler& selection = doc->m_Selection;
    tmPointer& pointer = doc->m_Pointer;

    // m_StartNew false means a drag is in progress; a point outside the shown rectangle moves the
    // view start toward it.
    if (!selection.m_StartNew) {
        int vx = 0, vy = 0;
        GetViewStart(&vx, &vy);
        int cw = 0, ch = 0;
        GetClientSize(&cw, &ch);
        if (!wxRect(vx, vy, cw, ch).Contains(x, y)) {
            int nx = vx, ny = vy;
            if (x > vx + cw)
                nx = x - cw;
            if (y > vy + ch)
                ny = y - ch;
            if (x < vx)
                nx = x;
            if (y < vy)
                ny = y;
            if (nx - cw > w)
                nx = w - cw;
            if (ny - ch > h)
                ny = h - ch;
            Scroll(nx, ny);
            Refresh(true, nullptr);
        }
    }

    if (event.Button(wxMOUSE_BTN_LEFT)) {
        // Tested before clamping: a left click beyond the picture's right or bottom edge drops the
        // selection.
        if (x > w || y > h)
            selection.m_Selected = false;
        Refresh(false, nullptr);
    }

    if (event.Button(wxMOUSE_BTN_RIGHT)) {
        if (tmFrame* frame = GetMainFrame(); frame && frame->m_PopupMenu)
            PopupMenu(frame->m_PopupMenu);
        // The chosen command may have closed this document.
        if (!m_View)
            return;
    }

    // Clamping to 0..w-1 and 0..h-1 keeps the pointer and selection corners on real pixels.
    if (x > w - 1)
        x = w - 1;
    if (y > h - 1)
        y = h - 1;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;

    bool redraw = false;
    if (event.Entering()) {
        pointer.SetVisible(true);
        redraw = true;
    }
    // Plain motion only moves the pointer; motion with the left button held is handled by the
    // LeftIsDown branch.
    if (event.GetEventType() == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        pointer.SetPosition(x, y);
        redraw = true;
    }
    if (event.Leaving()) {
        pointer.SetVisible(false);
        redraw = true;
    }
    // Release ends the drag: sets the far corner, normalizes the corners and gives the mouse back.
    if (event.LeftUp() && !selection.m_StartNew) {
        pointer.SetPosition(x, y);
        selection.m_X2 = x;
        selection.m_Y2 = y;
        selection.m_StartNew = true;
        selection.Normalize();
        selection.m_Selected = true;
        if (HasCapture())
            ReleaseMouse();
        redraw = true;
    }
    if (event.LeftIsDown()) {
        pointer.SetPosition(x, y);
        // The first event with the left button down starts a selection here and captures the
        // mouse, so the drag keeps reporting outside the window.
        if (selection.m_StartNew) {
            selection.m_X1 = x;
            selection.m_Y1 = y;
            selection.m_StartNew = false;
            selection.m_Selected = true;
            if (!HasCapture())
                CaptureMouse();
        }
        selection.m_X2 = x;
        selection.m_Y2 = y;
        redraw = true;
    }

    if (redraw) {
        // The scroll position is read again after the scrolling above. Old and new strips are both
        // refreshed so stale overlays are erased, and Update paints them at once.
        CalcUnscrolledPosition(0, 0, &scrollX, &scrollY);
        for (const wxRect& strip : before)
            RefreshRect(strip, false);
        for (const wxRect& strip :
             OverlayStrips(*doc, zoom, wxPoint(scrollX, scrollY), GetClientSize()))
            RefreshRect(strip, false);
        Update();
    }
}
