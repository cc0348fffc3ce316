#pragma once
// Hue, saturation and lightness: the hue turned by up to half a circle, saturation and lightness
// moved towards their ends, computed in HSL.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

class tmHueSaturationCmd : public tmRecordOf<tmHueSaturationCmd> {
public:
    int m_Hue = 0;        // degrees, -180..180
    int m_Saturation = 0; // -100..100
    int m_Lightness = 0;  // -100..100
};

class tmHueSaturation : public cAddOnBase {
public:
    tmHueSaturation();

    // kernels::HueSaturation on red, green and blue; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // Each pixel on its own: a preview may compute just the pixels on view.
    int Reach(const tmCommandBase*) const override { return 0; }

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// Three rows of sliders (hue, saturation, lightness) with their values beside them; Reset puts
// all three back at 0.
class tmHueSaturationDialog : public tmParameterDialog {
public:
    enum {
        ID_SETTINGS_BOX = 1020,
        ID_HUE = 1021,
        ID_HUE_LABEL = 1022,
        ID_HUE_TXT = 1023,
        ID_SATURATION = 1024,
        ID_SATURATION_LABEL = 1025,
        ID_SATURATION_TXT = 1026,
        ID_LIGHTNESS = 1027,
        ID_LIGHTNESS_LABEL = 1028,
        ID_LIGHTNESS_TXT = 1029,
        ID_RESET = 1030
    };

    tmHueSaturationDialog(wxWindow* parent, const wxString& title);

    wxSlider* m_Hue = nullptr;
    wxSlider* m_Saturation = nullptr;
    wxSlider* m_Lightness = nullptr;
};
