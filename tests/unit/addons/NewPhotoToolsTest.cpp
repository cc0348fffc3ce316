// Auto Levels, Hue/Saturation, Rotate/Straighten and Crop's ratio: what each does to an image
// (against its kernel), what the batch reads, and how the turn's preview picks its pixels.
#include "addons/adjust/AutoLevels.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Straighten.h"
#include "addons/edit/Crop.h"
#include "batch/BatchOperations.h"
#include "batch/BatchSteps.h"
#include "kernels/pixels/AutoLevels.h"
#include "kernels/pixels/HueSaturation.h"
#include "kernels/pixels/PointOps.h"
#include "model/addon/cAddOnHandler.h"
#include "model/display/PictureCache.h"
#include "model/display/PreviewPicture.h"
#include "model/image/tmImage.h"

#include "../batch/BatchTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using batchtest::PhotoLike;
using batchtest::SamePixels;

namespace {

// The tmImage shares the source's pixels. Apply's return value is ignored, and the result is read
// back from work.
wxImage Applied(cAddOnBase& addOn, const wxImage& image, tmCommandBase& record) {
    tmImage work = image; // a share: Apply must leave the original's pixels alone
    addOn.Apply(&work, &record);
    return work;
}

// A fresh registry is filled for each call, and each text is parsed into one operation. A parse
// failure is reported, but the operation is still added. ApplyOperations then runs the list in
// order on a share of the image.
wxImage Batch(const std::vector<std::string>& texts, const wxImage& image) {
    cAddOnHandler registry;
    RegisterAddOns(registry);
    std::vector<batch::Operation> ops;
    for (const std::string& text : texts) {
        batch::Operation op;
        std::string error;
        EXPECT_TRUE(batch::ParseOperation(registry, text, op, error)) << error;
        ops.push_back(op);
    }
    tmImage work = image;
    std::string error;
    EXPECT_TRUE(batch::ApplyOperations(ops, work, error, nullptr)) << error;
    return work;
}

} // namespace

TEST(AutoLevelsAddOn, MapsEachChannelThroughItsOwnStretchAndKeepsAlpha) {
    const wxImage photo = PhotoLike(41, 29, true);
    const wxImage before = photo.Copy();
    tmAutoLevels addOn;
    tmAddOnCommand record;
    const wxImage result = Applied(addOn, photo, record);
    EXPECT_TRUE(SamePixels(photo, before)); // the shared original is untouched

    // The kernel builds one 256-entry lookup table per channel from all 41 * 29 pixels of the
    // unchanged picture. Applying those tables is the reference result.
    uint8_t red[256], green[256], blue[256];
    kernels::BuildAutoLevelTables(before.GetData(), 41 * 29, red, green, blue);
    wxImage expected = before.Copy();
    kernels::ApplyChannelTables(before.GetData(), expected.GetData(), 41 * 29, red, green, blue);
    EXPECT_TRUE(SamePixels(result, expected));
    // A second pass finds the channels already stretched.
    EXPECT_TRUE(SamePixels(Applied(addOn, result, record), result));
}

TEST(HueSaturationAddOn, AppliesTheKernelAndNothingAtZero) {
    const wxImage photo = PhotoLike(33, 21, true);
    tmHueSaturation addOn;
    std::string why;
    tmHueSaturationCmd record;
    // The three values are checked against the kernel called directly with the same triple. The
    // 33x21 size is passed with them.
    ASSERT_TRUE(addOn.SetParameters(record, {-75, 60, -20}, 33, 21, why));
    wxImage expected = photo.Copy();
    kernels::HueSaturation(photo.GetData(), expected.GetData(), 33 * 21, {-75, 60, -20});
    EXPECT_TRUE(SamePixels(Applied(addOn, photo, record), expected));

    ASSERT_TRUE(addOn.SetParameters(record, {0, 0, 0}, 33, 21, why));
    const wxImage unchanged = Applied(addOn, photo, record);
    EXPECT_TRUE(SamePixels(unchanged, photo));
    // Two values are refused. The earlier record is left in place, and the test does not look at
    // it.
    EXPECT_FALSE(addOn.SetParameters(record, {1, 2}, 33, 21, why));
}

