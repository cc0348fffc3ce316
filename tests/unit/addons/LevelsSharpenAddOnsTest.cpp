// Levels and Sharpen as add-ons: the batch's arguments through SetParameters and Apply, each
// channel's own levels, what leaves a picture as it is, and the reach a preview relies on.
#include "addons/adjust/Levels.h"
#include "addons/effects/Sharpen.h"
#include "model/image/tmImage.h"

#include "SamePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/image.h>

namespace {

// Every RGB byte and, when asked, every alpha byte comes from an mt19937 seeded with seed, so a
// given seed always gives the same picture and a failure can be reproduced.
wxImage RandomPicture(int w, int h, bool alpha, unsigned seed) {
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < w * h * 3; ++i)
        img.GetData()[i] = (unsigned char)byte(rng);
    if (alpha) {
        img.SetAlpha();
        for (int i = 0; i < w * h; ++i)
            img.GetAlpha()[i] = (unsigned char)byte(rng);
    }
    return img;
}

// The record the batch makes of "id=args".
template <class AddOn, class Record>
std::unique_ptr<Record> FromBatch(const AddOn& addOn, const std::string& args) {
    // ParseArguments turns the batch text into integers. SetParameters then fills the record from
    // them. A failure at either step is reported but the record is still returned, so the test
    // goes on with whatever the record holds.
    std::vector<int> values;
    std::string why;
    EXPECT_TRUE(addOn.ParseArguments(args, values, why)) << args << ": " << why;
    auto record = std::make_unique<Record>();
    // The picture's width and height are given as 0 because levels and sharpen are set here
    // without a picture size.
    EXPECT_TRUE(addOn.SetParameters(*record, values, 0, 0, why)) << args << ": " << why;
    return record;
}

// Apply works on the tmImage wrapper, and the result is read back from it as a wxImage. Apply's
// return value is not checked here.
wxImage Applied(cAddOnBase& addOn, const wxImage& image, tmCommandBase& record) {
    tmImage work(image);
    addOn.Apply(&work, &record);
    return work;
}

// out = oB + (oW - oB) * ((clamp(x, B, W) - B) / (W - B))^(1 / G), rounded to nearest.
int LevelOf(int x, int b, int w, double g, int ob, int ow) {
    // Clamping first keeps t within 0 to 1. For example, with B = 10 an input of 5 counts as 10
    // and gives t = 0, so the output is oB.
    const double t = double(std::min(std::max(x, b), w) - b) / double(w - b);
    // Adding 0.5 before floor rounds halves up, so 127.75 becomes 128 and 127.5 also becomes 128.
    return int(std::floor(ob + (ow - ob) * std::pow(t, 1.0 / g) + 0.5));
}

} // namespace

TEST(LevelsAddOnTest, BatchLevelsKeepOrMapAsWorkedOut) {
    tmLevels levels;
    // The 37x23 picture has alpha, so the identity case also checks that the mask and alpha plane
    // come through unchanged.
    const wxImage picture = RandomPicture(37, 23, true, 5);
    // Gamma 1 over the whole range changes nothing, alpha included.
    auto same = FromBatch<tmLevels, tmLevelsCmd>(levels, "0,255,1.00");
    EXPECT_TRUE(testpictures::SamePixelsAndMask(picture, Applied(levels, picture, *same)));
    // Gamma 2 lifts 64 to 128 (255 * sqrt(64 / 255) = 127.75).
    wxImage grey(1, 1, false);
    grey.SetRGB(0, 0, 64, 64, 64);
    auto lifted = FromBatch<tmLevels, tmLevelsCmd>(levels, "0,255,2.00");
    const wxImage out = Applied(levels, grey, *lifted);
    EXPECT_EQ(out.GetRed(0, 0), 128);
    EXPECT_EQ(out.GetGreen(0, 0), 128);
    EXPECT_EQ(out.GetBlue(0, 0), 128);
}

TEST(LevelsAddOnTest, EachChannelThroughItsOwnLevelsThenThoseOfAllThree) {
    tmLevels levels;
    // Five values per channel: all three, red, green, blue.
    const std::vector<int> values = {10, 240, 150, 0,   255, // all three
                                     30, 200, 100, 0,   255, // red
                                     0,  255, 60,  20,  230, // green
                                     0,  255, 100, 255, 0};  // blue, inverted
    tmLevelsCmd record;
    std::string why;
    ASSERT_TRUE(levels.SetParameters(record, values, 0, 0, why)) << why;
    const wxImage picture = RandomPicture(40, 30, true, 9);
    const wxImage out = Applied(levels, picture, record);
    const auto all = [](int v) { return LevelOf(v, 10, 240, 1.5, 0, 255); };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Each channel's own curve is applied first and the shared curve second, so the
            // expected value nests LevelOf inside all().
            ASSERT_EQ(out.GetRed(x, y), all(LevelOf(picture.GetRed(x, y), 30, 200, 1.0, 0, 255)));
            ASSERT_EQ(out.GetGreen(x, y),
                      all(LevelOf(picture.GetGreen(x, y), 0, 255, 0.6, 20, 230)));
            // With output black 255 and output white 0 at gamma 1, LevelOf gives 255 + (0 - 255) *
            // x / 255 = 255 - x, which is an exact inversion.
            ASSERT_EQ(out.GetBlue(x, y), all(255 - picture.GetBlue(x, y)));
            ASSERT_EQ(out.GetAlpha(x, y), picture.GetAlpha(x, y));
        }
}

