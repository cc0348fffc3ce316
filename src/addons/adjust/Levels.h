#pragma once
// Levels: input black and white, gamma, output black and white, for red, green and blue
// together and for each on its own.
#include "addons/common/EffectDialog.h"
#include "kernels/pixels/Levels.h"
#include "model/records/tmCommandBase.h"

// The five values for all three channels together and for each channel, in this order.
class tmLevelsCmd : public tmRecordOf<tmLevelsCmd> {
public:
    enum Channel { kRgb, kRed, kGreen, kBlue, kChannels };
    kernels::LevelsPoints m_Points[kChannels];
};

class tmLevels : public cAddOnBase {
public:
    tmLevels();

    // Each channel through its own levels, then through those of all three; alpha stays.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // Each pixel on its own: a preview may compute just the pixels on view.
    int Reach(const tmCommandBase*) const override { return 0; }

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // The declared ranges, and the input white above the input black, before any file is read.
    bool ParseArguments(const std::string& args, std::vector<int>& values,
                        std::string& why) const override;
    // Three values (input black, input white, gamma in hundredths) set the levels of all three
    // channels and leave each channel's own as they are; the dialog hands over all twenty, five
    // per channel in the record's order (input black, input white, gamma, output black, output
    // white). The input white must lie above the input black.
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;

    // How many values SetParameters takes from the dialog.
    static constexpr size_t kAllValues = 5 * tmLevelsCmd::kChannels;
};
