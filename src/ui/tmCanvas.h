#pragma once
#include "model/display/tmScrollArea.h"

#include <vector>
#include <wx/cursor.h>
#include <wx/scrolwin.h>

class CMirovaView;
class tmDocument;
class tmPointer;
class tmSelectionHandler;

// The scrolled window that shows a document's picture and turns the mouse into a selection
// rectangle and a crosshair; the wheel and the keys move and zoom the view.
class tmCanvas : public wxScrolledWindow, public tmScrollArea {
public:
    // One wheel line and one arrow-key step, in screen pixels.
    static constexpr int kLinePixels = 40;
    // Around a picture smaller than the window: a neutral grey that changes no colour's look.
    static wxColour BackgroundColour() { return wxColour(96, 96, 96); }
    // In full screen nothing but the picture is lit.
    static wxColour FullScreenBackgroundColour() { return *wxBLACK; }

    tmCanvas(CMirovaView* view, wxWindow* parent, const wxPoint& pos, const wxSize& size);

    void OnDraw(wxDC& dc) override;
    void OnMouseEvent(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    wxRect VisibleArea() const override;
    void SetScrollArea(const wxSize& size, const wxPoint& start) override;
    void TrackPointer() override;

    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                       int xPos = 0, int yPos = 0, bool noRefresh = false) override;
    // The size of the scroll area last set, in pixels (whatever the window's own size).
    wxSize ScrollArea() const { return m_ScrollArea; }

    CMirovaView* m_View = nullptr;

private:
    tmDocument* Document() const;
    // Sends the command of the enabled menu item whose shortcut (named or extra) is `flags` with
    // the key `code` or the character `unicode`. False when no item has it or nothing handled
    // the command.
    bool SendMenuShortcut(int flags, int code, wxChar unicode);
    // The image pixel under a client position, not clamped.
    wxPoint ImagePixelAt(const wxPoint& client) const;
    // Where the selection outline and the crosshair lie now, in client coordinates.
    std::vector<wxRect> OverlayExtents() const;
    void RepaintOverlay(const std::vector<wxRect>& before);
    void ShowStatus(const tmDocument* doc);
    void ScrollBy(int dx, int dy);
    void OnWheel(wxMouseEvent& event);

    // The parts of a mouse event, in the order they act. Scrolling: while a drag goes beyond
    // the window, scrolls to the pointer's spot (`logical`); true when the view moved.
    bool ScrollWithDrag(const wxPoint& logical, const tmSelectionHandler& selection);
    // Panning: a middle drag, or a left drag with Ctrl, moves the picture with a hand pointer.
    // True while the event belongs to a pan.
    bool Pan(const wxMouseEvent& event);
    // Popup: a right click opens the main window's popup menu. False when the command chosen
    // there closed this canvas's document.
    bool ShowPopupMenu(const wxMouseEvent& event);
    // Crosshair: follows the pointer (at image pixel `pixel`) while no button is down, shown
    // while the mouse is over the canvas. True when it changed.
    bool MoveCrosshair(const wxMouseEvent& event, const wxPoint& pixel, tmPointer& pointer);
    // Selection: a left press inside the selection moves it, on its edge or corner resizes it,
    // elsewhere a drag from one corner to the other makes a new one; a click without a drag
    // clears it. `pixel` is the image pixel under the pointer, not held to the image. True
    // when it changed.
    bool DragSelection(const wxMouseEvent& event, const wxPoint& pixel, const wxSize& imageSize,
                       tmSelectionHandler& selection, tmPointer& pointer);
    // The part of the selection (grip bits) a press at a client position would take.
    unsigned SelectionPartAt(const wxPoint& client, const tmDocument& doc) const;
    // The pointer tells what a press would do.
    void ShowCursorFor(const wxMouseEvent& event, const tmDocument& doc);
    void SetPointerShape(wxStockCursor cursor);
    // Repaints what the mouse event changed and updates the status bar.
    void ShowMouseChanges(const tmDocument* doc, const std::vector<wxRect>& before, bool scrolled,
                          bool redraw);

    wxSize m_ScrollArea;
    // The mouse gesture under way: a press not yet a drag, a new selection, a move or resize
    // of the selection, a pan.
    enum class Gesture { kNone, kClick, kNew, kEdit, kPan };
    // Screen pixels a press must move before it is a drag rather than a click.
    static constexpr int kDragPixels = 3;
    Gesture m_Gesture = Gesture::kNone;
    wxPoint m_PressAt;
    wxPoint m_PressPixel;
    wxRect m_PressBounds;
    unsigned m_Held = 0;
    bool m_Dragged = false;
    wxPoint m_PanStart;
    wxStockCursor m_Cursor = wxCURSOR_NONE;
    // Wheel rotation not yet worth a whole scroll step or zoom level.
    double m_WheelLines = 0;
    int m_WheelZoom = 0;

    wxDECLARE_EVENT_TABLE();
};
