#pragma once
// A histogram drawn as bars of 256 values, scaled so that the tallest bar fills the height, with
// the input black and white points marked below it.
#include <cstdint>
#include <wx/panel.h>

class tmHistogramView : public wxPanel {
public:
    tmHistogramView(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);

    // The counts to draw (copied) and the points to mark; each call repaints.
    void SetCounts(const uint64_t counts[256]);
    void SetMarks(int black, int white);

    const uint64_t* Counts() const { return m_Counts; }
    int BlackMark() const { return m_Black; }
    int WhiteMark() const { return m_White; }

private:
    void OnPaint(wxPaintEvent& event);

    uint64_t m_Counts[256] = {};
    int m_Black = 0;
    int m_White = 255;
};
