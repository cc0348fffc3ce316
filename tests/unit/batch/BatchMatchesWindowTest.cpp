// Every batch operation gives, bit for bit, what the same change made in a document window gives:
// the record the dialog would submit goes through the document's command processor (Do, then the
// replay that undo and redo use), and the batch's steps must end at the same picture.
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Levels.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Crop.h"
#include "addons/effects/Blur.h"
#include "addons/effects/Sharpen.h"
#include "batch/BatchSteps.h"
#include "kernels/pixels/PointOps.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include "AddOnCatalogue.h"
#include "BatchTestSupport.h"
#include "TestDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/cmdproc.h>

using batchtest::PhotoLike;
using batchtest::SamePixels;

namespace {

// One change as the window makes it: the add-on (by its menu label) and the record its dialog
// would fill for the picture shown at that moment; null for the parameterless ones.
struct WindowChange {
    const char* label;
    std::function<tmAddOnCommandExtend*(const wxImage& shown)> record;
};

struct Case {
    std::vector<std::string> ops;
    std::vector<WindowChange> window;
    int width, height; // size of the result, from the 37 x 23 picture
};

tmAddOnCommandExtend* ResizeTo(int w, int h) {
    auto* r = new tmResizeCmd;
    r->m_Width = w;
    r->m_Height = h;
    return r;
}

tmAddOnCommandExtend* CropTo(int x1, int y1, int x2, int y2) {
    auto* r = new tmCropCmd;
    r->m_Point1 = wxPoint(x1, y1);
    r->m_Point2 = wxPoint(x2, y2);
    return r;
}

tmAddOnCommandExtend* HueSaturationOf(int h, int s, int l) {
    auto* r = new tmHueSaturationCmd;
    r->m_Hue = h;
    r->m_Saturation = s;
    r->m_Lightness = l;
    return r;
}

// As the dialog submits it: with the grid it drew over the preview, which the result never shows.
tmAddOnCommandExtend* TurnBy(int hundredths, bool expand) {
    auto* r = new tmStraightenCmd;
    r->m_Hundredths = hundredths;
    r->m_Expand = expand;
    r->m_Grid = true;
    return r;
}

// The dialog's coupling of the fields: the other side from the ratio kept in single precision.
tmAddOnCommandExtend* ResizeWidthAsDialog(const wxImage& shown, int width) {
    const float ratio = float(double(shown.GetHeight()) / double(shown.GetWidth()));
    return ResizeTo(width, CResize::HeightForWidth(ratio, width));
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {{"negative"}, {{"Negative", nullptr}}, 37, 23},
        {{"mirror-h"}, {{"Mirror Horizontal", nullptr}}, 37, 23},
        {{"mirror-v"}, {{"Mirror Vertical", nullptr}}, 37, 23},
        {{"rotate-cw"}, {{"Rotate 90 Clock Wise", nullptr}}, 23, 37},
        {{"rotate-ccw"}, {{"Rotate 90 Counter Clock Wise", nullptr}}, 23, 37},
        {{"blur-h"}, {{"Blur Horizontal", nullptr}}, 37, 23},
        {{"blur-v"}, {{"Blur Vertical", nullptr}}, 37, 23},
        {{"tint-red"}, {{"Tint Red", nullptr}}, 37, 23},
        {{"tint-green"}, {{"Tint Green", nullptr}}, 37, 23},
        {{"tint-blue"}, {{"Tint Blue", nullptr}}, 37, 23},
        {{"blur=3"},
         {{"Blur",
           [](const wxImage&) {
               auto* r = new tmBlurCmd;
               r->m_Radius = 3;
               return r;
           }}},
         37,
         23},
        // The slider's 255 is cut to the picture: below its height of 23.
        {{"blur=255"},
         {{"Blur",
           [](const wxImage&) {
               auto* r = new tmBlurCmd;
               r->m_Radius = 22;
               return r;
           }}},
         37,
         23},
        {{"brightness-contrast=-30,45"},
         {{"Brightness and Contrast",
           [](const wxImage&) {
               auto* r = new tmBrightnessContrastCmd;
               kernels::BuildToneTable(-30, 45, r->m_Table);
               return r;
           }}},
         37,
         23},
        {{"white-balance=20"},
         {{"White Balance\tCtrl-W",
           [](const wxImage&) {
               auto* r = new tmWhiteBalanceCmd;
               r->m_Temperature = 20;
               return r;
           }}},
         37,
         23},
        {{"white-balance=-100"},
         {{"White Balance\tCtrl-W",
           [](const wxImage&) {
               auto* r = new tmWhiteBalanceCmd;
               r->m_Temperature = -100;
               return r;
           }}},
         37,
         23},
        {{"threshold=100"},
         {{"Thresshold",
           [](const wxImage&) {
               auto* r = new tmThressholdCmd;
               r->m_Limit = 100;
               return r;
           }}},
         37,
         23},
        {{"levels=30,220,1.50"},
         {{"Levels\tCtrl-L",
           [](const wxImage&) {
               auto* r = new tmLevelsCmd;
               r->m_Points[tmLevelsCmd::kRgb] = {30, 220, 150, 0, 255};
               return r;
           }}},
         37,
         23},
        {{"levels=0,255,1.00"},
         {{"Levels\tCtrl-L", [](const wxImage&) { return new tmLevelsCmd; }}},
         37,
         23},
        {{"sharpen=150,2.5,3"},
         {{"Sharpen",
           [](const wxImage&) {
               auto* r = new tmSharpenCmd;
               r->m_Amount = 150;
               r->m_Radius = 25;
               r->m_Threshold = 3;
               return r;
           }}},
         37,
         23},
        // A radius whose reach passes both sides of the picture.
        {{"sharpen=500,20,0"},
         {{"Sharpen",
           [](const wxImage&) {
               auto* r = new tmSharpenCmd;
               r->m_Amount = 500;
               r->m_Radius = 200;
               return r;
           }}},
         37,
         23},
        {{"resize=50x40"}, {{"Resize", [](const wxImage&) { return ResizeTo(50, 40); }}}, 50, 40},
        // 23 / 37 in single precision times 20 is 12.43: the dialog shows 12.
        {{"resize=20"},
         {{"Resize", [](const wxImage& shown) { return ResizeWidthAsDialog(shown, 20); }}},
         20,
         12},
        // 15 / (23 / 37) is 24.13: 24 wide.
        {{"resize=x15"}, {{"Resize", [](const wxImage&) { return ResizeTo(24, 15); }}}, 24, 15},
        {{"resize=50%"}, {{"Resize", [](const wxImage&) { return ResizeTo(18, 11); }}}, 18, 11},
        {{"resize=1%"}, {{"Resize", [](const wxImage&) { return ResizeTo(1, 1); }}}, 1, 1},
        {{"crop=3,4,10,7"}, {{"Crop", [](const wxImage&) { return CropTo(3, 4, 12, 10); }}}, 10, 7},
        {{"crop=0,0,37,23"},
         {{"Crop", [](const wxImage&) { return CropTo(0, 0, 36, 22); }}},
         37,
         23},
        {{"auto-levels"}, {{"Auto Levels\tCtrl-Shift-L", nullptr}}, 37, 23},
        {{"hue-saturation=40,-30,10"},
         {{"Hue/Saturation\tCtrl-H", [](const wxImage&) { return HueSaturationOf(40, -30, 10); }}},
         37,
         23},
        {{"hue-saturation=-180,100,-100"},
         {{"Hue/Saturation\tCtrl-H",
           [](const wxImage&) { return HueSaturationOf(-180, 100, -100); }}},
         37,
         23},
        // Cropped to fit: scale min(37 / 39.69, 23 / 27.63) = 0.8323 of 37 x 23.
        {{"rotate=7.5"},
         {{"Rotate/Straighten\tCtrl-R", [](const wxImage&) { return TurnBy(750, false); }}},
         30,
         19},
        // 37 cos + 23 sin = 41.04 wide, 37 sin + 23 cos = 30.33 high, rounded up.
        {{"rotate=-12.25,expand"},
         {{"Rotate/Straighten\tCtrl-R", [](const wxImage&) { return TurnBy(-1225, true); }}},
         42,
         31},
        {{"rotate=180"},
         {{"Rotate/Straighten\tCtrl-R", [](const wxImage&) { return TurnBy(18000, false); }}},
         37,
         23},
        // 16:9 of 37 x 23: 37 wide, floor(37 * 9 / 16) = 20 high, one row down.
        {{"crop-ratio=16:9"},
         {{"Crop", [](const wxImage&) { return CropTo(0, 1, 36, 20); }}},
         37,
         20},
        {{"crop-ratio=1:1"},
         {{"Crop", [](const wxImage&) { return CropTo(7, 0, 29, 22); }}},
         23,
         23},
        // A tilted, dull photo straightened, levelled and made more colourful.
        {{"rotate=-3.5", "auto-levels", "hue-saturation=0,40,0"},
         {{"Rotate/Straighten\tCtrl-R", [](const wxImage&) { return TurnBy(-350, false); }},
          {"Auto Levels\tCtrl-Shift-L", nullptr},
          {"Hue/Saturation\tCtrl-H", [](const wxImage&) { return HueSaturationOf(0, 40, 0); }}},
         33,
         20},
        // Each step's record is made for the picture the step before left: after the turn the
        // width is 23, so 50% is 11 x 18, and the crop fits only the turned picture.
        {{"white-balance=20", "rotate-cw", "resize=50%", "crop=1,2,9,15", "negative"},
         {{"White Balance\tCtrl-W",
           [](const wxImage&) {
               auto* r = new tmWhiteBalanceCmd;
               r->m_Temperature = 20;
               return r;
           }},
          {"Rotate 90 Clock Wise", nullptr},
          {"Resize", [](const wxImage&) { return ResizeTo(11, 18); }},
          {"Crop", [](const wxImage&) { return CropTo(1, 2, 9, 16); }},
          {"Negative", nullptr}},
         9,
         15},
    };
    return cases;
}

class BatchMatchesWindowTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { RegisterAddOns(m_Registry); }
    void TearDown() override { SetAddOnRegistry(nullptr); }

    cAddOnBase* ByLabel(const char* label) {
        for (int i = 0; i < m_Registry.GetCount(); ++i)
            if (m_Registry.Get(i)->m_Name == label)
                return m_Registry.Get(i);
        return nullptr;
    }

    cAddOnHandler m_Registry;
};

} // namespace

TEST_P(BatchMatchesWindowTest, SameRecordsGiveTheSamePicture) {
    const Case& c = Cases()[GetParam()];
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(std::string(alpha ? "with alpha: " : "no alpha: ") + c.ops.front());
        const wxImage loaded = PhotoLike(37, 23, alpha);
        const wxImage pristine = loaded.Copy();

        // The window: each change submitted through the document's command processor.
        SetAddOnRegistry(&m_Registry);
        TestDocument doc(loaded);
        for (const WindowChange& change : c.window) {
            cAddOnBase* addOn = ByLabel(change.label);
            ASSERT_NE(addOn, nullptr) << change.label;
            tmImageHandler* images = &doc.m_ImageHandler;
            if (change.record)
                addOn->SubmitCommand(images, change.record(images->m_Current));
            else
                addOn->SubmitCommand(images, new tmAddOnCommand);
        }
        ASSERT_EQ(doc.m_CommandHandler.GetCount(), int(c.window.size()));
        const wxImage done = doc.m_ImageHandler.m_Current;
        doc.GetCommandProcessor()->Undo();
        doc.GetCommandProcessor()->Redo();
        const wxImage replayed = doc.m_ImageHandler.m_Current;

        // The batch, on its own copy of the loaded picture.
        std::vector<batch::Operation> ops;
        for (const std::string& text : c.ops) {
            batch::Operation op;
            std::string error;
            ASSERT_TRUE(batch::ParseOperation(m_Registry, text, op, error)) << error;
            ops.push_back(op);
        }
        tmImage image = loaded;
        std::string error;
        std::vector<std::unique_ptr<tmCommandBase>> records;
        ASSERT_TRUE(batch::ApplyOperations(ops, image, error, &records)) << error;

        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_TRUE(SamePixels(done, image));
        EXPECT_TRUE(SamePixels(replayed, image));
        // The records are labelled as submitted ones, so the editor could replay them.
        ASSERT_EQ(records.size(), c.window.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const tmCommandBase* stored = doc.m_CommandHandler.GetRecord(int(i));
            EXPECT_EQ(records[i]->m_AddOnIndex, stored->m_AddOnIndex);
            EXPECT_EQ(records[i]->m_Type, stored->m_Type);
            EXPECT_EQ(records[i]->m_Name, stored->m_Name);
        }
        // Neither path wrote into the loaded picture's pixels.
        EXPECT_TRUE(SamePixels(pristine, loaded));
        SetAddOnRegistry(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, BatchMatchesWindowTest,
                         ::testing::Range<size_t>(0, Cases().size()));

// Every batch name the add-ons declare, other names included, is compared above.
TEST(BatchMatchesWindowCoverageTest, EveryBatchIdHasACase) {
    std::vector<std::string> ids;
    for (const addoncatalogue::AddOn& row : addoncatalogue::kAddOns) {
        if (*row.id == '\0')
            continue;
        ids.push_back(row.id);
        const std::unique_ptr<cAddOnBase> addOn = row.make();
        for (const tmAddOnDeclaration& other : addOn->Declaration().otherIds)
            ids.push_back(other.id);
    }
    for (const std::string& id : ids) {
        bool found = false;
        for (const Case& c : Cases())
            for (const std::string& op : c.ops)
                found = found || op.substr(0, op.find('=')) == id;
        EXPECT_TRUE(found) << id << " has no case";
    }
}

// A step that cannot apply to the picture it gets fails the file and says why, before any
// pixel work of that step.
TEST(BatchStepRefusalTest, CropOutsideAndResizeBeyondTheLimitFail) {
    cAddOnHandler registry;
    RegisterAddOns(registry);
    struct Refusal {
        std::vector<std::string> ops;
        const char* reason;
    } refusals[] = {
        {{"crop=30,0,8,5"}, "not inside the 37x23 picture"},
        {{"crop=0,19,5,5"}, "not inside the 37x23 picture"},
        // Fits the picture as loaded, not once it is turned.
        {{"rotate-cw", "crop=0,0,30,5"}, "not inside the 23x37 picture"},
        // One pixel wide and 23 high: 20000 wide makes it 460000 high, far beyond any memory.
        {{"crop=0,0,1,23", "resize=20000"}, "20000x460000 pixels is more than this computer"},
    };
    for (const Refusal& r : refusals) {
        std::vector<batch::Operation> ops;
        for (const std::string& text : r.ops) {
            batch::Operation op;
            std::string error;
            ASSERT_TRUE(batch::ParseOperation(registry, text, op, error)) << error;
            ops.push_back(op);
        }
        tmImage image = PhotoLike(37, 23, false);
        std::string error;
        EXPECT_FALSE(batch::ApplyOperations(ops, image, error)) << r.ops.back();
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        EXPECT_NE(error.find(r.ops.back()), std::string::npos) << error;
    }
}
