/*
 * The Straighten dialog keeps one angle in m_Hundredths, edited both by the slider and by the text
 * box. Each change mirrors the value into the other control and calls Store, which hands the angle
 * and the crop choice to the add-on's SetParameters and asks for a preview only when they are
 * accepted. The slider moves in tenths over ±45 degrees, while the box takes hundredths over ±180,
 * so a typed angle beyond the slider's reach leaves the slider pinned at its end. SetData turns
 * the grid on in the record and shows the first preview at once.
 */
#include "addons/adjust/StraightenDialog.h"

#include "addons/adjust/Straighten.h"
#include "addons/common/DialogKeyboard.h"
#include "kernels/text/DecimalAngle.h"
#include "model/image/tmImageHandler.h"

#include <algorithm>
#include <string>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

tmStraightenDialog::tmStraightenDialog(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleB) {
    SetTitle(title);
    SetIcon(wxNullIcon);
    auto* angleBox = WithDialogFont(new wxStaticBox(this, ID_ANGLE_BOX, "Angle"));
    m_Slider = CreateSlider(ID_ANGLE_SLIDER, -kSliderTenths, kSliderTenths, 0, wxDefaultPosition,
                            wxSize(360, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS, "m_Slider");
    // A tick every 50 tenths, which is every 5 degrees.
    m_Slider->SetTickFreq(50);
    auto* label = WithDialogFont(new wxStaticText(this, ID_ANGLE_LABEL, "Degrees:"));
    m_Value = WithDialogFont(new wxTextCtrl(this, ID_ANGLE_VALUE, "0", wxDefaultPosition,
                                            wxSize(90, -1), 0, wxDefaultValidator, "m_Value"));
    auto* hint = WithDialogFont(
        new wxStaticText(this, ID_ANGLE_HINT, "-180 to 180, clockwise; a point for decimals"));
    m_CropToFit =
        WithDialogFont(new wxCheckBox(this, ID_CROP_TO_FIT, "Crop to fit", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "m_CropToFit"));
    // Crop to fit starts checked, which Store sends as expand 0.
    m_CropToFit->SetValue(true);
    wxCheckBox* preview = CreateShowPreview("Show Preview", wxDefaultPosition);
    // The sizer keeps the size the box was made with as its least; GTK needs its best.
    preview->SetMinSize(preview->GetBestSize());
    auto* reset = WithDialogFont(
        NewLabelledButton(this, ID_RESET, "&Reset", wxDefaultPosition, wxSize(75, 25), "m_Reset"));
    CreateCancelAndOk(wxDefaultPosition, wxDefaultPosition);

    auto* typed = new wxBoxSizer(wxHORIZONTAL);
    typed->Add(label, wxSizerFlags().CentreVertical().Border(wxRIGHT, 6));
    typed->Add(m_Value, wxSizerFlags().CentreVertical().Border(wxRIGHT, 8));
    typed->Add(hint, wxSizerFlags().CentreVertical());
    auto* angle = new wxStaticBoxSizer(angleBox, wxVERTICAL);
    angle->Add(m_Slider, wxSizerFlags().Expand().Border(wxALL, 6));
    angle->Add(typed, wxSizerFlags().Border(wxALL, 6));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(preview, wxSizerFlags().CentreVertical());
    buttons->AddStretchSpacer();
    buttons->Add(reset, wxSizerFlags().Border(wxRIGHT, 8));
    // These are the buttons CreateCancelAndOk made, found by their standard ids.
    buttons->Add(FindWindow(wxID_CANCEL), wxSizerFlags().Border(wxRIGHT, 8));
    buttons->Add(FindWindow(wxID_OK));

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(angle, wxSizerFlags().Expand().Border(wxALL, 12));
    all->Add(m_CropToFit, wxSizerFlags().Border(wxLEFT | wxRIGHT, 18));
    all->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 12));
    SetSizerAndFit(all);
    Centre(wxBOTH);
    // Must follow SetSizerAndFit, because the tab order is worked out from the controls' laid-out
    // positions.
    ArrangeDialogKeyboard(*this);

    BindSliderScroll(this, &tmStraightenDialog::OnScroll, ID_ANGLE_SLIDER);
    Bind(wxEVT_TEXT, &tmStraightenDialog::OnTyped, this, ID_ANGLE_VALUE);
    Bind(wxEVT_CHECKBOX, &tmStraightenDialog::OnCropToFit, this, ID_CROP_TO_FIT);
    Bind(wxEVT_BUTTON, &tmStraightenDialog::OnReset, this, ID_RESET);
}

void tmStraightenDialog::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record,
                                 tmImageHandler* images) {
    tmPreviewDialog::SetData(addOn, record, images);
    // Only the dialog's record turns the grid on, and ApplyPicked draws it over the preview alone.
    if (auto* turn = dynamic_cast<tmStraightenCmd*>(record))
        turn->m_Grid = true;
    // Stores the starting state so the first preview matches the controls.
    Store();
    ShowPreviewNow();
}

void tmStraightenDialog::Store() {
    if (!m_AddOn || !m_Record)
        return;
    // With no valid image the width and height are 0, which makes SetParameters skip its size
    // check.
    const tmImage* current = m_ImageHandler ? &m_ImageHandler->m_Current : nullptr;
    const int width = current && current->IsOk() ? current->GetWidth() : 0;
    const int height = current && current->IsOk() ? current->GetHeight() : 0;
    std::string why;
    // The check box is inverted: Crop to fit checked sends expand 0, unchecked sends 1. When
    // SetParameters refuses, for example a result too large for memory, no preview is requested
    // and why is dropped.
    if (m_AddOn->SetParameters(*m_Record, {m_Hundredths, m_CropToFit->GetValue() ? 0 : 1}, width,
                               height, why))
        RequestPreview();
}

void tmStraightenDialog::OnScroll(wxScrollEvent&) {
    // Slider tenths become hundredths: position 125 gives 1250. ChangeValue sends no wxEVT_TEXT,
    // so OnTyped does not run in answer.
    m_Hundredths = m_Slider->GetValue() * 10;
    m_Value->ChangeValue(kernels::HundredthsText(m_Hundredths));
    Store();
}

void tmStraightenDialog::OnTyped(wxCommandEvent&) {
    // Half-typed text ("-", "12.") keeps the last angle until it reads.
    int hundredths = 0;
    if (!kernels::ParseHundredths(m_Value->GetValue().utf8_string(), hundredths) ||
        hundredths < -tmStraighten::kMostHundredths || hundredths > tmStraighten::kMostHundredths)
        return;
    m_Hundredths = hundredths;
    // The division truncates toward zero, so 1234 hundredths put the slider at 123; 9000 is
    // clamped to 450. Setting a slider's value sends no scroll event, so OnScroll does not
    // overwrite the typed angle.
    m_Slider->SetValue(std::clamp(hundredths / 10, -kSliderTenths, kSliderTenths));
    Store();
}

void tmStraightenDialog::OnCropToFit(wxCommandEvent&) {
    Store();
}

void tmStraightenDialog::OnReset(wxCommandEvent&) {
    m_Hundredths = 0;
    // Neither SetValue on the slider nor ChangeValue on the box fires its handler, so the reset
    // stores just once.
    m_Slider->SetValue(0);
    m_Value->ChangeValue("0");
    m_CropToFit->SetValue(true);
    Store();
}
