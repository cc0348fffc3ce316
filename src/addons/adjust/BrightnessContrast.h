#pragma once
// Brightness and contrast: one 256-entry tone table, computed in the dialog from two sliders and
// applied to the red, green and blue value of every pixel.
#include "addons/common/ParameterDialog.h"
#include "model/records/tmCommandBase.h"

#include <cstdint>

class tmBrightnessContrastCmd : public tmRecordOf<tmBrightnessContrastCmd> {
public:
    tmBrightnessContrastCmd();
    // A copy has a table of its own with the same entries.
    tmBrightnessContrastCmd(const tmBrightnessContrastCmd& other);
    ~tmBrightnessContrastCmd() override;
    tmBrightnessContrastCmd& operator=(const tmBrightnessContrastCmd&) = delete;

    // Entry i is the new value of a colour component whose old value is i. The record keeps the
    // finished table so that replays only look values up.
    uint8_t* m_Table;
};

class tmBrightnessContrast : public cAddOnBase {
public:
    tmBrightnessContrast();

    // Maps red, green and blue of every pixel through the record's table; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // Each pixel on its own: a preview may compute just the pixels on view.
    int Reach(const tmCommandBase*) const override { return 0; }

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // Builds the record's table for a brightness and a contrast.
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};

// Brightness and contrast on two rows of sliders with their values beside them; Reset puts both
// back at their start.
class CBrightnessContrast : public tmParameterDialog {
public:
    enum {
        ID_BRIGHTNESS = 1006,
        ID_CONTRAST = 1007,
        ID_BRIGHTNESS_LABEL = 1009,
        ID_CONTRAST_LABEL = 1010,
        ID_SETTINGS_BOX = 1011,
        ID_CONTRAST_TXT = 1014,
        ID_BRIGHTNESS_TXT = 1015,
        ID_RESET = 1018
    };

    CBrightnessContrast(wxWindow* parent, const wxString& title);

    wxSlider* m_Brightness = nullptr;
    wxSlider* m_Contrast = nullptr;
    wxStaticText* m_BrightnessTxt = nullptr;
    wxStaticText* m_ContrastTxt = nullptr;
};
