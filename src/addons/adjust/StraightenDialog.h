#pragma once
// The dialog of Rotate/Straighten: an angle slider from -45 to 45 degrees in tenths, a box that
// also takes any angle from -180 to 180 (with a point, at most two decimals), "Crop to fit", and
// the live preview with a grid over it to line a horizon up against.
#include "addons/common/EffectDialog.h"

class wxCheckBox;
class wxSlider;
class wxTextCtrl;

class tmStraightenDialog : public tmPreviewDialog {
public:
    enum {
        ID_ANGLE_BOX = 1040,
        ID_ANGLE_SLIDER = 1041,
        ID_ANGLE_LABEL = 1042,
        ID_ANGLE_VALUE = 1043,
        ID_ANGLE_HINT = 1044,
        ID_CROP_TO_FIT = 1045,
        ID_RESET = 1046
    };
    // The slider's reach, in tenths of a degree.
    static constexpr int kSliderTenths = 450;

    tmStraightenDialog(wxWindow* parent, const wxString& title);

    // Stores the start (0 degrees, cropped to fit) and previews it with the grid.
    void SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) override;

    // The angle the dialog holds, in hundredths of a degree.
    int Hundredths() const { return m_Hundredths; }

    wxSlider* m_Slider = nullptr;
    wxTextCtrl* m_Value = nullptr;
    wxCheckBox* m_CropToFit = nullptr;

private:
    void OnScroll(wxScrollEvent& event);
    void OnTyped(wxCommandEvent& event);
    void OnCropToFit(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    // Puts the angle and the crop choice into the record and asks for their preview.
    void Store();

    int m_Hundredths = 0;
};
