#include "ui/tmCanvas.h"

#include "addons/zoom/FullScreen.h"
#include "model/display/CanvasOverlay.h"
#include "model/display/PictureCache.h"
#include "model/display/SelectionGrip.h"
#include "model/display/SelectionRatio.h"
#include "model/display/ZoomSteps.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/DocumentStatus.h"
#include "ui/tmMainWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(tmCanvas, wxScrolledWindow)
    EVT_MOUSE_EVENTS(tmCanvas::OnMouseEvent)
    EVT_MOUSE_CAPTURE_LOST(tmCanvas::OnCaptureLost)
    EVT_KEY_DOWN(tmCanvas::OnKeyDown)
    EVT_CHAR(tmCanvas::OnChar)
    EVT_SIZE(tmCanvas::OnSize)
wxEND_EVENT_TABLE()

tmCanvas::tmCanvas(CMirovaView* view, wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, 0, "panel"), m_View(view) {
    // Every pixel is painted in OnDraw, the background around the picture included.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(tmViewFullScreen::s_FullScreen ? FullScreenBackgroundColour()
                                                       : BackgroundColour());
}

wxRect tmCanvas::VisibleArea() const {
    int x = 0, y = 0;
    CalcUnscrolledPosition(0, 0, &x, &y);
    return wxRect(wxPoint(x, y), GetClientSize());
}

void tmCanvas::SetScrollArea(const wxSize& size, const wxPoint& start) {
    SetScrollbars(1, 1, size.x, size.y, start.x, start.y, true);
}

void tmCanvas::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                             int xPos, int yPos, bool noRefresh) {
    m_ScrollArea = wxSize(pixelsPerUnitX * noUnitsX, pixelsPerUnitY * noUnitsY);
    wxScrolledWindow::SetScrollbars(pixelsPerUnitX, pixelsPerUnitY, noUnitsX, noUnitsY, xPos, yPos,
                                    noRefresh);
}

void tmCanvas::OnDraw(wxDC& dc) {
    const wxRect visible = VisibleArea();
    const tmDocument* doc = Document();
    wxRect picture;
    if (doc) {
        const wxSize size = doc->m_ImageViewer.GetShownSize();
        picture = wxRect(doc->m_ImageViewer.PictureOrigin(),
                         PictureCache::ZoomedSize(size.x, size.y, doc->m_ImageViewer.GetZoom()));
    }
    // The background, in bands around the picture (drawn over it would flicker).
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    const wxRect inside = wxRect(picture).Intersect(visible); // Intersect changes its object
    if (inside.IsEmpty()) {
        dc.DrawRectangle(visible);
    } else {
        dc.DrawRectangle(visible.x, visible.y, visible.width, inside.y - visible.y);
        dc.DrawRectangle(visible.x, inside.GetBottom() + 1, visible.width,
                         visible.GetBottom() - inside.GetBottom());
        dc.DrawRectangle(visible.x, inside.y, inside.x - visible.x, inside.height);
        dc.DrawRectangle(inside.GetRight() + 1, inside.y, visible.GetRight() - inside.GetRight(),
                         inside.height);
    }
    dc.SetBrush(wxNullBrush);
    if (!m_View || !doc)
        return;
    const wxPoint origin = picture.GetPosition();
    m_View->DrawArea(dc, wxRect(visible.GetPosition() - origin, visible.GetSize()), origin);
}

void tmCanvas::OnChar(wxKeyEvent& event) {
    // GTK's input method takes printable keys without Ctrl before the menus' accelerators see
    // them: the plain keys the menus name (+, -, 1 for the zooms, Space for the next image) are
    // looked up here.
    const int modifiers = event.GetModifiers();
    if ((modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT) ||
        !SendMenuShortcut(wxACCEL_NORMAL, event.GetKeyCode(), event.GetUnicodeKey()))
        event.Skip();
}

bool tmCanvas::SendMenuShortcut(int flags, int code, wxChar unicode) {
    const wxFrame* frame = m_View ? wxDynamicCast(m_View->GetFrame(), wxFrame) : nullptr;
    const wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) {
            std::vector<wxAcceleratorEntry> accels(item->GetExtraAccels().begin(),
                                                   item->GetExtraAccels().end());
            if (const std::unique_ptr<wxAcceleratorEntry> named(item->GetAccel()); named)
                accels.push_back(*named);
            for (const wxAcceleratorEntry& accel : accels) {
                const int key = accel.GetKeyCode();
                if (accel.GetFlags() != flags ||
                    (key != code && (unicode == WXK_NONE || wxChar(key) != unicode)) ||
                    !item->IsEnabled())
                    continue;
                wxCommandEvent command(wxEVT_MENU, item->GetId());
                command.SetEventObject(this);
                // The command may close this canvas's document: nothing of it is used after.
                // Unhandled here, the key goes on to the menus' accelerators.
                return GetEventHandler()->ProcessEvent(command);
            }
        }
    }
    return false;
}

