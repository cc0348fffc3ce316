/*
 * Draws the histogram control: SetHistograms keeps a copy of the counts and marks them present,
 * Clear zeroes them, and both only ask for a repaint. OnPaint fills a dark background and, when
 * there is data, scales all four channels to one shared peak from ScaleOf. It fills the luminance
 * curve as a grey polygon, then draws red, green and blue as lines over it. A resize also
 * repaints, since the curves stretch to the whole client area.
 */
#include "ui/InformationHistogram.h"

#include <algorithm>
#include <vector>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

// The tallest bar the curves are scaled to. The two ends are left out: a picture with clipped
// shadows or highlights would otherwise flatten everything between them.
uint64_t ScaleOf(const kernels::Histograms& h) {
    // Starting at 1 keeps the division in Curve defined even when every count from 1 to 254 is
    // zero.
    uint64_t top = 1;
    for (int v = 1; v < 255; ++v)
        top = std::max({top, h.red[v], h.green[v], h.blue[v], h.luminance[v]});
    return top;
}

// The curve of `counts` across `area`, from its bottom left to its bottom right.
std::vector<wxPoint> Curve(const uint64_t counts[256], uint64_t top, const wxRect& area) {
    std::vector<wxPoint> points;
    // One bottom-left corner, 256 values and one bottom-right corner.
    points.reserve(258);
    const int bottom = area.GetBottom();
    points.emplace_back(area.x, bottom);
    for (int v = 0; v < 256; ++v) {
        // Only the two ends can exceed `top`; they are cut at the full height. For example, with
        // top 1000 and counts[0] 5000 the share is 1 and the bar stops at the top edge.
        const double share = std::min(1.0, double(counts[v]) / double(top));
        // Values 0 to 255 spread over the area's pixel columns, rounded: with a width of 256, x is
        // area.x + v, and with 128, value 255 lands on area.x + 127.
        const int x = area.x + int(double(v) * (area.width - 1) / 255.0 + 0.5);
        points.emplace_back(x, bottom - int(share * (area.height - 1) + 0.5));
    }
    points.emplace_back(area.GetRight(), bottom);
    return points;
}

} // namespace

tmInformationHistogram::tmInformationHistogram(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(256, 120), wxBORDER_SUNKEN,
               "histogram") {
    // A paint-style background is what wxAutoBufferedPaintDC expects, and OnPaint clears every
    // pixel itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(160, 100));
    Bind(wxEVT_PAINT, &tmInformationHistogram::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Refresh(false);
    });
}

void tmInformationHistogram::SetHistograms(const kernels::Histograms& histograms) {
    m_Histograms = histograms;
    m_HasData = true;
    Refresh(false);
}

void tmInformationHistogram::Clear() {
    m_Histograms = kernels::Histograms{};
    m_HasData = false;
    Refresh(false);
}

void tmInformationHistogram::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(40, 40, 40)));
    dc.Clear();
    if (!m_HasData)
        return;
    const wxRect area = wxRect(GetClientSize()).Deflate(2);
    // Below two pixels a side, the width - 1 and height - 1 scales would collapse to nothing.
    if (area.width < 2 || area.height < 2)
        return;
    const uint64_t top = ScaleOf(m_Histograms);
    const std::vector<wxPoint> luminance = Curve(m_Histograms.luminance, top, area);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(150, 150, 150)));
    dc.DrawPolygon(int(luminance.size()), luminance.data());
    const struct {
        const uint64_t* counts;
        wxColour colour;
    } lines[] = {{m_Histograms.red, wxColour(255, 70, 70)},
                 {m_Histograms.green, wxColour(70, 230, 70)},
                 {m_Histograms.blue, wxColour(90, 140, 255)}};
    // Every line uses the same `top` as the grey area, so the channels compare with each other
    // directly.
    for (const auto& line : lines) {
        const std::vector<wxPoint> points = Curve(line.counts, top, area);
        dc.SetPen(wxPen(line.colour, 1));
        // Without the two corner points the baseline is not drawn over.
        dc.DrawLines(int(points.size()) - 2, points.data() + 1);
    }
}
