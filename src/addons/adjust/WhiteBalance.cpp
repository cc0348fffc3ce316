#include "addons/adjust/WhiteBalance.h"

#include "addons/common/DialogKeyboard.h"
#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

tmWhiteBalance::tmWhiteBalance() {
    Init("White Balance\tCtrl-W", "Adjust the white balance of the image.", false);
}

short tmWhiteBalance::Apply(tmImage* image, tmCommandBase* record) {
    auto* balance = dynamic_cast<tmWhiteBalanceCmd*>(record);
    if (!balance)
        return 0;
    const int temperature = balance->m_Temperature;
    ApplyPointRule(image, [temperature](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::WhiteBalance(src, dst, pixels, temperature);
    });
    return 0;
}

short tmWhiteBalance::Execute(tmImageHandler* images) {
    RunEffectDialog<tmWhiteBalanceDialog>(this, m_Record, images, "White Balance");
    return 0;
}

tmWhiteBalanceDialog::tmWhiteBalanceDialog(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleB) {
    SetUpFrame("WhiteBalance", 383, 214);
    WithEffectFont(
        new wxStaticBox(this, ID_BOX, "Temperature change", wxPoint(16, 16), wxSize(329, 113), 0));
    CreateShowPreview("&Show Preview", wxPoint(32, 152));
    WithEffectFont(
        NewLabelledButton(this, wxID_OK, "OK", wxPoint(256, 144), wxSize(75, 25), "m_OK"));
    WithEffectFont(NewLabelledButton(this, wxID_CANCEL, "&Cancel", wxPoint(168, 144),
                                     wxSize(75, 25), "m_Cancel"));
    m_Slider =
        WithEffectFont(new wxSlider(this, ID_SLIDER, 0, -100, 100, wxPoint(24, 72), wxSize(310, 45),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE,
                                    wxDefaultValidator, "MR_ThressholdLevel"));
    m_Slider->SetRange(-100, 100);
    m_Slider->SetValue(0);
    m_Thresshold = WithEffectFont(new wxTextCtrl(this, ID_VALUE_TEXT, "0", wxPoint(144, 40),
                                                 wxSize(65, 19), wxTE_READONLY | wxTE_CENTRE,
                                                 wxDefaultValidator, "m_Thresshold"));
    ShowValueBox(m_Thresshold);
    ArrangeDialogKeyboard(*this);
    BindSliderScroll(this, &tmWhiteBalanceDialog::OnScroll, ID_SLIDER);
}

void tmWhiteBalanceDialog::UpdatePreview(int value) {
    if (auto* balance = dynamic_cast<tmWhiteBalanceCmd*>(m_Record))
        balance->m_Temperature = value;
    RequestPreview();
}

void tmWhiteBalanceDialog::OnScroll(wxScrollEvent&) {
    m_Thresshold->SetValue(wxString::Format("%d", m_Slider->GetValue()));
    UpdatePreview(m_Slider->GetValue());
}
