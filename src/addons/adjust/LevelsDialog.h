#pragma once
// The Levels dialog: a channel to edit (all three together or one), the histogram of the current
// picture for it with the input points marked, five sliders, and Auto, which stretches each
// channel as Auto Levels does.
#include "addons/adjust/Levels.h"

#include <array>

class wxButton;
class wxChoice;
class wxStaticText;
class tmHistogramView;

class tmLevelsDialog : public tmPreviewDialog {
public:
    enum {
        ID_CHANNEL_LABEL = 1101,
        ID_CHANNEL = 1102,
        ID_AUTO = 1103,
        ID_HISTOGRAM = 1104,
        ID_SETTINGS_BOX = 1105,
        ID_RESET = 1106,
        ID_SLIDER = 1110,
        ID_LABEL = 1120,
        ID_VALUE = 1130
    };
    // The sliders, top to bottom, in the order of a channel's values.
    enum Value { kInBlack, kInWhite, kGamma, kOutBlack, kOutWhite, kValues };

    tmLevelsDialog(wxWindow* parent, const wxString& title);

    // Counts the histograms of the current picture, once.
    void SetData(cAddOnBase* addOn, tmAddOnCommandExtend* record, tmImageHandler* images) override;

    // The channel the sliders edit (tmLevelsCmd::Channel).
    int Channel() const { return m_ChannelShown; }
    void SelectChannel(int channel);
    // Fills each channel's values as Auto Levels would and leaves the three together unchanged.
    void AutoLevels();
    void Reset();

    const kernels::LevelsPoints& PointsOf(int channel) const { return m_Points[size_t(channel)]; }

    wxChoice* m_Channel = nullptr;
    wxButton* m_Auto = nullptr;
    tmHistogramView* m_Histogram = nullptr;
    std::array<wxSlider*, kValues> m_Sliders{};
    std::array<wxStaticText*, kValues> m_ValueTexts{};

private:
    void ShowChannel();
    void Store();
    void OnScroll(wxScrollEvent& event);

    std::array<kernels::LevelsPoints, tmLevelsCmd::kChannels> m_Points{};
    kernels::Histograms m_Histograms{};
    int m_ChannelShown = tmLevelsCmd::kRgb;
};
