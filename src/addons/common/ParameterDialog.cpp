#include "addons/common/ParameterDialog.h"

#include "addons/common/DialogKeyboard.h"

#include <algorithm>
#include <string>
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
                                     const tmParameterDialogTable& table)
    : tmPreviewDialog(parent, title, table.style), m_Table(table) {
    SetUpFrame(table.title, table.size.x, table.size.y);
    WithDialogFont(
        new wxStaticBox(this, table.box.id, table.box.label, wxPoint(16, 16), wxSize(329, 113), 0));
    if (table.rangeLabels.minimumId) {
        WithDialogFont(new wxStaticText(this, table.rangeLabels.minimumId,
                                        wxString::Format("%d", table.slider.minimum),
                                        wxPoint(40, 48), wxDefaultSize, 0, "WxStaticText1"));
        WithDialogFont(new wxStaticText(this, table.rangeLabels.maximumId,
                                        wxString::Format("%d", table.slider.maximum),
                                        wxPoint(304, 48), wxDefaultSize, 0, "WxStaticText2"));
    }
    m_ValueBox = WithDialogFont(new wxTextCtrl(
        this, table.valueBox.id, wxString::Format("%d", table.slider.start), wxPoint(144, 40),
        wxSize(65, 19), table.valueBox.style, wxDefaultValidator, "m_Thresshold"));
    m_ValueBox->Enable(table.valueBox.enabled);
    m_Slider = CreateSlider(table.slider.id, table.slider.minimum, table.slider.maximum,
                            table.slider.start, wxPoint(24, 72), wxSize(310, 45),
                            table.slider.style, table.slider.name);
    if (table.showPreview)
        CreateShowPreview("&Show Preview", wxPoint(32, 152));
    CreateCancelAndOk(wxPoint(168, 144), wxPoint(256, 144));
    ShowValueBox(m_ValueBox);
    ArrangeDialogKeyboard(*this);
    BindSliderScroll(this, &tmParameterDialog::OnScroll, table.slider.id);
}

void tmParameterDialog::UpdatePreview(int value) {
    if (!m_AddOn || !m_Record)
        return;
    const tmImage* current = m_ImageHandler ? &m_ImageHandler->m_Current : nullptr;
    const bool known = current && current->IsOk();
    std::string why;
    if (!m_AddOn->SetParameters(*m_Record, {value}, known ? current->GetWidth() : 0,
                                known ? current->GetHeight() : 0, why))
        return;
    RequestPreview();
}

void tmParameterDialog::OnScroll(wxScrollEvent&) {
    m_ValueBox->SetValue(wxString::Format("%d", m_Slider->GetValue()));
    UpdatePreview(m_Slider->GetValue());
}
