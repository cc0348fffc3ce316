#include "addons/adjust/BrightnessContrast.h"

#include "addons/common/DialogKeyboard.h"
#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

#include <cstring>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

tmBrightnessContrastCmd::tmBrightnessContrastCmd() : m_Table(new uint8_t[256]) {
    // Until the dialog fills it, the table leaves every level as it is.
    for (int i = 0; i < 256; ++i)
        m_Table[i] = uint8_t(i);
}

tmBrightnessContrastCmd::tmBrightnessContrastCmd(const tmBrightnessContrastCmd& other)
    : tmRecordOf(other), m_Table(new uint8_t[256]) {
    std::memcpy(m_Table, other.m_Table, 256);
}

tmBrightnessContrastCmd::~tmBrightnessContrastCmd() {
    delete[] m_Table;
}

tmBrightnessContrast::tmBrightnessContrast() {
    Init("Brightness and Contrast", "Adjust the brightness and contrast.", false);
    Declare({"brightness-contrast",
             {{"B", "Brightness", -100, 100, 0}, {"C", "Contrast", -100, 100, 0}},
             "",
             ", B and C {range}",
             2});
}

std::unique_ptr<tmCommandBase> tmBrightnessContrast::NewRecord() const {
    return std::make_unique<tmBrightnessContrastCmd>();
}

bool tmBrightnessContrast::SetParameters(tmCommandBase& record, const std::vector<int>& values, int,
                                         int, std::string& why) const {
    auto* tone = dynamic_cast<tmBrightnessContrastCmd*>(&record);
    if (!tone || values.size() != 2) {
        why = "brightness and contrast need two values";
        return false;
    }
    kernels::BuildToneTable(values[0], values[1], tone->m_Table);
    return true;
}

short tmBrightnessContrast::Apply(tmImage* image, tmCommandBase* record) {
    auto* tone = dynamic_cast<tmBrightnessContrastCmd*>(record);
    if (!tone)
        return 0;
    const uint8_t* table = tone->m_Table;
    ApplyPointRule(image, [table](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::ApplyToneTable(src, dst, pixels, table);
    });
    return 0;
}

short tmBrightnessContrast::Execute(tmImageHandler* images) {
    RunEffectDialog<CBrightnessContrast>(this, images, "Brightness and Contrast");
    return 0;
}

CBrightnessContrast::CBrightnessContrast(wxWindow* parent, const wxString& title)
    : tmPreviewDialog(parent, title, kEffectDialogStyleB) {
    SetUpFrame(wxGetTranslation("Brightness and Contrast"), 439, 281);
    WithDialogFont(
        new wxStaticBox(this, ID_SETTINGS_BOX, "Settings", wxPoint(32, 16), wxSize(369, 169), 0));
    WithDialogFont(new wxButton(this, ID_RESET, "&Reset", wxPoint(152, 200), wxSize(75, 25), 0,
                                wxDefaultValidator, "m_Reset"));
    CreateShowPreview("Show Preview", wxPoint(40, 208));
    m_BrightnessTxt =
        WithDialogFont(new wxStaticText(this, ID_BRIGHTNESS_TXT, "0", wxPoint(336, 40),
                                        wxDefaultSize, wxALIGN_RIGHT, "m_BrightnessTxt"));
    m_ContrastTxt = WithDialogFont(new wxStaticText(this, ID_CONTRAST_TXT, "0", wxPoint(336, 112),
                                                    wxDefaultSize, wxALIGN_RIGHT, "m_ContrastTxt"));
    WithDialogFont(new wxStaticText(this, ID_CONTRAST_LABEL, "Contrast", wxPoint(72, 112),
                                    wxDefaultSize, 0, "WxStaticText2"));
    WithDialogFont(new wxStaticText(this, ID_BRIGHTNESS_LABEL, "Brightness", wxPoint(72, 40),
                                    wxDefaultSize, 0, "WxStaticText1"));
    const long sliderStyle = wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE;
    m_Contrast = CreateSlider(ID_CONTRAST, -100, 100, 0, wxPoint(64, 136), wxSize(318, 45),
                              sliderStyle, "m_Contrast");
    m_Brightness = CreateSlider(ID_BRIGHTNESS, -100, 100, 0, wxPoint(64, 64), wxSize(318, 45),
                                sliderStyle, "m_Brightness");
    CreateCancelAndOk(wxPoint(240, 200), wxPoint(320, 200));

    Bind(wxEVT_BUTTON, &CBrightnessContrast::OnReset, this, ID_RESET);
    BindSliderScroll(this, &CBrightnessContrast::OnScroll, ID_CONTRAST);
    BindSliderScroll(this, &CBrightnessContrast::OnScroll, ID_BRIGHTNESS);
    ArrangeDialogKeyboard(*this);
}

void CBrightnessContrast::SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record,
                                  tmImageHandler* images) {
    tmPreviewDialog::SetData(addOn, record, images);
    UpdatePreview(0, 0);
    ShowPreviewNow();
}

void CBrightnessContrast::UpdatePreview(int brightness, int contrast) {
    if (auto* tone = dynamic_cast<tmBrightnessContrastCmd*>(m_Record))
        kernels::BuildToneTable(brightness, contrast, tone->m_Table);
    RequestPreview();
}

void CBrightnessContrast::UpdateValues() {
    const int contrast = m_Contrast->GetValue();
    const int brightness = m_Brightness->GetValue();
    UpdatePreview(brightness, contrast);
    m_ContrastTxt->SetLabel(wxString::Format("%d", m_Contrast->GetValue()));
    m_BrightnessTxt->SetLabel(wxString::Format("%d", m_Brightness->GetValue()));
    Refresh(true, nullptr);
}

void CBrightnessContrast::OnReset(wxCommandEvent&) {
    m_Brightness->SetValue(0);
    m_Contrast->SetValue(0);
    UpdateValues();
}

void CBrightnessContrast::OnScroll(wxScrollEvent&) {
    UpdateValues();
}
