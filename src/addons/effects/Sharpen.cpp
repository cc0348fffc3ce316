/*
 * Makes the unsharp-mask add-on from three whole-number parameters: amount in percent, radius in
 * tenths and threshold. SharpenDeclaration feeds the constructor, the range checks in
 * SetParameters and the dialog table. Apply sharpens the whole image with kernels::UnsharpMask.
 * ApplyPicked computes only a grid of chosen columns and rows for previews, and PickedResultSize
 * tells whether that path applies. Reach is derived from the blur radius.
 */
#include "addons/effects/Sharpen.h"

#include "addons/common/PixelRules.h"
#include "kernels/pixels/Sharpen.h"
#include "kernels/pixels/SharpenPicked.h"
#include "model/image/ImageBuffers.h"

#include <wx/slider.h>

namespace {

const tmAddOnDeclaration& SharpenDeclaration() {
    static const tmAddOnDeclaration declaration{
        "sharpen",
        {{"A", "Amount", 0, 500, 100, 1, "%"},
         tmAddOnParameter::Decimal("R", "Radius", 1, 1, 200, 10),
         {"T", "Threshold", 0, 255, 0}},
        "",
        ", amount A {range} %, radius R 0.1..20.0, threshold T 0..255"};
    return declaration;
}

} // namespace

tmSharpen::tmSharpen() {
    Init("Sharpen", "Sharpen the details of the image.", false);
    Declare(SharpenDeclaration());
}

std::unique_ptr<tmCommandBase> tmSharpen::NewRecord() const {
    return std::make_unique<tmSharpenCmd>();
}

bool tmSharpen::SetParameters(tmCommandBase& record, const std::vector<int>& values, int, int,
                              std::string& why) const {
    auto* sharpen = dynamic_cast<tmSharpenCmd*>(&record);
    if (!sharpen || values.size() != 3) {
        why = "sharpen needs an amount, a radius and a threshold";
        return false;
    }
    // The limits come from the declaration itself, in its order A, R, T, so a changed limit needs
    // no change here; R arrives in tenths, for example 15 for 1.5.
    const std::vector<tmAddOnParameter>& parameters = Declaration().parameters;
    for (size_t i = 0; i < 3; ++i)
        if (values[i] < parameters[i].minimum || values[i] > parameters[i].maximum) {
            why = "a sharpen value lies outside its range";
            return false;
        }
    sharpen->m_Amount = values[0];
    sharpen->m_Radius = values[1];
    sharpen->m_Threshold = values[2];
    return true;
}

short tmSharpen::Apply(tmImage* image, tmCommandBase* record) {
    auto* sharpen = dynamic_cast<tmSharpenCmd*>(record);
    // An amount of 0 changes nothing, so the image is left as it is and the kernel never runs.
    if (!sharpen || sharpen->m_Amount == 0)
        return 0;
    // Copied so that the lambda captures plain values rather than the record.
    const int amount = sharpen->m_Amount, radius = sharpen->m_Radius,
              threshold = sharpen->m_Threshold;
    ApplyReshapeRule(image, false,
                     [=](const kernels::ConstImageBuffer& src, const kernels::ImageBuffer& dst) {
                         return kernels::UnsharpMask(src, dst, amount, radius, threshold);
                     });
    return 0;
}

int tmSharpen::Reach(const tmCommandBase* record) const {
    auto* sharpen = dynamic_cast<const tmSharpenCmd*>(record);
    // The reach of the box blurs that the radius is split into; any other record reports
    // kWholeImage.
    return sharpen ? kernels::GaussianBoxRadii(sharpen->m_Radius).Reach() : kWholeImage;
}

wxSize tmSharpen::PickedResultSize(const tmCommandBase* record, const wxSize& size) const {
    // A sharpen record keeps the given size; any other record gets an empty size.
    return dynamic_cast<const tmSharpenCmd*>(record) ? size : wxSize();
}

bool tmSharpen::ApplyPicked(const tmImage& source, const tmCommandBase* record,
                            const std::vector<int>& columns, const std::vector<int>& rows,
                            tmImage& out) const {
    const auto* sharpen = dynamic_cast<const tmSharpenCmd*>(record);
    // Without a sharpen record, without pixels, or without at least one picked column and one
    // picked row, nothing is computed and false is returned.
    if (!sharpen || !HasPixels(source) || columns.empty() || rows.empty())
        return false;
    const kernels::ConstImageBuffer src = ReadBuffer(source);
    // One output pixel for each picked column and row: 3 columns and 2 rows make a 3 x 2 image,
    // with alpha only when the source has it.
    out = NewImage(int(columns.size()), int(rows.size()), src.alpha != nullptr);
    if (!out.IsOk())
        return false;
    const kernels::ImageBuffer dst{out.GetData(), src.alpha ? out.GetAlpha() : nullptr,
                                   int(columns.size()), int(rows.size())};
    // Output pixel (i, j) is the sharpened source pixel (columns[i], rows[j]).
    if (!kernels::UnsharpMaskPicked(src, columns.data(), int(columns.size()), rows.data(),
                                    int(rows.size()), sharpen->m_Amount, sharpen->m_Radius,
                                    sharpen->m_Threshold, dst))
        return false;
    // The source's image properties go to out only after the kernel has succeeded.
    CopyImageProperties(source, out);
    return true;
}

short tmSharpen::Execute(tmImageHandler* images) {
    RunEffectDialog<tmSharpenDialog>(this, images, "Sharpen");
    return 0;
}

namespace {

const tmParameterDialogTable kSharpenDialog{
    SharpenDeclaration,
    kEffectDialogStyleB,
    "Sharpen",
    false,
    {{"A",
      {tmSharpenDialog::ID_AMOUNT, wxSL_HORIZONTAL, "m_Amount"},
      {tmSharpenDialog::ID_AMOUNT_LABEL, "m_AmountLabel"},
      {tmSharpenDialog::ID_AMOUNT_TEXT, "m_AmountTxt"}},
     {"R",
      {tmSharpenDialog::ID_RADIUS, wxSL_HORIZONTAL, "m_Radius"},
      {tmSharpenDialog::ID_RADIUS_LABEL, "m_RadiusLabel"},
      {tmSharpenDialog::ID_RADIUS_TEXT, "m_RadiusTxt"}},
     {"T",
      {tmSharpenDialog::ID_THRESHOLD, wxSL_HORIZONTAL, "m_Threshold"},
      {tmSharpenDialog::ID_THRESHOLD_LABEL, "m_ThresholdLabel"},
      {tmSharpenDialog::ID_THRESHOLD_TEXT, "m_ThresholdTxt"}}},
    tmRowsLayout{{tmSharpenDialog::ID_SETTINGS_BOX, "Settings"}, tmSharpenDialog::ID_RESET},
    "Show Preview",
    true};

} // namespace

tmSharpenDialog::tmSharpenDialog(wxWindow* parent, const wxString& title)
    : tmParameterDialog(parent, title, kSharpenDialog) {}
