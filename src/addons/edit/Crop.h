#pragma once
#include "model/addon/cAddOnBase.h"
#include "model/records/tmCommandBase.h"

#include <memory>
#include <wx/gdicmn.h>

// The record of a crop: the two corners of the rectangle that was selected when it was chosen.
// Redo and replay cut the same area again, whatever is selected by then.
class tmCropCmd : public tmRecordOf<tmCropCmd> {
public:
    wxPoint m_Point1{0, 0};
    wxPoint m_Point2{0, 0};
};

// Cuts the image down to the selected rectangle (the part of it inside the image).
class tmCrop : public cAddOnBase {
public:
    tmCrop();

    // 0 when the crop was submitted, 1 when nothing usable is selected.
    short Execute(tmImageHandler* images) override;
    short Apply(tmImage* image, tmCommandBase* record) override;

    // The area a record keeps of an image of the given size: the corners' rectangle (in either
    // order, both corners included) clipped to the image; empty when they do not overlap.
    static wxRect AreaToKeep(const tmCropCmd& record, int imageWidth, int imageHeight);

    // Sets the record to kernels::CentredRatioArea of a width x height picture; false, with the
    // reason, when the picture is too small to hold a pixel of that ratio.
    static bool SetRatio(tmCropCmd& record, int ratioW, int ratioH, int width, int height,
                         std::string& why);

    std::unique_ptr<tmCommandBase> NewRecord() const override;
    // X, Y, W, H: the corner must not be negative and both sides at least 1.
    bool ParseArguments(const std::string& args, std::vector<int>& values,
                        std::string& why) const override;
    // The batch's "crop-ratio=W:H": values {W, H}, each 1..kMostRatioTerm.
    static constexpr int kMostRatioTerm = 100;
    bool ParseOtherArguments(const std::string& id, const std::string& args,
                             std::vector<int>& values, std::string& why) const override;
    // The rectangle of W x H pixels from (X, Y), refused when the picture does not hold it whole;
    // or, from two values {W, H}, the largest centred rectangle of that ratio (SetRatio).
    bool SetParameters(tmCommandBase& record, const std::vector<int>& values, int width, int height,
                       std::string& why) const override;

protected:
    tmCommand* NewCommand(tmDocument* document, tmCommandBase* record) override;
};
