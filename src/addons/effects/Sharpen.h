#pragma once
// Sharpen: an unsharp mask with an amount, a blur radius and a threshold below which a
// difference is left alone.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

class tmSharpenCmd : public tmRecordOf<tmSharpenCmd> {
public:
    int m_Amount = 0;    // percent, 0..500
    int m_Radius = 10;   // tenths, 1..200
    int m_Threshold = 0; // 0..255
};

class tmSharpen : public cAddOnBase {
public:
    tmSharpen();

    // kernels::UnsharpMask with the record's values; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // The reach of the three box blurs along a row and a column.
    int Reach(const tmCommandBase* record) const override;
    // A preview at a small zoom shows a sparse grid of pixels: it computes just those
    // (kernels::UnsharpMaskPicked), equal to the same pixels of Apply.
    wxSize PickedResultSize(const tmCommandBase* record, const wxSize& size) const override;
    bool ApplyPicked(const tmImage& source, const tmCommandBase* record,
                     const std::vector<int>& columns, const std::vector<int>& rows,
                     tmImage& out) const override;

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // Amount in percent, radius in tenths, threshold.
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// Amount, radius and threshold on three rows of sliders.
class tmSharpenDialog : public tmParameterDialog {
public:
    enum {
        ID_SETTINGS_BOX = 1201,
        ID_RESET = 1202,
        ID_AMOUNT = 1210,
        ID_RADIUS,
        ID_THRESHOLD,
        ID_AMOUNT_LABEL = 1220,
        ID_RADIUS_LABEL,
        ID_THRESHOLD_LABEL,
        ID_AMOUNT_TEXT = 1230,
        ID_RADIUS_TEXT,
        ID_THRESHOLD_TEXT
    };

    tmSharpenDialog(wxWindow* parent, const wxString& title);
};