TEST(LevelsAddOnTest, CrossedOrOutOfRangePointsAreRefusedAndChangeNothing) {
    tmLevels levels;
    tmLevelsCmd record;
    // Red is preset to points no refused input contains, so any partial write by a refused call
    // would show up in the comparison.
    record.m_Points[tmLevelsCmd::kRed] = {5, 250, 120, 3, 252};
    const tmLevelsCmd before = record;
    const std::vector<std::vector<int>> refused = {
        {100, 100, 100},
        {0, 255, 9},
        {0, 255, 1001},
        {0, 255, 100, 0, 255, 50, 40, 100, 0, 255, 0, 255, 100, 0, 255, 0, 255, 100, 0, 255},
        {0, 255, 100, 0, 256, 0, 255, 100, 0, 255, 0, 255, 100, 0, 255, 0, 255, 100, 0, 255},
        {0, 255},
    };
    for (const std::vector<int>& values : refused) {
        std::string why;
        EXPECT_FALSE(levels.SetParameters(record, values, 0, 0, why)) << values.size();
        EXPECT_FALSE(why.empty());
        // All channels are checked, not just the one that is wrong, so a call that wrote some
        // channels before refusing would fail here.
        for (int c = 0; c < tmLevelsCmd::kChannels; ++c)
            EXPECT_EQ(record.m_Points[c], before.m_Points[c]) << c;
    }
    // Three values set all three channels together and leave each channel's own.
    std::string why;
    ASSERT_TRUE(levels.SetParameters(record, {20, 200, 300}, 0, 0, why)) << why;
    // Only three values were given, so output black and output white take 0 and 255.
    EXPECT_EQ(record.m_Points[tmLevelsCmd::kRgb], (kernels::LevelsPoints{20, 200, 300, 0, 255}));
    EXPECT_EQ(record.m_Points[tmLevelsCmd::kRed], before.m_Points[tmLevelsCmd::kRed]);
    // Clone gives an owned base pointer. If the copy were not a tmLevelsCmd, the dynamic_cast to a
    // reference would throw and end the test.
    std::unique_ptr<tmAddOnCommandExtend> copy(record.Clone());
    EXPECT_EQ(dynamic_cast<tmLevelsCmd&>(*copy).m_Points[tmLevelsCmd::kRgb],
              record.m_Points[tmLevelsCmd::kRgb]);
}

TEST(SharpenAddOnTest, NoAmountOrAFlatPictureLeavesThePicture) {
    tmSharpen sharpen;
    const wxImage picture = RandomPicture(31, 17, true, 3);
    // The first value is zero, which must leave every pixel and the alpha exactly as they were,
    // whatever the other two values are.
    auto none = FromBatch<tmSharpen, tmSharpenCmd>(sharpen, "0,20.0,0");
    EXPECT_TRUE(testpictures::SamePixelsAndMask(picture, Applied(sharpen, picture, *none)));
    // Every pixel is (3, 250, 128), so no pixel differs from its neighbours and there is no detail
    // for sharpening to raise, at either second value.
    wxImage flat(31, 17, false);
    for (int i = 0; i < 31 * 17; ++i) {
        flat.GetData()[3 * i] = 3;
        flat.GetData()[3 * i + 1] = 250;
        flat.GetData()[3 * i + 2] = 128;
    }
    auto strong = FromBatch<tmSharpen, tmSharpenCmd>(sharpen, "500,0.1,0");
    EXPECT_TRUE(testpictures::SamePixelsAndMask(flat, Applied(sharpen, flat, *strong)));
    auto wide = FromBatch<tmSharpen, tmSharpenCmd>(sharpen, "500,20,0");
    EXPECT_TRUE(testpictures::SamePixelsAndMask(flat, Applied(sharpen, flat, *wide)));
    // A real change keeps alpha.
    const wxImage sharpened = Applied(sharpen, picture, *wide);
    EXPECT_FALSE(testpictures::SamePixelsAndMask(picture, sharpened));
    EXPECT_EQ(std::memcmp(sharpened.GetAlpha(), picture.GetAlpha(), 31 * 17), 0);
}

// A preview computes only the part on view and as much around it as Reach says; every pixel of
// that part must come out as in the whole picture.
TEST(SharpenAddOnTest, ThePartOnViewWithItsReachMatchesTheWholePicture) {
    tmSharpen sharpen;
    const wxImage picture = RandomPicture(150, 120, false, 21);
    for (const char* args : {"150,0.1,0", "300,1.0,2", "80,3.7,0", "500,8.0,5"}) {
        SCOPED_TRACE(args);
        auto record = FromBatch<tmSharpen, tmSharpenCmd>(sharpen, args);
        // The reach depends on the record's values. It must not be negative, because Inflate with
        // it must grow the rectangle.
        const int reach = sharpen.Reach(record.get());
        ASSERT_GE(reach, 0);
        const wxImage whole = Applied(sharpen, picture, *record);
        const wxRect shown(60, 50, 20, 15);
        wxRect needed = shown;
        // For example, with reach 4 the needed area is (56, 46) at 28x23. Intersect clips it to
        // the 150x120 picture once the reach passes 50 on the left or top.
        needed.Inflate(reach);
        needed.Intersect(wxRect(picture.GetSize()));
        const wxImage part = Applied(sharpen, picture.GetSubImage(needed), *record);
        // The shown area starts at shown minus needed within the part, which is (reach, reach)
        // when nothing was clipped.
        const wxRect inPart(shown.GetPosition() - needed.GetPosition(), shown.GetSize());
        EXPECT_TRUE(testpictures::SameColours(whole.GetSubImage(shown), part.GetSubImage(inPart)));
    }
}
