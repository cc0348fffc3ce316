/*
 * Brightness and contrast as a recorded add-on: the record owns a 256-entry tone table,
 * SetParameters fills it from the two values, Apply maps every pixel through it, and Execute opens
 * the dialog. The declaration names the two parameters B and C, each in -100..100 with 0 at the
 * start, and the dialog table binds a slider row and value text to each of those names.
 */
#include "addons/adjust/BrightnessContrast.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

#include <cstring>
#include <wx/slider.h>

// A new record starts with the identity table, i maps to i.
tmBrightnessContrastCmd::tmBrightnessContrastCmd() : m_Table(new uint8_t[256]) {
    // Until the dialog fills it, the table leaves every level as it is.
    for (int i = 0; i < 256; ++i)
        m_Table[i] = uint8_t(i);
}

// The copy allocates its own table and copies all 256 entries, so the two records never delete the
// same array; assignment is deleted for the same reason.
tmBrightnessContrastCmd::tmBrightnessContrastCmd(const tmBrightnessContrastCmd& other)
    : tmRecordOf(other), m_Table(new uint8_t[256]) {
    std::memcpy(m_Table, other.m_Table, 256);
}

tmBrightnessContrastCmd::~tmBrightnessContrastCmd() {
    delete[] m_Table;
}

namespace {

// Written once for the add-on and its dialog.
const tmAddOnDeclaration& BrightnessContrastDeclaration() {
    // Built on the first call and returned by reference afterwards; the add-on and the dialog
    // table both reach it through this function.
    static const tmAddOnDeclaration declaration{
        "brightness-contrast",
        {{"B", "Brightness", -100, 100, 0}, {"C", "Contrast", -100, 100, 0}},
        "",
        ", B and C {range}",
        2};
    return declaration;
}

} // namespace

tmBrightnessContrast::tmBrightnessContrast() {
    Init("Brightness and Contrast", "Adjust the brightness and contrast.", false);
    Declare(BrightnessContrastDeclaration());
}

std::unique_ptr<tmCommandBase> tmBrightnessContrast::NewRecord() const {
    return std::make_unique<tmBrightnessContrastCmd>();
}

bool tmBrightnessContrast::SetParameters(tmCommandBase& record, const std::vector<int>& values, int,
                                         int, std::string& why) const {
    // A record of another type, or any count other than two values, is refused with a reason;
    // width and height are not used.
    auto* tone = dynamic_cast<tmBrightnessContrastCmd*>(&record);
    if (!tone || values.size() != 2) {
        why = "brightness and contrast need two values";
        return false;
    }
    // The table is computed here once, so Apply only looks values up.
    kernels::BuildToneTable(values[0], values[1], tone->m_Table);
    return true;
}

short tmBrightnessContrast::Apply(tmImage* image, tmCommandBase* record) {
    // A record of another type leaves the image unchanged.
    auto* tone = dynamic_cast<tmBrightnessContrastCmd*>(record);
    if (!tone)
        return 0;
    const uint8_t* table = tone->m_Table;
    // The lambda keeps a pointer into the record, so the record must outlive this call.
    ApplyPointRule(image, [table](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::ApplyToneTable(src, dst, pixels, table);
    });
    return 0;
}

short tmBrightnessContrast::Execute(tmImageHandler* images) {
    RunEffectDialog<CBrightnessContrast>(this, images, "Brightness and Contrast");
    return 0;
}

namespace {

constexpr long kToneSliderStyle = wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE;

// The row keys "B" and "C" must match the declaration's parameter names; RowOf looks the rows up
// by these keys.
const tmParameterDialogTable kBrightnessContrastDialog{
    BrightnessContrastDeclaration,
    kEffectDialogStyleB,
    "Brightness and Contrast",
    true,
    {{"B",
      {CBrightnessContrast::ID_BRIGHTNESS, kToneSliderStyle, "m_Brightness"},
      {CBrightnessContrast::ID_BRIGHTNESS_LABEL, "WxStaticText1"},
      {CBrightnessContrast::ID_BRIGHTNESS_TXT, "m_BrightnessTxt"}},
     {"C",
      {CBrightnessContrast::ID_CONTRAST, kToneSliderStyle, "m_Contrast"},
      {CBrightnessContrast::ID_CONTRAST_LABEL, "WxStaticText2"},
      {CBrightnessContrast::ID_CONTRAST_TXT, "m_ContrastTxt"}}},
    tmRowsLayout{{CBrightnessContrast::ID_SETTINGS_BOX, "Settings"}, CBrightnessContrast::ID_RESET},
    "Show Preview",
    true};

} // namespace

// The base class builds the rows before the members are set, so RowOf already has its controls
// here.
CBrightnessContrast::CBrightnessContrast(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kBrightnessContrastDialog), m_Brightness(RowOf("B").slider),
      m_Contrast(RowOf("C").slider), m_BrightnessTxt(RowOf("B").valueText),
      m_ContrastTxt(RowOf("C").valueText) {}