// An accepted angle is read as hundredths of a degree, so "-3.25" gives -325. A second value of 1
// stands for expand and 0 for its absence. The angle may go from -180 to 180 inclusive with at
// most two decimals.
TEST(StraightenAddOn, BatchReadsTheAngleWithAPointInAnyLocale) {
    tmStraighten addOn;
    struct Case {
        const char* args;
        bool reads;
        std::vector<int> values;
    } cases[] = {
        {"0", true, {0, 0}},
        {"12.5", true, {1250, 0}},
        {"-3.25,expand", true, {-325, 1}},
        {"180", true, {18000, 0}},
        {"-180,expand", true, {-18000, 1}},
        {"12,5", false, {}},   // a comma separates arguments, never decimals
        {"180.01", false, {}}, // beyond the range
        {"1.234", false, {}},
        {"5,crop", false, {}},
        {"5,expand,expand", false, {}},
        {"", false, {}},
        {"five", false, {}},
    };
    // The values are compared only for accepted input. What a refused parse leaves in values is
    // not part of the contract.
    for (const Case& c : cases) {
        std::vector<int> values;
        std::string why;
        EXPECT_EQ(addOn.ParseArguments(c.args, values, why), c.reads) << c.args;
        if (c.reads) {
            EXPECT_EQ(values, c.values) << c.args;
        }
    }
}

TEST(StraightenAddOn, ZeroLeavesTheImageAndNinetyExpandedIsTheQuarterTurn) {
    const wxImage photo = PhotoLike(37, 23, true);
    EXPECT_TRUE(SamePixels(Batch({"rotate=0"}, photo), photo));
    EXPECT_TRUE(SamePixels(Batch({"rotate=0,expand"}, photo), photo));
    EXPECT_TRUE(SamePixels(Batch({"rotate=90,expand"}, photo), Batch({"rotate-cw"}, photo)));
    // Turning by exactly 90 degrees without expand must match the quarter turn, just as with
    // expand.
    EXPECT_TRUE(SamePixels(Batch({"rotate=90"}, photo), Batch({"rotate-cw"}, photo)));
    EXPECT_TRUE(SamePixels(Batch({"rotate=-90,expand"}, photo), Batch({"rotate-ccw"}, photo)));
    // Two mirrors, one across each axis, give the half turn, so this checks rotate=180 without any
    // rotation reference.
    EXPECT_TRUE(SamePixels(Batch({"rotate=180"}, photo), Batch({"mirror-h", "mirror-v"}, photo)));
}

TEST(StraightenAddOn, ExpandedCornersAreTransparentWithAlphaAndWhiteWithout) {
    for (bool alpha : {false, true}) {
        // After a 30 degree turn with expand, the top-left corner lies outside the turned picture,
        // so it shows the fill: white, plus alpha 0 when the source has alpha.
        const wxImage turned = Batch({"rotate=30,expand"}, PhotoLike(40, 30, alpha));
        ASSERT_EQ(turned.HasAlpha(), alpha);
        EXPECT_EQ(turned.GetRed(0, 0), 255);
        EXPECT_EQ(turned.GetGreen(0, 0), 255);
        EXPECT_EQ(turned.GetBlue(0, 0), 255);
        if (alpha) {
            EXPECT_EQ(turned.GetAlpha(0, 0), 0);
            EXPECT_EQ(turned.GetAlpha(turned.GetWidth() - 1, turned.GetHeight() - 1), 0);
        }
    }
}

