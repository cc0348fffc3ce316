#pragma once
// Rotate / Straighten: turns the picture by any angle (tenths of a degree on the dialog's slider,
// hundredths typed), keeping either the largest upright rectangle inside the turned picture or
// the whole turned picture on a grown canvas.
#include "model/addon/cAddOnBase.h"
#include "model/records/tmCommandBase.h"

class tmStraightenCmd : public tmRecordOf<tmStraightenCmd> {
public:
    int m_Hundredths = 0;  // of a degree, clockwise, -18000..18000
    bool m_Expand = false; // the whole turned picture rather than the crop that fits
    // Draws the dialog's alignment grid over the preview; never part of the result.
    bool m_Grid = false;
};

class tmStraighten : public cAddOnBase {
public:
    // The batch's and the value box's range, in hundredths of a degree.
    static constexpr int kMostHundredths = 18000;

    tmStraighten();

    // kernels::Rotate with bicubic weights; new corners white, or transparent when the picture
    // has alpha. 0 degrees leaves the image as it is.
    short Apply(tmImage* image, tmCommandBase* record) override;
    short Execute(tmImageHandler* images) override;
    // The result has a size of its own; the preview computes the pixels on view of it.
    int Reach(const tmCommandBase*) const override { return kWholeImage; }
    wxSize PickedResultSize(const tmCommandBase* record, const wxSize& size) const override;
    bool ApplyPicked(const tmImage& source, const tmCommandBase* record,
                     const std::vector<int>& columns, const std::vector<int>& rows,
                     tmImage& out) const override;

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // "DEG" or "DEG,expand", DEG with a point and at most two decimals, -180..180. The values
    // are {hundredths, expand (0 or 1)}.
    bool ParseArguments(const std::string& args, std::vector<int>& values,
                        std::string& why) const override;
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;
};