tmDocument* tmCanvas::Document() const {
    return m_View ? m_View->GetImageDocument() : nullptr;
}

wxPoint tmCanvas::ImagePixelAt(const wxPoint& client) const {
    const tmDocument* doc = Document();
    const float zoom = doc ? doc->m_ImageViewer.GetZoom() : 1.0f;
    const wxPoint origin = doc ? doc->m_ImageViewer.PictureOrigin() : wxPoint(0, 0);
    return overlay::ShownPixel(CalcUnscrolledPosition(client) - origin, zoom);
}

std::vector<wxRect> tmCanvas::OverlayExtents() const {
    std::vector<wxRect> extents;
    const tmDocument* doc = Document();
    if (!doc)
        return extents;
    // The size alone: a preview effect is never computed in full for this.
    const wxSize size = doc->m_ImageViewer.GetShownSize();
    if (size.x <= 0 || size.y <= 0)
        return extents;
    // In the picture's own device pixels, then back in client coordinates.
    const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
    wxRect visible = VisibleArea();
    visible.Offset(-origin.x, -origin.y);
    extents = overlay::Extents(doc->m_Selection, doc->m_Pointer, size, doc->m_ImageViewer.GetZoom(),
                               visible);
    for (wxRect& r : extents) {
        r.Offset(-visible.x, -visible.y);
        r.Inflate(1);
    }
    return extents;
}

void tmCanvas::RepaintOverlay(const std::vector<wxRect>& before) {
    // Painted in the toolkit's own drawing pass, not forced here with Update(): with a window
    // manager, paints forced from the mouse handler were seen to leave old crosshairs on the
    // screen.
    for (const wxRect& r : before)
        RefreshRect(r, false);
    for (const wxRect& r : OverlayExtents())
        RefreshRect(r, false);
}

void tmCanvas::TrackPointer() {
    tmDocument* doc = Document();
    if (!doc)
        return;
    const tmImage& image = doc->m_ImageHandler.m_Current;
    const std::vector<wxRect> before = OverlayExtents();
    const wxPoint client = ScreenToClient(wxGetMousePosition());
    const bool over = wxRect(GetClientSize()).Contains(client) && image.IsOk();
    tmPointer& pointer = doc->m_Pointer;
    if (over) {
        const wxPoint p = ImagePixelAt(client);
        pointer.SetPosition(std::clamp(p.x, 0, image.GetWidth() - 1),
                            std::clamp(p.y, 0, image.GetHeight() - 1));
    }
    pointer.SetVisible(over);
    RepaintOverlay(before);
    ShowStatus(doc);
}

void tmCanvas::ShowStatus(const tmDocument* doc) {
    ShowDocumentStatus(MainWindowOf(this), doc);
}

void tmCanvas::ScrollBy(int dx, int dy) {
    const wxRect visible = VisibleArea();
    const int x = std::clamp(visible.x + dx, 0, std::max(0, m_ScrollArea.x - visible.width));
    const int y = std::clamp(visible.y + dy, 0, std::max(0, m_ScrollArea.y - visible.height));
    if (x == visible.x && y == visible.y)
        return;
    Scroll(x, y);
    TrackPointer();
}

void tmCanvas::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A fitted picture is fitted again; a smaller one is centred anew.
    if (tmDocument* doc = Document())
        doc->m_ImageViewer.WindowResized();
    // What lay along the old edges (the crosshair and outline stop there) is drawn anew.
    Refresh(false);
}

