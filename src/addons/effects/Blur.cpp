/*
 * Makes the blur add-on: one radius R from 0 to 255, which SetParameters cuts down to what the
 * picture allows (tmBlurDialog::LimitRadius) and Apply runs as kernels::Blur2D through
 * ApplyReshapeRule. BlurDeclaration feeds both the constructor and the dialog table kBlurDialog,
 * so the batch text and the slider describe the same parameter.
 */
#include "addons/effects/Blur.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/BoxBlur.h"

#include <algorithm>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

// Written once for the add-on and its dialog.
const tmAddOnDeclaration& BlurDeclaration() {
    // A function-local static is built on its first call; kBlurDialog holds the function rather
    // than the object, so it reaches the declaration whenever it asks for it.
    static const tmAddOnDeclaration declaration{
        "blur",
        {{"R", "Radius", 0, 255, 0}},
        "",
        ", radius R {range} (kept below the picture's width and height)",
        1};
    return declaration;
}

} // namespace

tmBlur::tmBlur() {
    Init("Blur", "Bluring the image.", false);
    Declare(BlurDeclaration());
}

std::unique_ptr<tmCommandBase> tmBlur::NewRecord() const {
    return std::make_unique<tmBlurCmd>();
}

bool tmBlur::SetParameters(tmCommandBase& record, const std::vector<int>& values, int width,
                           int height, std::string& why) const {
    auto* blur = dynamic_cast<tmBlurCmd*>(&record);
    if (!blur || values.size() != 1 || width <= 0 || height <= 0) {
        why = "a blur needs a picture and one radius";
        return false;
    }
    // The record keeps the radius the picture allows, not the one asked for: R 50 on a 30 x 200
    // picture is stored as 29.
    blur->m_Radius = tmBlurDialog::LimitRadius(values[0], width, height);
    return true;
}

short tmBlur::Apply(tmImage* image, tmCommandBase* record) {
    auto* blur = dynamic_cast<tmBlurCmd*>(record);
    if (!blur)
        return 0;
    // A negative stored radius is run as 0.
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
    // Clamped to 0..kMaxBlurRadius; a record of any other kind reports kWholeImage.
    return blur ? std::clamp(blur->m_Radius, 0, kernels::kMaxBlurRadius) : kWholeImage;
}

short tmBlur::Execute(tmImageHandler* images) {
    RunEffectDialog<tmBlurDialog>(this, images, "Blur");
    return 0;
}

namespace {

const tmParameterDialogTable kBlurDialog{
    BlurDeclaration,
    kEffectDialogStyleA,
    "Blur",
    false,
    {{"R",
      {tmBlurDialog::ID_SLIDER, wxSL_HORIZONTAL, wxSliderNameStr},
      {tmBlurDialog::ID_RADIUS_BOX, wxStaticBoxNameStr},
      {tmBlurDialog::ID_RADIUS_TEXT, "m_Thresshold"}}},
    tmOneSliderLayout{wxSize(383, 214), {wxTE_READONLY | wxTE_CENTRE, true}, {0, 0}},
    "&Show Preview",
    false};

} // namespace

tmBlurDialog::tmBlurDialog(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kBlurDialog) {}

int tmBlurDialog::LimitRadius(int value, int width, int height) {
    // Example: 300 on a 100 x 40 picture gives min(300, 99, 39) = 39; a picture 1 pixel wide gives
    // 0, as does any negative value.
    return std::max(0, std::min({value, width - 1, height - 1}));
}
