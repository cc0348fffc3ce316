#include "addons/common/ParameterDialog.h"

#include "addons/common/DialogKeyboard.h"

#include <algorithm>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The value box only shows the slider's value: as tall as GTK needs to show its digits whole
// (about its middle, where it was placed), and left out of the Tab order since nothing can be
// typed.
void ShowValueBox(wxWindow* box) {
    const wxRect placed = box->GetRect();
    const int height = std::max(placed.height, box->GetBestSize().y);
    box->SetSize(placed.x, placed.y + (placed.height - height) / 2, placed.width, height);
    box->DisableFocusFromKeyboard();
}

} // namespace

tmParameterDialog::tmParameterDialog(wxWindow* parent, const wxString& title,
                                     const tmParameterDialogSpec& spec)
    : tmPreviewDialog(parent, title, spec.style), m_Spec(spec) {
    SetUpFrame(spec.title, spec.size.x, spec.size.y);
    WithDialogFont(
        new wxStaticBox(this, spec.box.id, spec.box.label, wxPoint(16, 16), wxSize(329, 113), 0));
    if (spec.rangeLabels.minimumId) {
        WithDialogFont(new wxStaticText(this, spec.rangeLabels.minimumId,
                                        wxString::Format("%d", spec.slider.minimum),
                                        wxPoint(40, 48), wxDefaultSize, 0, "WxStaticText1"));
        WithDialogFont(new wxStaticText(this, spec.rangeLabels.maximumId,
                                        wxString::Format("%d", spec.slider.maximum),
                                        wxPoint(304, 48), wxDefaultSize, 0, "WxStaticText2"));
    }
    m_ValueBox = WithDialogFont(new wxTextCtrl(
        this, spec.valueBox.id, wxString::Format("%d", spec.slider.start), wxPoint(144, 40),
        wxSize(65, 19), spec.valueBox.style, wxDefaultValidator, "m_Thresshold"));
    m_ValueBox->Enable(spec.valueBox.enabled);
    m_Slider =
        CreateSlider(spec.slider.id, spec.slider.minimum, spec.slider.maximum, spec.slider.start,
                     wxPoint(24, 72), wxSize(310, 45), spec.slider.style, spec.slider.name);
    if (spec.showPreview)
        CreateShowPreview("&Show Preview", wxPoint(32, 152));
    CreateCancelAndOk(wxPoint(168, 144), wxPoint(256, 144));
    ShowValueBox(m_ValueBox);
    ArrangeDialogKeyboard(*this);
    BindSliderScroll(this, &tmParameterDialog::OnScroll, spec.slider.id);
}

void tmParameterDialog::UpdatePreview(int value) {
    if (m_Spec.limit) {
        if (!m_ImageHandler)
            return;
        value = m_Spec.limit(value, m_ImageHandler->m_Current);
    }
    if (int* field = m_Record ? m_Spec.field(*m_Record) : nullptr)
        *field = value;
    RequestPreview();
}

void tmParameterDialog::OnScroll(wxScrollEvent&) {
    m_ValueBox->SetValue(wxString::Format("%d", m_Slider->GetValue()));
    UpdatePreview(m_Slider->GetValue());
}
