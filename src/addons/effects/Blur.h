#pragma once
// Blur: a box blur of the whole image whose radius the user picks on a slider.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

class tmBlurCmd : public tmRecordOf<tmBlurCmd> {
public:
    int m_Radius = 0;
};

class tmBlur : public cAddOnBase {
public:
    tmBlur();

    // The toolkit's wxImage::Blur with the record's radius (0 leaves the pixels as they are).
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // The record's radius: the box reaches that far along rows, then along columns.
    int Reach(const tmCommandBase* record) const override;

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // The radius the picture allows (see tmBlurDialog::LimitRadius); without a picture, none.
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// The radius on a slider from 0 to 255; the value box shows the slider, the record the radius
// the image allows.
class tmBlurDialog : public tmParameterDialog {
public:
    enum { ID_RADIUS_BOX = 1011, ID_RADIUS_TEXT = 1012, ID_SLIDER = 1013 };

    tmBlurDialog(wxWindow* parent, const wxString& title);

    // The radius used for a slider value on an image of the given size: the box must stay
    // inside the image's rows and columns.
    static int LimitRadius(int value, int width, int height);
};