// The preview computes only the pixels on view: each equals that pixel of the whole result,
// at any zoom and from any part; the dialog's grid shows in the preview alone.
TEST(StraightenAddOn, PreviewPixelsOnViewEqualTheWholeResult) {
    const tmImage photo(PhotoLike(61, 43, true));
    tmStraighten addOn;
    for (const bool expand : {false, true}) {
        tmStraightenCmd record;
        std::string why;
        // -1730 is -17.30 degrees. This is the same angle for the cropped and expanded cases, with
        // the picture size 61x43 given.
        ASSERT_TRUE(addOn.SetParameters(record, {-1730, expand ? 1 : 0}, 61, 43, why));
        tmImage whole = photo;
        addOn.Apply(&whole, &record);
        PreviewPicture preview;
        // The preview takes the source and the record, not the result. Its size must still equal
        // the size of the full result.
        preview.Set(photo, &addOn, record);
        EXPECT_EQ(preview.GetSize(), whole.GetSize());
        for (const float zoom : {1.0f, 0.25f, 0.5f, 3.0f}) {
            const wxSize zoomed =
                PictureCache::ZoomedSize(whole.GetWidth(), whole.GetHeight(), zoom);
            // Both the whole zoomed area and an off-origin part are checked. A part that comes out
            // empty at some zoom is skipped rather than compared.
            for (const wxRect part : {wxRect(zoomed), wxRect(3, 2, zoomed.x / 2, zoomed.y / 3)}) {
                if (part.IsEmpty())
                    continue;
                const wxImage expected =
                    PictureCache::ZoomedPart(whole, wxPoint(0, 0), whole.GetSize(), zoom, part);
                EXPECT_TRUE(SamePixels(preview.ZoomedPart(zoom, part), expected))
                    << "zoom " << zoom << (expand ? " expanded" : " cropped");
            }
        }
        // With the grid on, the preview must differ from the result at zoom 1, while Apply on a
        // fresh share must still give exactly the gridless result.
        record.m_Grid = true;
        preview.Set(photo, &addOn, record);
        const wxRect all(whole.GetSize());
        EXPECT_FALSE(
            SamePixels(preview.ZoomedPart(1.0f, all),
                       PictureCache::ZoomedPart(whole, wxPoint(0, 0), whole.GetSize(), 1.0f, all)));
        tmImage withGrid = photo;
        addOn.Apply(&withGrid, &record);
        EXPECT_TRUE(SamePixels(withGrid, whole)); // the grid never reaches the result
    }
}

TEST(CropRatio, BatchReadsTwoTermsFrom1To100) {
    // A ratio is two integers from 1 to 100 joined by one colon. Decimals, signs, missing terms, a
    // third term and other separators are all refused.
    tmCrop crop;
    struct Case {
        const char* args;
        bool reads;
    } cases[] = {{"16:9", true},   {"1:1", true},   {"100:1", true},   {"0:1", false},
                 {"101:1", false}, {"16/9", false}, {"16:9:1", false}, {"16:", false},
                 {":9", false},    {"-4:5", false}, {"4.5:1", false}};
    for (const Case& c : cases) {
        std::vector<int> values;
        std::string why;
        EXPECT_EQ(crop.ParseOtherArguments("crop-ratio", c.args, values, why), c.reads) << c.args;
    }
    std::vector<int> values;
    std::string why;
    // Only crop-ratio takes a ratio argument: the same text given to crop-square is refused.
    EXPECT_FALSE(crop.ParseOtherArguments("crop-square", "1:1", values, why));
}

TEST(CropRatio, KeepsTheCentredRectangleOrRefusesATooSmallPicture) {
    tmCrop crop;
    tmCropCmd record;
    std::string why;
    ASSERT_TRUE(crop.SetParameters(record, {4, 5}, 300, 200, why)) << why;
    // width min(300, 200 * 4 / 5 = 160), height min(200, 300 * 5 / 4 = 375): 160 x 200 at 70.
    EXPECT_EQ(tmCrop::AreaToKeep(record, 300, 200), wxRect(70, 0, 160, 200));
    // By the rule above, on 50x1 the width is min(50, 1 * 100 / 1) = 50 and the height is min(1,
    // 50 * 1 / 100 = 0) = 0. Nothing would be kept, so the call is refused and the message names
    // the 50x1 size.
    EXPECT_FALSE(crop.SetParameters(record, {100, 1}, 50, 1, why));
    EXPECT_NE(why.find("50x1"), std::string::npos) << why;
    // Through the batch, the failure names the file's size before any pixel work.
    cAddOnHandler registry;
    RegisterAddOns(registry);
    batch::Operation op;
    std::string error;
    ASSERT_TRUE(batch::ParseOperation(registry, "crop-ratio=1:100", op, error)) << error;
    // 1:100 parses because both terms are in range. On a 40x30 file the width is min(40, 30 * 1 /
    // 100 = 0) = 0, so MakeRecord gives no record.
    EXPECT_EQ(batch::MakeRecord(op, 40, 30, error), nullptr);
    // A 0 term is refused while parsing, before any file size is known.
    EXPECT_FALSE(batch::ParseOperation(registry, "crop-ratio=0:5", op, error));
    EXPECT_NE(error.find("between 1 and 100"), std::string::npos) << error;
}
