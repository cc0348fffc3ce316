#include "addons/adjust/Threshold.h"

#include "addons/common/DialogKeyboard.h"
#include "addons/common/PixelRules.h"
#include "model/image/ImageBuffers.h"
#include "kernels/pixels/PointOps.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

tmThresshold::tmThresshold() {
    Init("Thresshold", "Convert color or grayscale image to two colors BW.", false);
}

short tmThresshold::Apply(tmImage* image, tmCommandBase* record) {
    auto* threshold = dynamic_cast<tmThressholdCmd*>(record);
    if (!threshold || !image || !image->IsOk())
        return 0;
    const int limit = threshold->m_Limit;
    const kernels::MaskColour mask = MaskOf(*image);
    ApplyPointRule(image, [limit, mask](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::Threshold(src, dst, pixels, limit, mask);
    });
    return 0;
}

short tmThresshold::Execute(tmImageHandler* images) {
    RunEffectDialog<CThresshold>(this, m_Record, images, "Thresshold");
    return 0;
}

CThresshold::CThresshold(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleB) {
    SetUpFrame("Thresshold", 373, 217);
    WithEffectFont(
        new wxStaticBox(this, ID_LIMIT_BOX, "Limit", wxPoint(16, 16), wxSize(329, 113), 0));
    m_Thresshold =
        WithEffectFont(new wxTextCtrl(this, ID_LIMIT_TEXT, "128", wxPoint(144, 40), wxSize(65, 19),
                                      wxTE_CENTRE, wxDefaultValidator, "m_Thresshold"));
    m_Thresshold->Enable(false);
    WithEffectFont(new wxStaticText(this, ID_MAX_LABEL, "255", wxPoint(304, 48), wxDefaultSize, 0,
                                    "WxStaticText2"));
    WithEffectFont(new wxStaticText(this, ID_MIN_LABEL, "0", wxPoint(40, 48), wxDefaultSize, 0,
                                    "WxStaticText1"));
    m_Slider =
        WithEffectFont(new wxSlider(this, ID_SLIDER, 0, 0, 255, wxPoint(24, 72), wxSize(310, 45),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE,
                                    wxDefaultValidator, "MR_ThressholdLevel"));
    m_Slider->SetRange(0, 255);
    m_Slider->SetValue(0);
    WithEffectFont(NewLabelledButton(this, wxID_CANCEL, "&Cancel", wxPoint(168, 144),
                                     wxSize(75, 25), "m_Cancel"));
    WithEffectFont(
        NewLabelledButton(this, wxID_OK, "OK", wxPoint(256, 144), wxSize(75, 25), "m_OK"));
    m_Slider->SetValue(128);
    ShowValueBox(m_Thresshold);
    ArrangeDialogKeyboard(*this);
    BindSliderScroll(this, &CThresshold::OnScroll, ID_SLIDER);
}

void CThresshold::UpdatePreview(int value) {
    if (auto* threshold = dynamic_cast<tmThressholdCmd*>(m_Record))
        threshold->m_Limit = value;
    RequestPreview();
}

void CThresshold::OnScroll(wxScrollEvent&) {
    m_Thresshold->SetValue(wxString::Format("%d", m_Slider->GetValue()));
    UpdatePreview(m_Slider->GetValue());
}
