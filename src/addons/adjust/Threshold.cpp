/*
 * The threshold add-on and its dialog share one declaration: the batch word threshold with one
 * parameter L from 0 to 255, 128 by default. SetParameters copies that one value into
 * tmThressholdCmd. Apply runs kernels::Threshold through ApplyPointRule with the limit and the
 * image's mask colour. The dialog is built entirely from the kThresholdDialog table.
 */
#include "addons/adjust/Threshold.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"
#include "model/image/ImageBuffers.h"

#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

// Written once for the add-on and its dialog.
const tmAddOnDeclaration& ThresholdDeclaration() {
    // A function-local static, built on first use, so Declare and the dialog table below refer to
    // the same object.
    static const tmAddOnDeclaration declaration{
        "threshold", {{"L", "Limit", 0, 255, 128}}, "", ", limit L {range}", 4};
    return declaration;
}

} // namespace

tmThresshold::tmThresshold() {
    Init("Thresshold", "Convert color or grayscale image to two colors BW.", false);
    Declare(ThresholdDeclaration());
}

std::unique_ptr<tmCommandBase> tmThresshold::NewRecord() const {
    return std::make_unique<tmThressholdCmd>();
}

bool tmThresshold::SetParameters(tmCommandBase& record, const std::vector<int>& values, int, int,
                                 std::string& why) const {
    auto* threshold = dynamic_cast<tmThressholdCmd*>(&record);
    if (!threshold || values.size() != 1) {
        why = "a threshold needs one limit";
        return false;
    }
    // The value is stored as given, with no range check here.
    threshold->m_Limit = values[0];
    return true;
}

short tmThresshold::Apply(tmImage* image, tmCommandBase* record) {
    auto* threshold = dynamic_cast<tmThressholdCmd*>(record);
    if (!threshold || !image || !image->IsOk())
        return 0;
    const int limit = threshold->m_Limit;
    // The mask colour is read once and captured with the limit, so the callback needs nothing from
    // the image itself.
    const kernels::MaskColour mask = MaskOf(*image);
    ApplyPointRule(image, [limit, mask](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::Threshold(src, dst, pixels, limit, mask);
    });
    return 0;
}

short tmThresshold::Execute(tmImageHandler* images) {
    RunEffectDialog<CThresshold>(this, images, "Thresshold");
    return 0;
}

namespace {

// Ties parameter L to the slider, the group box and the value box by their ids. The nullptr in
// place of a check box label leaves out the preview check box.
const tmParameterDialogTable kThresholdDialog{
    ThresholdDeclaration,
    kEffectDialogStyleB,
    "Thresshold",
    false,
    {{"L",
      {CThresshold::ID_SLIDER, wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE,
       "MR_ThressholdLevel"},
      {CThresshold::ID_LIMIT_BOX, wxStaticBoxNameStr},
      {CThresshold::ID_LIMIT_TEXT, "m_Thresshold"}}},
    tmOneSliderLayout{wxSize(373, 217),
                      {wxTE_CENTRE, false},
                      {CThresshold::ID_MIN_LABEL, CThresshold::ID_MAX_LABEL}},
    nullptr,
    false};

} // namespace

CThresshold::CThresshold(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kThresholdDialog) {}
