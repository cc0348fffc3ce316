/*
 * Draws a 256-value histogram on a buffered panel: SetCounts and SetMarks store their input and
 * ask for a repaint, and OnPaint scales every bar against the tallest count and draws the black
 * and white point marks in the strip beneath. Only the stored counts and the two marks are kept
 * between paints.
 */
#include "addons/adjust/HistogramView.h"

#include <algorithm>
#include <cstring>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

// Rows below the bars that hold the two point marks.
constexpr int kMarkHeight = 8;

} // namespace

tmHistogramView::tmHistogramView(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SIMPLE, "m_Histogram") {
    // The paint background style is needed by wxAutoBufferedPaintDC and stops the system erasing
    // before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Only looked at: Tab passes it by.
    DisableFocusFromKeyboard();
    Bind(wxEVT_PAINT, &tmHistogramView::OnPaint, this);
}

void tmHistogramView::SetCounts(const uint64_t counts[256]) {
    // Copies all 256 counts, so the caller's array must hold at least 256.
    std::memcpy(m_Counts, counts, sizeof m_Counts);
    Refresh(false);
}

void tmHistogramView::SetMarks(int black, int white) {
    m_Black = black;
    m_White = white;
    Refresh(false);
}

void tmHistogramView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Keeps at least one row for bars even when the panel is shorter than the mark strip.
    const int barsHeight = std::max(1, size.y - kMarkHeight);
    // At least 1, so an all-zero histogram draws no bars instead of dividing by zero.
    const uint64_t tallest = std::max<uint64_t>(1, *std::max_element(m_Counts, m_Counts + 256));
    // Value v spans the columns [v * width / 256, (v + 1) * width / 256).
    auto column = [&size](int v) { return v * size.x / 256; };
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
    for (int v = 0; v < 256; ++v) {
        // Scaled in 64 bits: with 100 rows, a count of 50 and a tallest of 200 gives 25 rows.
        const int height = int(uint64_t(barsHeight) * m_Counts[v] / tallest);
        if (height > 0)
            dc.DrawRectangle(column(v), barsHeight - height, std::max(1, column(v + 1) - column(v)),
                             height);
    }
    const auto mark = [&](int v, const wxColour& colour) {
        // Middle of v's columns: on a 512-wide panel v=10 spans 20..22, so x=21.
        const int x = (column(v) + column(v + 1)) / 2;
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        // Tip at the bottom of the bars, base on the last row of the panel.
        const wxPoint triangle[3] = {wxPoint(x, barsHeight), wxPoint(x - 4, size.y - 1),
                                     wxPoint(x + 4, size.y - 1)};
        dc.DrawPolygon(3, triangle);
        dc.DrawLine(x, 0, x, barsHeight);
    };
    // White is drawn second, so it covers black when both points fall on the same value.
    mark(m_Black, *wxBLACK);
    mark(m_White, wxColour(160, 160, 160));
}
