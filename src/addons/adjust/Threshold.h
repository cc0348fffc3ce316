#pragma once
// Threshold: every pixel whose grey level lies below a limit becomes black, every other white.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

class tmThressholdCmd : public tmRecordOf<tmThressholdCmd> {
public:
    // Grey level from which a pixel becomes white, 0 to 255.
    int m_Limit = 128;
};

class tmThresshold : public cAddOnBase {
public:
    tmThresshold();

    // Grey levels as wxImage::ConvertToGreyScale(0.299, 0.587, 0.114) gives them, pixels of the
    // mask colour keeping their red value as level; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // Each pixel on its own: a preview may compute just the pixels on view.
    int Reach(const tmCommandBase*) const override { return 0; }

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// The limit on a slider from 0 to 255 between the labels of its ends; no preview check box.
class CThresshold : public tmParameterDialog {
public:
    enum {
        ID_SLIDER = 1003,
        ID_MIN_LABEL = 1004,
        ID_MAX_LABEL = 1005,
        ID_LIMIT_TEXT = 1008,
        ID_LIMIT_BOX = 1009
    };

    CThresshold(wxWindow* parent, const wxString& title);
};
