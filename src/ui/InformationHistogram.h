#pragma once
// The histogram of the picture in front: luminance as a grey area, red, green and blue as lines
// over it.
#include "kernels/pixels/Levels.h"

#include <wx/window.h>

class tmInformationHistogram : public wxWindow {
public:
    explicit tmInformationHistogram(wxWindow* parent);

    void SetHistograms(const kernels::Histograms& histograms);
    void Clear();
    // What is drawn; all zero when cleared.
    const kernels::Histograms& Shown() const { return m_Histograms; }
    bool HasData() const { return m_HasData; }

private:
    void OnPaint(wxPaintEvent& event);

    kernels::Histograms m_Histograms{};
    bool m_HasData = false;
};
