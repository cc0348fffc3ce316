/*
 * Draws the crosshair as two lines from the area's origin edges to its far edges, white first with
 * black dashes over them, so the dash gaps show white on any background.
 */
#include "model/display/tmPointer.h"

#include <wx/dc.h>

void tmPointer::Draw(wxDC& dc, const wxRect& area) const {
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(0, m_Y, right, m_Y);
    dc.DrawLine(m_X, 0, m_X, bottom);
    dc.SetPen(*wxBLACK_DASHED_PEN);
    dc.DrawLine(0, m_Y, right, m_Y);
    dc.DrawLine(m_X, 0, m_X, bottom);
}
