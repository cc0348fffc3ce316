/*
 * The white-balance add-on shares one static declaration between Declare and its dialog: the batch
 * word white-balance with a temperature change T from -100 to 100, 0 by default. SetParameters
 * stores T in tmWhiteBalanceCmd, and Apply passes it to kernels::WhiteBalance through
 * ApplyPointRule. Worked from the header's formula, T = 100 multiplies red by 500 / 400 = 1.25 and
 * blue by 500 / 600, about 0.83.
 */
#include "addons/adjust/WhiteBalance.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

// Written once for the add-on and its dialog.
const tmAddOnDeclaration& WhiteBalanceDeclaration() {
    // A function-local static, built on first use, so the add-on and the dialog table read the
    // same declaration.
    static const tmAddOnDeclaration declaration{"white-balance",
                                                {{"T", "Temperature change", -100, 100, 0}},
                                                "",
                                                ", temperature change T {range}",
                                                3};
    return declaration;
}

} // namespace

tmWhiteBalance::tmWhiteBalance() {
    Init("White Balance\tCtrl-W", "Adjust the white balance of the image.", false);
    Declare(WhiteBalanceDeclaration());
}

std::unique_ptr<tmCommandBase> tmWhiteBalance::NewRecord() const {
    return std::make_unique<tmWhiteBalanceCmd>();
}

bool tmWhiteBalance::SetParameters(tmCommandBase& record, const std::vector<int>& values, int, int,
                                   std::string& why) const {
    auto* balance = dynamic_cast<tmWhiteBalanceCmd*>(&record);
    if (!balance || values.size() != 1) {
        why = "a white balance needs one temperature change";
        return false;
    }
    // Stored as given, with no range check here.
    balance->m_Temperature = values[0];
    return true;
}

short tmWhiteBalance::Apply(tmImage* image, tmCommandBase* record) {
    auto* balance = dynamic_cast<tmWhiteBalanceCmd*>(record);
    if (!balance)
        return 0;
    const int temperature = balance->m_Temperature;
    // The temperature is captured by value, so the callback does not depend on the record while
    // the rule runs.
    ApplyPointRule(image, [temperature](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::WhiteBalance(src, dst, pixels, temperature);
    });
    return 0;
}

short tmWhiteBalance::Execute(tmImageHandler* images) {
    RunEffectDialog<tmWhiteBalanceDialog>(this, images, "White Balance");
    return 0;
}

namespace {

// The value box is read-only, so T changes only through the slider. The label adds a Show Preview
// check box, and its & makes S that box's keyboard mnemonic.
const tmParameterDialogTable kWhiteBalanceDialog{
    WhiteBalanceDeclaration,
    kEffectDialogStyleB,
    "WhiteBalance",
    false,
    {{"T",
      {tmWhiteBalanceDialog::ID_SLIDER, wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE,
       "MR_ThressholdLevel"},
      {tmWhiteBalanceDialog::ID_BOX, wxStaticBoxNameStr},
      {tmWhiteBalanceDialog::ID_VALUE_TEXT, "m_Thresshold"}}},
    tmOneSliderLayout{wxSize(383, 214), {wxTE_READONLY | wxTE_CENTRE, true}, {0, 0}},
    "&Show Preview",
    false};

} // namespace

tmWhiteBalanceDialog::tmWhiteBalanceDialog(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kWhiteBalanceDialog) {}
