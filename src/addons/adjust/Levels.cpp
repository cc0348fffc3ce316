/*
 * Registers the Levels adjustment and fills its record, which holds five points for the three
 * colour channels together and five more for each of red, green and blue. ParseArguments and
 * SetParameters both pass values through ReadPoints, which checks the ranges and the order of the
 * input points before writing anything. Apply turns the four sets into one lookup table per colour
 * channel and runs them over the pixels through ApplyPointRule. Execute opens the Levels dialog,
 * which hands over all twenty values at once.
 */
#include "addons/adjust/Levels.h"

#include "addons/adjust/LevelsDialog.h"
#include "addons/common/PixelRules.h"
#include "kernels/pixels/PointOps.h"

namespace {

const tmAddOnDeclaration& LevelsDeclaration() {
    // Gamma is declared as a decimal with two places and is stored in hundredths, from 10 to 1000,
    // with 100 as its default.
    static const tmAddOnDeclaration declaration{
        "levels",
        {{"B", "Input black", 0, 254, 0},
         {"W", "Input white", 1, 255, 255},
         tmAddOnParameter::Decimal("G", "Gamma", 2, 10, 1000, 100)},
        "",
        ", input black B {range}, input white W above B up to 255, gamma G 0.10..10.00"};
    return declaration;
}

bool InRange(int value, int minimum, int maximum) {
    return value >= minimum && value <= maximum;
}

// Leaves `points` alone when the values do not fit.
bool ReadPoints(const int* v, kernels::LevelsPoints& points, std::string& why) {
    // The five values come in record order: input black, input white, gamma in hundredths, output
    // black, output white. The ranges match the declaration and the dialog's sliders.
    if (!InRange(v[0], 0, 254) || !InRange(v[1], 1, 255) || !InRange(v[2], 10, 1000) ||
        !InRange(v[3], 0, 255) || !InRange(v[4], 0, 255)) {
        why = "a levels value lies outside its range";
        return false;
    }
    // Equal input points are refused as well: B=100 with W=100 fails, and W=101 passes.
    if (v[1] <= v[0]) {
        why = "the input white W must lie above the input black B";
        return false;
    }
    // This line is reached only after every check has passed, so a failed read leaves `points`
    // exactly as it was.
    points = {v[0], v[1], v[2], v[3], v[4]};
    return true;
}

} // namespace

tmLevels::tmLevels() {
    Init("Levels\tCtrl-L", "Adjust the black point, white point and gamma.", false);
    Declare(LevelsDeclaration());
}

std::unique_ptr<tmCommandBase> tmLevels::NewRecord() const {
    return std::make_unique<tmLevelsCmd>();
}

bool tmLevels::ParseArguments(const std::string& args, std::vector<int>& values,
                              std::string& why) const {
    if (!cAddOnBase::ParseArguments(args, values, why))
        return false;
    // The batch names only three values, so output black 0 and output white 255 are filled in to
    // let ReadPoints check them. The points read here are thrown away; this step only validates.
    kernels::LevelsPoints points;
    const int rgb[5] = {values[0], values[1], values[2], 0, 255};
    return ReadPoints(rgb, points, why);
}

bool tmLevels::SetParameters(tmCommandBase& record, const std::vector<int>& values, int, int,
                             std::string& why) const {
    auto* levels = dynamic_cast<tmLevelsCmd*>(&record);
    // The record must be a tmLevelsCmd and must receive exactly 3 or 20 values.
    if (!levels || (values.size() != 3 && values.size() != kAllValues)) {
        why = "levels need an input black, an input white and a gamma";
        return false;
    }
    if (values.size() == 3) {
        const int rgb[5] = {values[0], values[1], values[2], 0, 255};
        return ReadPoints(rgb, levels->m_Points[tmLevelsCmd::kRgb], why);
    }
    // All four sets are read into a scratch array first, so one bad set leaves the record wholly
    // unchanged. Channel c's values start at index 5c; green (c=2), for example, starts at index
    // 10.
    kernels::LevelsPoints read[tmLevelsCmd::kChannels];
    for (int c = 0; c < tmLevelsCmd::kChannels; ++c)
        if (!ReadPoints(values.data() + 5 * c, read[c], why))
            return false;
    for (int c = 0; c < tmLevelsCmd::kChannels; ++c)
        levels->m_Points[c] = read[c];
    return true;
}

short tmLevels::Apply(tmImage* image, tmCommandBase* record) {
    auto* levels = dynamic_cast<tmLevelsCmd*>(record);
    // A record of another type leaves the image untouched, and 0 is still returned.
    if (!levels)
        return 0;
    // Each 256-entry table is indexed by a channel's old byte value. Alpha has no table.
    uint8_t red[256], green[256], blue[256];
    const kernels::LevelsPoints* p = levels->m_Points;
    kernels::BuildLevelsTables(p[tmLevelsCmd::kRgb], p[tmLevelsCmd::kRed], p[tmLevelsCmd::kGreen],
                               p[tmLevelsCmd::kBlue], red, green, blue);
    ApplyPointRule(image, [&red, &green, &blue](const uint8_t* src, uint8_t* dst, size_t pixels) {
        kernels::ApplyChannelTables(src, dst, pixels, red, green, blue);
    });
    return 0;
}

short tmLevels::Execute(tmImageHandler* images) {
    // The dialog's result is not used; Execute returns 0 in every case.
    RunEffectDialog<tmLevelsDialog>(this, images, "Levels");
    return 0;
}
