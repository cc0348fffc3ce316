/*
 * Keeps the corners of the dragged selection: BeginDrag sets the first corner, DragTo moves the
 * second, and EndDrag puts them in order so the first is top-left; SetBounds places a finished
 * selection at once.
 */
#include "model/display/tmSelectionHandler.h"

#include <utility>

wxIMPLEMENT_CLASS(tmSelectionHandler, wxObject);

void tmSelectionHandler::BeginDrag(int x, int y) {
    m_X1 = x;
    m_Y1 = y;
    m_StartNew = false;
    m_Selected = true;
}

void tmSelectionHandler::DragTo(int x, int y) {
    m_X2 = x;
    m_Y2 = y;
}

void tmSelectionHandler::EndDrag(int x, int y) {
    DragTo(x, y);
    EndDrag();
    m_Selected = true;
}

void tmSelectionHandler::EndDrag() {
    m_StartNew = true;
    Normalize();
}

void tmSelectionHandler::Normalize() {
    if (m_X2 < m_X1)
        std::swap(m_X1, m_X2);
    if (m_Y2 < m_Y1)
        std::swap(m_Y1, m_Y2);
}

wxRect tmSelectionHandler::UsableRect(int imageWidth, int imageHeight) const {
    // Equal corners are one pixel: a click no longer selects, so only a drag makes them.
    if (!m_Selected)
        return wxRect();
    return Bounds().Intersect(wxRect(0, 0, imageWidth, imageHeight));
}

void tmSelectionHandler::SetBounds(const wxRect& bounds) {
    m_X1 = bounds.x;
    m_Y1 = bounds.y;
    // GetRight and GetBottom are the last pixels inside, matching corners that are both included:
    // a 10x5 rectangle at (2,3) gives corners (2,3) and (11,7).
    m_X2 = bounds.GetRight();
    m_Y2 = bounds.GetBottom();
    m_StartNew = true;
    m_Selected = true;
}