void tmCanvas::OnKeyDown(wxKeyEvent& event) {
    // Alt with an arrow steps through the folder. Sent from here: GTK's notebook of document
    // windows takes these keys for moving its tabs before the menus' accelerators see them.
    if (event.AltDown()) {
        const int code = event.GetKeyCode();
        const bool arrow =
            code == WXK_LEFT || code == WXK_RIGHT || code == WXK_UP || code == WXK_DOWN;
        if (!arrow || event.GetModifiers() != wxMOD_ALT ||
            !SendMenuShortcut(wxACCEL_ALT, code, WXK_NONE))
            event.Skip();
        return;
    }
    const wxSize client = GetClientSize();
    const int page = std::max(kLinePixels, client.y - kLinePixels);
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        ScrollBy(-kLinePixels, 0);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        ScrollBy(kLinePixels, 0);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        ScrollBy(0, -kLinePixels);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        ScrollBy(0, kLinePixels);
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        ScrollBy(0, -page);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        ScrollBy(0, page);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        ScrollBy(-m_ScrollArea.x, -m_ScrollArea.y);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        ScrollBy(m_ScrollArea.x, m_ScrollArea.y);
        break;
    case WXK_ESCAPE:
        // Full screen takes Escape first, to leave it.
        if (tmDocument* doc = Document();
            doc && !tmViewFullScreen::s_FullScreen && doc->m_Selection.m_Selected) {
            const std::vector<wxRect> before = OverlayExtents();
            doc->m_Selection.Hide();
            RepaintOverlay(before);
        } else {
            event.Skip();
        }
        break;
    default:
        // Everything else (Escape and the menu shortcuts above all) goes on to the accelerators.
        event.Skip();
        break;
    }
}

void tmCanvas::OnWheel(wxMouseEvent& event) {
    tmDocument* doc = Document();
    const int delta = event.GetWheelDelta();
    if (!doc || delta <= 0)
        return;
    if (event.ControlDown()) {
        m_WheelZoom += event.GetWheelRotation();
        const int steps = m_WheelZoom / delta;
        m_WheelZoom -= steps * delta;
        if (steps == 0)
            return;
        tmImageViewer& viewer = doc->m_ImageViewer;
        const float zoom = StepZoomLevel(viewer.GetZoom(), steps);
        if (zoom == viewer.GetZoom())
            return;
        viewer.ZoomAround(zoom, event.GetPosition());
        doc->UpdateAllViews(nullptr, nullptr);
        TrackPointer();
        return;
    }
    const bool horizontal = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.ShiftDown();
    const int extent = horizontal ? GetClientSize().x : GetClientSize().y;
    // A positive rotation (wheel away from the user, or tilted left) moves towards the start;
    // the toolkit reports a horizontal axis the other way round.
    double lines = double(event.GetWheelRotation()) / delta;
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        lines = -lines;
    double pixels =
        event.IsPageScroll() ? lines * extent : lines * event.GetLinesPerAction() * kLinePixels;
    m_WheelLines += pixels;
    const int whole = int(m_WheelLines);
    m_WheelLines -= whole;
    if (horizontal)
        ScrollBy(-whole, 0);
    else
        ScrollBy(0, -whole);
}

void tmCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Another window took the mouse mid-drag: end the drag where it stands.
    m_Gesture = Gesture::kNone;
    tmDocument* doc = Document();
    if (!doc)
        return;
    const bool inHand = doc->m_Selection.m_InHand;
    doc->m_Selection.m_InHand = false;
    if (doc->m_Selection.IsDragging())
        doc->m_Selection.EndDrag();
    if (inHand)
        Refresh(false, nullptr);
}

void tmCanvas::OnMouseEvent(wxMouseEvent& event) {
    tmDocument* doc = Document();
    if (!doc)
        return;
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        OnWheel(event);
        return;
    }
    const tmImage image = doc->m_ImageHandler.m_Current;
    if (!image.IsOk())
        return;

    // Where the event happened, taken before anything scrolls: in device pixels of the whole
    // scroll area, and as the image pixel shown there.
    const wxPoint logical = CalcUnscrolledPosition(event.GetPosition());
    const wxPoint pixel = ImagePixelAt(event.GetPosition());
    const std::vector<wxRect> before = OverlayExtents();

    if (Pan(event))
        return;
    bool scrolled = ScrollWithDrag(logical, doc->m_Selection);
    if (event.LeftDown())
        SetFocus(); // the keys go to the canvas that was last clicked
    if (!ShowPopupMenu(event))
        return;
    // The crosshair and the selection's corners stay on the image.
    const wxPoint inside(std::max(0, std::min(pixel.x, image.GetWidth() - 1)),
                         std::max(0, std::min(pixel.y, image.GetHeight() - 1)));
    bool redraw = MoveCrosshair(event, inside, doc->m_Pointer);
    redraw |= DragSelection(event, pixel, image.GetSize(), doc->m_Selection, doc->m_Pointer);
    // A drag that began with this very event, already beyond the window, scrolls now: no
    // further motion may come while the pointer rests there.
    if (!scrolled)
        scrolled = ScrollWithDrag(logical, doc->m_Selection);
    ShowCursorFor(event, *doc);
    ShowMouseChanges(doc, before, scrolled, redraw);
}

