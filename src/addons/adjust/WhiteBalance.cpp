#include "addons/adjust/WhiteBalance.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

tmWhiteBalance::tmWhiteBalance() {
    Init("White Balance\tCtrl-W", "Adjust the white balance of the image.", false);
    Declare({"white-balance",
             {{"T", "Temperature change", -100, 100, 0}},
             "",
             ", temperature change T {range}",
             3});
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
    balance->m_Temperature = values[0];
    return true;
}

short tmWhiteBalance::Apply(tmImage* image, tmCommandBase* record) {
    auto* balance = dynamic_cast<tmWhiteBalanceCmd*>(record);
    if (!balance)
        return 0;
    const int temperature = balance->m_Temperature;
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

const tmParameterDialogTable kWhiteBalanceDialog{
    kEffectDialogStyleB,
    "WhiteBalance",
    wxSize(383, 214),
    {tmWhiteBalanceDialog::ID_BOX, "Temperature change"},
    {tmWhiteBalanceDialog::ID_SLIDER, -100, 100, 0,
     wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_SELRANGE, "MR_ThressholdLevel"},
    {tmWhiteBalanceDialog::ID_VALUE_TEXT, wxTE_READONLY | wxTE_CENTRE, true},
    {0, 0},
    true};

} // namespace

tmWhiteBalanceDialog::tmWhiteBalanceDialog(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kWhiteBalanceDialog) {}
