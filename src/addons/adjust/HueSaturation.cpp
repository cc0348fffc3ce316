/*
 * Hue, saturation and lightness as a recorded add-on: the declaration gives H in -180..180 degrees
 * and S and L in -100..100, SetParameters stores the three values in the record, and Apply hands
 * them to the pixel kernel through a point rule. Execute opens a dialog whose three slider rows
 * are bound by the same names H, S and L. When the kernel reports the change as an identity, Apply
 * skips the pixel pass.
 */
#include "addons/adjust/HueSaturation.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/HueSaturation.h"

#include <wx/slider.h>

namespace {

// Written once for the add-on and its dialog.
const tmAddOnDeclaration& HueSaturationDeclaration() {
    static const tmAddOnDeclaration declaration{
        "hue-saturation",
        {{"H", "Hue", -180, 180, 0},
         {"S", "Saturation", -100, 100, 0},
         {"L", "Lightness", -100, 100, 0}},
        "",
        ", hue H {range} degrees, saturation S and lightness L -100..100",
        10};
    return declaration;
}

} // namespace

tmHueSaturation::tmHueSaturation() {
    Init("Hue/Saturation\tCtrl-H", "Change the hue, saturation and lightness.", false);
    Declare(HueSaturationDeclaration());
}

std::unique_ptr<tmCommandBase> tmHueSaturation::NewRecord() const {
    return std::make_unique<tmHueSaturationCmd>();
}

bool tmHueSaturation::SetParameters(tmCommandBase& record, const std::vector<int>& values, int, int,
                                    std::string& why) const {
    // Anything other than this record type with exactly three values is refused with a reason;
    // width and height are not used.
    auto* hsl = dynamic_cast<tmHueSaturationCmd*>(&record);
    if (!hsl || values.size() != 3) {
        why = "hue and saturation need three values";
        return false;
    }
    hsl->m_Hue = values[0];
    hsl->m_Saturation = values[1];
    hsl->m_Lightness = values[2];
    return true;
}

short tmHueSaturation::Apply(tmImage* image, tmCommandBase* record) {
    auto* hsl = dynamic_cast<tmHueSaturationCmd*>(record);
    if (!hsl)
        return 0;
    const kernels::HueSaturationLightness change{hsl->m_Hue, hsl->m_Saturation, hsl->m_Lightness};
    // Returns before ApplyPointRule, so the image stays untouched and no pass over the pixels is
    // made.
    if (change.IsIdentity())
        return 0;
    // The change is captured by value, so the rule does not depend on the record after this point.
    ApplyPointRule(image, [change](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::HueSaturation(src, dst, pixels, change);
    });
    return 0;
}

short tmHueSaturation::Execute(tmImageHandler* images) {
    RunEffectDialog<tmHueSaturationDialog>(this, images, "Hue/Saturation");
    return 0;
}

namespace {

constexpr long kSliderStyle = wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE;

using D = tmHueSaturationDialog;

// Row keys H, S and L must match the declaration's names, since RowOf looks the rows up by them.
const tmParameterDialogTable kHueSaturationDialog{
    HueSaturationDeclaration,
    kEffectDialogStyleB,
    "Hue/Saturation",
    true,
    {{"H",
      {D::ID_HUE, kSliderStyle, "m_Hue"},
      {D::ID_HUE_LABEL, "m_HueLabel"},
      {D::ID_HUE_TXT, "m_HueTxt"}},
     {"S",
      {D::ID_SATURATION, kSliderStyle, "m_Saturation"},
      {D::ID_SATURATION_LABEL, "m_SaturationLabel"},
      {D::ID_SATURATION_TXT, "m_SaturationTxt"}},
     {"L",
      {D::ID_LIGHTNESS, kSliderStyle, "m_Lightness"},
      {D::ID_LIGHTNESS_LABEL, "m_LightnessLabel"},
      {D::ID_LIGHTNESS_TXT, "m_LightnessTxt"}}},
    tmRowsLayout{{D::ID_SETTINGS_BOX, "Settings"}, D::ID_RESET},
    "Show Preview",
    true};

} // namespace

// Only the three sliders are kept as members; the value texts stay reachable through RowOf.
tmHueSaturationDialog::tmHueSaturationDialog(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kHueSaturationDialog), m_Hue(RowOf("H").slider),
      m_Saturation(RowOf("S").slider), m_Lightness(RowOf("L").slider) {}