unsigned tmCanvas::SelectionPartAt(const wxPoint& client, const tmDocument& doc) const {
    const tmSelectionHandler& selection = doc.m_Selection;
    if (!selection.m_Selected)
        return grip::kNone;
    const wxPoint device = CalcUnscrolledPosition(client) - doc.m_ImageViewer.PictureOrigin();
    return grip::HitTest(selection.Bounds(), doc.m_ImageViewer.GetZoom(), device);
}

void tmCanvas::ShowCursorFor(const wxMouseEvent& event, const tmDocument& doc) {
    if (event.GetEventType() != wxEVT_MOTION || event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    // What a press here would do: move, resize along an edge or corner, or start anew.
    const unsigned part = SelectionPartAt(event.GetPosition(), doc);
    wxStockCursor cursor = wxCURSOR_CROSS;
    const bool horizontal = part & (grip::kLeft | grip::kRight);
    const bool vertical = part & (grip::kTop | grip::kBottom);
    if (part == grip::kInside)
        cursor = wxCURSOR_SIZING;
    else if (horizontal && vertical)
        cursor = part == (grip::kLeft | grip::kTop) || part == (grip::kRight | grip::kBottom)
                     ? wxCURSOR_SIZENWSE
                     : wxCURSOR_SIZENESW;
    else if (horizontal)
        cursor = wxCURSOR_SIZEWE;
    else if (vertical)
        cursor = wxCURSOR_SIZENS;
    SetPointerShape(cursor);
}

void tmCanvas::SetPointerShape(wxStockCursor cursor) {
    if (cursor == m_Cursor)
        return;
    m_Cursor = cursor;
    SetCursor(wxCursor(cursor));
}

bool tmCanvas::Pan(const wxMouseEvent& event) {
    if (event.MiddleDown() || (event.LeftDown() && event.ControlDown())) {
        m_Gesture = Gesture::kPan;
        m_PressAt = event.GetPosition();
        m_PanStart = VisibleArea().GetPosition();
        if (!HasCapture())
            CaptureMouse();
        SetPointerShape(wxCURSOR_HAND);
        SetFocus();
        return true;
    }
    if (m_Gesture != Gesture::kPan)
        return false;
    if (event.Dragging()) {
        // The picture follows the hand: the view moves the other way.
        const wxPoint target = m_PanStart - (event.GetPosition() - m_PressAt);
        const wxPoint now = VisibleArea().GetPosition();
        ScrollBy(target.x - now.x, target.y - now.y);
        if (VisibleArea().GetPosition() != now)
            Refresh(false, nullptr);
    }
    if (event.MiddleUp() || event.LeftUp()) {
        m_Gesture = Gesture::kNone;
        if (HasCapture())
            ReleaseMouse();
        SetPointerShape(wxCURSOR_CROSS);
    }
    return true;
}

bool tmCanvas::ScrollWithDrag(const wxPoint& logical, const tmSelectionHandler& selection) {
    if (!selection.IsDragging())
        return false;
    // Just far enough to bring the spot into view. Compared in device pixels: the view start is
    // in device pixels at every zoom.
    const wxRect visible = VisibleArea();
    if (visible.Contains(logical))
        return false;
    int nx = visible.x, ny = visible.y;
    if (logical.x > visible.GetRight())
        nx = logical.x - visible.width + 1;
    if (logical.y > visible.GetBottom())
        ny = logical.y - visible.height + 1;
    if (logical.x < visible.x)
        nx = logical.x;
    if (logical.y < visible.y)
        ny = logical.y;
    Scroll(std::max(0, nx), std::max(0, ny));
    return VisibleArea().GetPosition() != visible.GetPosition();
}

bool tmCanvas::ShowPopupMenu(const wxMouseEvent& event) {
    if (!event.Button(wxMOUSE_BTN_RIGHT))
        return true;
    tmMainWindow* main = MainWindowOf(this);
    if (wxMenu* menu = main ? main->CanvasPopupMenu() : nullptr)
        PopupMenu(menu);
    // The chosen command may have closed this document.
    return m_View != nullptr;
}

bool tmCanvas::MoveCrosshair(const wxMouseEvent& event, const wxPoint& pixel, tmPointer& pointer) {
    bool changed = false;
    if (event.Entering()) {
        // The pointer may come in without moving (a window that closed over it): the crosshair
        // shows where it is, not where it last left.
        if (!event.ButtonIsDown(wxMOUSE_BTN_ANY))
            pointer.SetPosition(pixel.x, pixel.y);
        pointer.SetVisible(true);
        changed = true;
    }
    if (event.GetEventType() == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        pointer.SetPosition(pixel.x, pixel.y);
        pointer.SetVisible(true);
        changed = true;
    }
    if (event.Leaving()) {
        pointer.SetVisible(false);
        changed = true;
    }
    return changed;
}

namespace {

// The corner opposite `anchor` of a new selection dragged to `pointer` at the chosen ratio.
wxPoint RatioCorner(const wxPoint& anchor, const wxPoint& pointer, ratio::Ratio held,
                    const wxSize& imageSize) {
    const wxRect r = ratio::DrawFrom(anchor, pointer, held, imageSize);
    return wxPoint(r.x == anchor.x ? r.GetRight() : r.x, r.y == anchor.y ? r.GetBottom() : r.y);
}

} // namespace

bool tmCanvas::DragSelection(const wxMouseEvent& event, const wxPoint& pixel,
                             const wxSize& imageSize, tmSelectionHandler& selection,
                             tmPointer& pointer) {
    // The corners and the crosshair stay on the image; a move or resize goes by the pointer's
    // own pixel, so that it follows the hand beyond the edges too.
    const wxPoint inside(std::clamp(pixel.x, 0, imageSize.x - 1),
                         std::clamp(pixel.y, 0, imageSize.y - 1));
    if (event.LeftDown()) {
        const tmDocument* doc = Document();
        m_Held = doc ? SelectionPartAt(event.GetPosition(), *doc) : grip::kNone;
        m_Gesture = m_Held != grip::kNone ? Gesture::kEdit : Gesture::kClick;
        m_PressAt = event.GetPosition();
        m_PressPixel = pixel;
        m_PressBounds = selection.Bounds();
        m_Dragged = false;
        if (!HasCapture())
            CaptureMouse();
        pointer.SetPosition(inside.x, inside.y);
        return true;
    }
    bool changed = false;
    if (event.Dragging() && event.LeftIsDown() && m_Gesture != Gesture::kNone) {
        pointer.SetPosition(inside.x, inside.y);
        const wxPoint moved = event.GetPosition() - m_PressAt;
        m_Dragged = m_Dragged || std::max(std::abs(moved.x), std::abs(moved.y)) >= kDragPixels;
        if (m_Gesture == Gesture::kClick && m_Dragged) {
            selection.BeginDrag(std::clamp(m_PressPixel.x, 0, imageSize.x - 1),
                                std::clamp(m_PressPixel.y, 0, imageSize.y - 1));
            m_Gesture = Gesture::kNew;
        }
        const ratio::Ratio held = ratio::RatioOf(ratio::Chosen(), imageSize);
        if (m_Gesture == Gesture::kNew) {
            const wxPoint corner = RatioCorner(selection.FirstCorner(), pixel, held, imageSize);
            selection.DragTo(corner.x, corner.y);
        } else if (m_Gesture == Gesture::kEdit && m_Dragged) {
            selection.SetBounds(
                ratio::Resize(m_PressBounds, m_Held, pixel - m_PressPixel, held, imageSize));
        }
        selection.m_InHand =
            m_Gesture == Gesture::kNew || (m_Gesture == Gesture::kEdit && m_Dragged);
        changed = true;
    }
    if (event.LeftUp() && m_Gesture != Gesture::kNone) {
        pointer.SetPosition(inside.x, inside.y);
        if (m_Gesture == Gesture::kNew && selection.IsDragging()) {
            const wxPoint corner =
                RatioCorner(selection.FirstCorner(), pixel,
                            ratio::RatioOf(ratio::Chosen(), imageSize), imageSize);
            selection.EndDrag(corner.x, corner.y);
        } else if (!m_Dragged) {
            selection.Hide(); // a click without a drag selects nothing
        }
        selection.m_InHand = false;
        m_Gesture = Gesture::kNone;
        if (HasCapture())
            ReleaseMouse();
        changed = true;
    }
    return changed;
}

void tmCanvas::ShowMouseChanges(const tmDocument* doc, const std::vector<wxRect>& before,
                                bool scrolled, bool redraw) {
    if (scrolled) {
        // The scroll moved the old overlay with the picture: draw the whole view anew.
        Refresh(false, nullptr);
    } else if (redraw) {
        RepaintOverlay(before);
    }
    if (redraw || scrolled)
        ShowStatus(doc);
}
