#pragma once
// White balance: a temperature change from -100 to 100 scales red up and blue down (warmer) or
// the reverse (cooler); green stays.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

class tmWhiteBalanceCmd : public tmRecordOf<tmWhiteBalanceCmd> {
public:
    int m_Temperature = 0;
};

class tmWhiteBalance : public cAddOnBase {
public:
    tmWhiteBalance();

    // Red times 500 / (500 - t), blue times 500 / (t + 500) (factors in single precision),
    // truncated and capped at 255; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // Each pixel on its own: a preview may compute just the pixels on view.
    int Reach(const tmCommandBase*) const override { return 0; }

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// The temperature change on a slider from -100 to 100.
class tmWhiteBalanceDialog : public tmParameterDialog {
public:
    enum { ID_BOX = 1011, ID_VALUE_TEXT = 1012, ID_SLIDER = 1013 };

    tmWhiteBalanceDialog(wxWindow* parent, const wxString& title);
};
