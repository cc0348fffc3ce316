#include "addons/effects/Blur.h"

#include "addons/common/DialogKeyboard.h"
#include "addons/common/PixelRules.h"
#include "kernels/pixels/BoxBlur.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

tmBlur::tmBlur() {
    Init("Blur", "Bluring the image.", false);
}

short tmBlur::Apply(tmImage* image, tmCommandBase* record) {
    auto* blur = dynamic_cast<tmBlurCmd*>(record);
    if (!blur)
        return 0;
    const int radius = std::max(blur->m_Radius, 0);
    ApplyReshapeRule(
        image, false,
        [radius](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
            return kernels::Blur2D(src, dst, radius);
        });
    return 0;
}

int tmBlur::Reach(const tmCommandBase* record) const {
    auto* blur = dynamic_cast<const tmBlurCmd*>(record);
    return blur ? std::clamp(blur->m_Radius, 0, kernels::kMaxBlurRadius) : kWholeImage;
}

short tmBlur::Execute(tmImageHandler* images) {
    RunEffectDialog<tmBlurDialog>(this, m_Record, images, "Blur");
    return 0;
}

tmBlurDialog::tmBlurDialog(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleA) {
    SetUpFrame("Blur", 383, 214);
    WithEffectFont(
        new wxStaticBox(this, ID_RADIUS_BOX, "Radius", wxPoint(16, 16), wxSize(329, 113), 0));
    CreateShowPreview("&Show Preview", wxPoint(32, 152));
    WithEffectFont(
        NewLabelledButton(this, wxID_OK, "OK", wxPoint(256, 144), wxSize(75, 25), "m_OK"));
    WithEffectFont(NewLabelledButton(this, wxID_CANCEL, "&Cancel", wxPoint(168, 144),
                                     wxSize(75, 25), "m_Cancel"));
    m_Slider = WithEffectFont(new wxSlider(this, ID_SLIDER, 0, 0, 255, wxPoint(24, 72),
                                           wxSize(310, 45), wxSL_HORIZONTAL));
    m_Slider->SetRange(0, 255);
    m_Slider->SetValue(0);
    m_Thresshold = WithEffectFont(new wxTextCtrl(this, ID_RADIUS_TEXT, "0", wxPoint(144, 40),
                                                 wxSize(65, 19), wxTE_READONLY | wxTE_CENTRE,
                                                 wxDefaultValidator, "m_Thresshold"));
    ShowValueBox(m_Thresshold);
    ArrangeDialogKeyboard(*this);
    BindSliderScroll(this, &tmBlurDialog::OnScroll, ID_SLIDER);
}

int tmBlurDialog::LimitRadius(int value, int width, int height) {
    return std::max(0, std::min({value, width - 1, height - 1}));
}

void tmBlurDialog::UpdatePreview(int value) {
    if (!m_ImageHandler)
        return;
    const tmImage& current = m_ImageHandler->m_Current;
    const int w = current.IsOk() ? current.GetWidth() : 0;
    const int h = current.IsOk() ? current.GetHeight() : 0;
    if (auto* record = dynamic_cast<tmBlurCmd*>(m_Record))
        record->m_Radius = LimitRadius(value, w, h);
    RequestPreview();
}

void tmBlurDialog::OnScroll(wxScrollEvent&) {
    m_Thresshold->SetValue(wxString::Format("%d", m_Slider->GetValue()));
    UpdatePreview(m_Slider->GetValue());
}
