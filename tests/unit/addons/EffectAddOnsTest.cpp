// The five parameter add-ons without a window: their Apply against the documented worked values
// and against the toolkit's own routines, their records, and their refusals.
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/effects/Blur.h"
#include "base/Settings.h"
#include "kernels/pixels/PointOps.h"
#include "model/image/tmImage.h"

#include "AddOnCatalogue.h"
#include "SamePicture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>
#include <wx/image.h>

namespace {

// Smooth gradients with a little noise and a few hard edges, like a photograph.
wxImage PhotoLike(int w, int h, bool alpha, unsigned seed = 7) {
    // The false leaves the pixels uncleared; the loop below writes every one. All noise, for
    // colour and then for alpha, comes from one generator seeded with seed, so equal arguments
    // always give an equal image, which the resize test relies on when it builds the picture a
    // second time.
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cells of 7 by 5 pixels whose column and row numbers sum to a multiple of 3 get red
            // raised by 60 and blue lowered by 70, making hard steps; the cell at x 0..6, y 0..4
            // is one of them.
            const bool edge = ((x / 7) + (y / 5)) % 3 == 0;
            // clamp keeps each channel in 0..255. (x - y) % 90 is negative where x < y, so blue's
            // base runs from 39 to 217 before noise and the edge drop.
            img.SetRGB(x, y, clamp(x * 255 / w + noise(rng) + (edge ? 60 : 0)),
                       clamp(y * 255 / h + noise(rng)),
                       clamp(128 + (x - y) % 90 + noise(rng) - (edge ? 70 : 0)));
        }
    if (alpha) {
        img.SetAlpha();
        // Alpha wraps with & 255, scattering values over 0..255 instead of forming a gradient.
        for (int i = 0; i < w * h; ++i)
            img.GetAlpha()[i] = (unsigned char)((i * 37 + noise(rng)) & 255);
    }
    return img;
}
using testpictures::SamePixelsAndMask;

// An image whose pixel i (of 256) has red = green = blue = i.
tmImage AllLevels() {
    // One row of 256 pixels, so column i holds level i and a single Apply exercises the whole tone
    // table.
    tmImage img(wxImage(256, 1, false));
    for (int i = 0; i < 256; ++i)
        img.SetRGB(i, 0, i, i, i);
    return img;
}

std::unique_ptr<tmBrightnessContrastCmd> ToneRecord(int brightness, int contrast) {
    auto record = std::make_unique<tmBrightnessContrastCmd>();
    // BuildToneTable fills the record's 256-entry table; Apply maps red, green and blue through
    // it.
    kernels::BuildToneTable(brightness, contrast, record->m_Table);
    return record;
}

// Fails the test on any wx assertion while alive.
class AssertsFail {
public:
    // wxSetAssertHandler returns the handler it replaces; the destructor puts that one back, so
    // the override lasts only as long as this object.
    AssertsFail() { m_Previous = wxSetAssertHandler(&Fail); }
    ~AssertsFail() { wxSetAssertHandler(m_Previous); }

private:
    static void Fail(const wxString& file, int line, const wxString&, const wxString& cond,
                     const wxString& msg) {
        // Non-fatal: it records the failure and lets the asserting wx call carry on.
        ADD_FAILURE() << "wx assertion at " << file << ":" << line << ": " << cond << " " << msg;
    }
    wxAssertHandler_t m_Previous;
};

} // namespace

// ---- Brightness and contrast ------------------------------------------------------------------

struct ToneCase {
    int brightness, contrast;
    int first;                 // first level checked
    std::vector<int> expected; // entries first, first + 1, ...
};

// Inclusive at both ends; a negative step counts down. Run(65, 255) gives the 191 values 65..255.
std::vector<int> Run(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}
std::vector<int> Repeat(int value, int count) {
    return std::vector<int>(size_t(count), value);
}
// a is taken by value so it can be appended to in place and returned.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ToneTableTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneTableTest, ApplyMapsEveryLevelAsDocumented) {
    const ToneCase& c = GetParam();
    auto record = ToneRecord(c.brightness, c.contrast);
    tmImage img = AllLevels();
    tmBrightnessContrast addOn;
    addOn.Apply(&img, record.get());
    // Only levels first .. first + expected.size() - 1 are checked; the rest of the table is left
    // free.
    for (size_t k = 0; k < c.expected.size(); ++k) {
        const int level = c.first + int(k);
        ASSERT_EQ(img.GetRed(level, 0), c.expected[k]) << "level " << level;
        ASSERT_EQ(img.GetGreen(level, 0), c.expected[k]) << "level " << level;
        ASSERT_EQ(img.GetBlue(level, 0), c.expected[k]) << "level " << level;
    }
}

// With 0, 0 the first list has 65 entries for levels 0..64, so level 1 gives 0 and level 64 gives
// 63. Brightness 100 maps levels 0..4 to 99..103 and 155..255 to 255; -100 maps 0..101 to 0 and
// 251..255 to 151..155. Contrast 100 sends 0..127 to 0, 128 to 128 and 129..255 to 255; contrast
// -100 gives 127 below level 128 and 128 from there on.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, ToneTableTest,
    ::testing::Values(
        // Slope 1.0000000437: levels 1..64 drop by one, the rest stay.
        ToneCase{0, 0, 0, Join(Join({0}, Run(0, 63)), Run(65, 255))},
        ToneCase{100, 0, 0, Run(99, 103)}, ToneCase{100, 0, 155, Repeat(255, 101)},
        ToneCase{-100, 0, 0, Repeat(0, 102)}, ToneCase{-100, 0, 251, Run(151, 155)},
        ToneCase{0, 100, 0, Join(Join(Repeat(0, 128), {128}), Repeat(255, 127))},
        ToneCase{0, -100, 0, Join(Repeat(127, 128), Repeat(128, 128))},
        ToneCase{
            0,
            50,
            120,
            {108, 111, 113, 115, 118, 120, 123, 125, 128, 130, 132, 135, 137, 140, 142, 144}}));

TEST(BrightnessContrastTest, KeepsAlphaAndMaskAndLeavesSharedPixelsAlone) {
    tmImage original(PhotoLike(31, 17, true));
    original.SetMaskColour(1, 2, 3);
    // The copy is taken first, so original is later compared against pixels Apply cannot reach.
    const wxImage before = original.Copy();
    tmImage work = original; // shares the pixels, as a replay does
    auto record = ToneRecord(30, 40);
    // Apply runs on work only; original must still match before afterwards, and work must keep the
    // same alpha bytes and mask colour.
    tmBrightnessContrast().Apply(&work, record.get());
    EXPECT_TRUE(SamePixelsAndMask(before, original));
    ASSERT_TRUE(work.HasAlpha());
    // 31 * 17 = 527 bytes, one alpha byte per pixel.
    EXPECT_EQ(std::memcmp(work.GetAlpha(), before.GetAlpha(), 31 * 17), 0);
    ASSERT_TRUE(work.HasMask());
    EXPECT_EQ(work.GetMaskRed(), 1);
    EXPECT_EQ(work.GetMaskBlue(), 3);
    // Only green is checked per pixel, against the table the record holds.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            ASSERT_EQ(work.GetGreen(x, y), record->m_Table[before.GetGreen(x, y)]);
}

// ---- White balance ----------------------------------------------------------------------------

struct BalanceCase {
    int temperature;
    int red, blue;             // input
    int expectRed, expectBlue; // output
};

class WhiteBalanceTest : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(WhiteBalanceTest, ScalesRedAndBlueAndKeepsGreen) {
    const BalanceCase& c = GetParam();
    tmImage img(wxImage(1, 1, false));
    // Green is set to 77 and must come out unchanged whatever the temperature.
    img.SetRGB(0, 0, c.red, 77, c.blue);
    tmWhiteBalanceCmd record;
    record.m_Temperature = c.temperature;
    tmWhiteBalance().Apply(&img, &record);
    EXPECT_EQ(img.GetRed(0, 0), c.expectRed);
    EXPECT_EQ(img.GetGreen(0, 0), 77);
    EXPECT_EQ(img.GetBlue(0, 0), c.expectBlue);
}

// Temperature 100 turns red 100 into 125 and blue 100 into 83, and a red of 204 already reaches
// the 255 cap. -100 mirrors this: red 255 becomes 212 and blue 204 becomes 255. At 1, red 1 stays
// 1 while blue drops from 1 to 0 and from 255 to 254; 0 leaves the pixel as it was.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, WhiteBalanceTest,
    ::testing::Values(BalanceCase{100, 100, 100, 125, 83}, BalanceCase{100, 204, 200, 255, 166},
                      BalanceCase{100, 205, 255, 255, 212}, BalanceCase{-100, 255, 204, 212, 255},
                      BalanceCase{50, 100, 100, 111, 90}, BalanceCase{1, 1, 1, 1, 0},
                      BalanceCase{1, 0, 255, 0, 254}, BalanceCase{0, 13, 250, 13, 250}));

TEST(WhiteBalanceGreyTest, GreyTurnsReddishWhenWarmerAndBluishWhenCooler) {
    // Only the direction is checked: a grey of 120 must end with red above blue at +40 and below
    // it at -40.
    for (int t : {40, -40}) {
        tmImage img(wxImage(1, 1, false));
        img.SetRGB(0, 0, 120, 120, 120);
        tmWhiteBalanceCmd record;
        record.m_Temperature = t;
        tmWhiteBalance().Apply(&img, &record);
        if (t > 0)
            EXPECT_GT(img.GetRed(0, 0), img.GetBlue(0, 0));
        else
            EXPECT_LT(img.GetRed(0, 0), img.GetBlue(0, 0));
    }
}

// ---- Threshold --------------------------------------------------------------------------------

struct ThresholdCase {
    int limit;
    unsigned char r, g, b;
    int expected; // 0 or 255
};

class ThresholdLevelTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ThresholdLevelTest, PixelBecomesBlackOrWhiteByItsGreyLevel) {
    const ThresholdCase& c = GetParam();
    tmImage img(wxImage(1, 1, false));
    img.SetRGB(0, 0, c.r, c.g, c.b);
    tmThressholdCmd record;
    record.m_Limit = c.limit;
    tmThresshold().Apply(&img, &record);
    EXPECT_EQ(img.GetRed(0, 0), c.expected);
    EXPECT_EQ(img.GetGreen(0, 0), c.expected);
    EXPECT_EQ(img.GetBlue(0, 0), c.expected);
}

// With the weights 0.299, 0.587 and 0.114, pure red is level 76, so under limit 128 it turns
// black. A pixel is white when its level is not below the limit: limit 0 makes even black white,
// and limit 255 keeps only level 255 white. The pixel 127, 128, 128 weighs 127.7 and must count as
// 128.
INSTANTIATE_TEST_SUITE_P(WorkedValues, ThresholdLevelTest,
                         ::testing::Values(ThresholdCase{128, 255, 0, 0, 0},   // level 76
                                           ThresholdCase{128, 0, 255, 0, 255}, // level 150
                                           ThresholdCase{128, 0, 0, 255, 0},   // level 29
                                           ThresholdCase{128, 127, 128, 128, 255},
                                           ThresholdCase{128, 200, 100, 50, 0}, // level 124
                                           ThresholdCase{0, 0, 0, 0, 255},
                                           ThresholdCase{255, 255, 255, 255, 255},
                                           ThresholdCase{255, 254, 254, 254, 0}));

// The toolkit's ConvertToGreyscale with the same weights is the reference. Each limit also seeds a
// different picture.
TEST(ThresholdTest, EqualsToolkitGreyLevelsIncludingMaskColour) {
    for (int limit : {0, 1, 77, 128, 200, 255}) {
        wxImage source = PhotoLike(40, 30, true, unsigned(limit));
        source.SetRGB(3, 4, 250, 10, 10); // a mask-coloured pixel keeps red as its level
        source.SetMaskColour(250, 10, 10);
        const wxImage grey = source.ConvertToGreyscale(0.299, 0.587, 0.114);
        // expected starts as a copy, so it keeps the source's alpha and mask colour; only its RGB
        // is overwritten below.
        wxImage expected = source.Copy();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Black strictly below the limit, white at or above it, the same rule as the
                // worked cases.
                const unsigned char v = grey.GetRed(x, y) < limit ? 0 : 255;
                expected.SetRGB(x, y, v, v, v);
            }
        tmImage img(source);
        tmThressholdCmd record;
        record.m_Limit = limit;
        tmThresshold().Apply(&img, &record);
        EXPECT_TRUE(SamePixelsAndMask(expected, img)) << "limit " << limit;
    }
}

// ---- Blur -------------------------------------------------------------------------------------

struct RadiusCase {
    // value is the radius asked for, width and height are the picture's size, and expected is what
    // LimitRadius must return.
    int value, width, height, expected;
};

class BlurRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(BlurRadiusTest, RadiusStaysInsideTheImage) {
    const RadiusCase& c = GetParam();
    EXPECT_EQ(tmBlurDialog::LimitRadius(c.value, c.width, c.height), c.expected);
}

// Every case fits one rule: the radius is cut to one below the shorter side and never below 0. So
// 255 on 100 x 50 gives 49, a 1-pixel side gives 0, and an empty picture gives 0.
INSTANTIATE_TEST_SUITE_P(Limits, BlurRadiusTest,
                         ::testing::Values(RadiusCase{255, 100, 50, 49},
                                           RadiusCase{10, 100, 50, 10},
                                           RadiusCase{255, 50, 100, 49}, RadiusCase{200, 1, 80, 0},
                                           RadiusCase{200, 80, 1, 0}, RadiusCase{0, 100, 50, 0},
                                           RadiusCase{255, 0, 0, 0})); // no picture

struct BlurCase {
    int width, height, radius;
    bool alpha;
};

class BlurApplyTest : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BlurApplyTest, EqualsToolkitBlurBitForBit) {
    const BlurCase& c = GetParam();
    // The radius doubles as the seed, so each case blurs a different picture.
    wxImage source = PhotoLike(c.width, c.height, c.alpha, unsigned(c.radius));
    source.SetMaskColour(9, 8, 7);
    const wxImage before = source.Copy();
    // Both reference images come from source before the tmImage wraps it, so Apply cannot touch
    // either one.
    const wxImage expected = source.Blur(c.radius);
    tmImage img(source);
    tmBlurCmd record;
    record.m_Radius = c.radius;
    tmBlur().Apply(&img, &record);
    EXPECT_TRUE(SamePixelsAndMask(expected, img));
    // The mask colour 9, 8, 7 set above must survive; green is the channel read here.
    EXPECT_EQ(img.GetMaskGreen(), 8);
    // The source kept its pixels although the work image shared them.
    EXPECT_TRUE(SamePixelsAndMask(before, source));
}

// 49 and 36 are the largest radii LimitRadius allows for 100 x 50 and 37 x 61, and 0 is the
// record's default.
INSTANTIATE_TEST_SUITE_P(Radii, BlurApplyTest,
                         ::testing::Values(BlurCase{100, 50, 0, false}, BlurCase{100, 50, 1, false},
                                           BlurCase{100, 50, 10, true},
                                           BlurCase{100, 50, 49, false}, BlurCase{37, 61, 36, true},
                                           BlurCase{2, 2, 1, false}));

// ---- Resize -----------------------------------------------------------------------------------

struct RatioCase {
    int imageWidth, imageHeight;
    bool typedWidth; // else the height was typed
    long typed;
    int expected; // the other side
};

class ResizeRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ResizeRatioTest, OtherSideFollowsTheSinglePrecisionRatio) {
    const RatioCase& c = GetParam();
    // Height over width in double, then narrowed to float, giving the single-precision ratio the
    // test name refers to.
    const float ratio = float(double(c.imageHeight) / double(c.imageWidth));
    const int other = c.typedWidth ? CResize::HeightForWidth(ratio, c.typed)
                                   : CResize::WidthForHeight(ratio, c.typed);
    EXPECT_EQ(other, c.expected);
}

// For 400 x 300 a typed height of 301 gives 401.33, so 401 is expected. For 3 x 1 the ratio is
// float 1/3, 0.33333334, and height 100 gives just under 300; 299 is expected, so the result is
// cut down rather than rounded. In the last case the ratio is about 5e-10, so height 20000 asks
// for about 4e13 columns, which must come back as INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, ResizeRatioTest,
    ::testing::Values(RatioCase{400, 300, true, 200, 150}, RatioCase{400, 300, false, 301, 401},
                      RatioCase{400, 300, true, 20000, 15000}, RatioCase{400, 300, true, 400, 300},
                      RatioCase{3, 1, true, 300, 100}, RatioCase{3, 1, false, 100, 299},
                      RatioCase{1, 3, true, 20000, 60000},
                      // A derived side beyond int stays beyond every limit instead of wrapping.
                      RatioCase{2000000000, 1, false, 20000, INT_MAX}));

struct ScaleCase {
    int fromW, fromH, toW, toH;
    bool alpha;
};

class ResizeApplyTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ResizeApplyTest, EqualsToolkitRescaleHighQuality) {
    const ScaleCase& c = GetParam();
    const wxImage source = PhotoLike(c.fromW, c.fromH, c.alpha);
    wxImage expected = source.Copy();
    expected.Rescale(c.toW, c.toH, wxIMAGE_QUALITY_HIGH);
    tmImage img(source);
    tmResizeCmd record;
    record.m_Width = c.toW;
    record.m_Height = c.toH;
    tmResize().Apply(&img, &record);
    EXPECT_TRUE(SamePixelsAndMask(expected, img));
    // PhotoLike is deterministic, so a fresh call stands for the untouched original.
    EXPECT_TRUE(SamePixelsAndMask(PhotoLike(c.fromW, c.fromH, c.alpha), source));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeApplyTest,
                         ::testing::Values(ScaleCase{400, 300, 200, 150, false}, // box average
                                           ScaleCase{40, 30, 61, 47, true},      // bicubic
                                           ScaleCase{40, 30, 80, 20, false},     // mixed
                                           ScaleCase{40, 30, 40, 30, true},      // unchanged
                                           ScaleCase{3, 1, 299, 100, false}));

TEST(ResizeLimitTest, SizesBeyondTheLimitOrNotPositiveLeaveTheImageUnchanged) {
    const int64_t limit = int64_t(settings::MaxImagePixels());
    const int wide = 20000;
    // The smallest height that takes 20000 columns past the pixel limit, while limit / wide,
    // checked at the end, keeps the product within it. The ASSERT keeps that height inside int.
    const int64_t justAbove = limit / wide + 1;
    ASSERT_LE(justAbove, INT_MAX);
    struct Size {
        int w, h;
    };
    // 65536 x 65536 is 2^32 pixels, a product that wraps to 0 in 32-bit arithmetic; 0 and -1 are
    // sides that are not positive.
    for (Size s : {Size{wide, int(justAbove)}, Size{INT_MAX, INT_MAX}, Size{0, 10}, Size{10, -1},
                   Size{65536, 65536}}) {
        EXPECT_FALSE(tmResize::SizeAllowed(s.w, s.h)) << s.w << " x " << s.h;
        tmImage img(PhotoLike(8, 6, false));
        // The buffer address is kept so the check below shows the image still holds the same
        // buffer after Apply.
        const unsigned char* pixels = img.GetData();
        tmResizeCmd record;
        record.m_Width = s.w;
        record.m_Height = s.h;
        tmResize().Apply(&img, &record);
        EXPECT_EQ(img.GetData(), pixels) << s.w << " x " << s.h;
        EXPECT_EQ(img.GetSize(), wxSize(8, 6));
    }
    EXPECT_TRUE(tmResize::SizeAllowed(wide, limit / wide));
}

// ---- Records and invalid images ---------------------------------------------------------------

TEST(EffectRecordTest, CloneCopiesParametersNameIndexAndType) {
    tmBlurCmd blur;
    blur.m_Radius = 17;
    tmWhiteBalanceCmd balance;
    balance.m_Temperature = -42;
    tmThressholdCmd threshold;
    threshold.m_Limit = 9;
    tmResizeCmd resize;
    resize.m_Width = 640;
    resize.m_Height = 480;
    auto tone = ToneRecord(20, -30);

    // Each record gets its own name, add-on index 10 + i and type, so a clone that dropped or
    // mixed up any of them fails.
    std::vector<tmAddOnCommandExtend*> records{&blur, &balance, &threshold, &resize, tone.get()};
    for (size_t i = 0; i < records.size(); ++i)
        records[i]->Set(wxString::Format("Effect %d", int(i)), int(10 + i),
                        tmCommandBase::kExtended);

    // reset takes ownership of each object Clone returns.
    std::unique_ptr<tmAddOnCommandExtend> copies[5];
    for (size_t i = 0; i < records.size(); ++i) {
        copies[i].reset(records[i]->Clone());
        ASSERT_NE(copies[i], nullptr);
        EXPECT_EQ(copies[i]->m_Name, wxString::Format("Effect %d", int(i)));
        EXPECT_EQ(copies[i]->m_AddOnIndex, int(10 + i));
        EXPECT_EQ(copies[i]->m_Type, tmCommandBase::kExtended);
    }
    EXPECT_EQ(dynamic_cast<tmBlurCmd&>(*copies[0]).m_Radius, 17);
    EXPECT_EQ(dynamic_cast<tmWhiteBalanceCmd&>(*copies[1]).m_Temperature, -42);
    EXPECT_EQ(dynamic_cast<tmThressholdCmd&>(*copies[2]).m_Limit, 9);
    EXPECT_EQ(dynamic_cast<tmResizeCmd&>(*copies[3]).m_Width, 640);
    EXPECT_EQ(dynamic_cast<tmResizeCmd&>(*copies[3]).m_Height, 480);
    auto& toneCopy = dynamic_cast<tmBrightnessContrastCmd&>(*copies[4]);
    // The tables decay to pointers here, so this check demands separate storage, while the memcmp
    // demands equal contents.
    EXPECT_NE(toneCopy.m_Table, tone->m_Table);
    EXPECT_EQ(std::memcmp(toneCopy.m_Table, tone->m_Table, 256), 0);
    // Its own table: changing the original later does not reach the copy.
    const uint8_t kept = toneCopy.m_Table[200];
    tone->m_Table[200] = uint8_t(kept + 1);
    EXPECT_EQ(toneCopy.m_Table[200], kept);
}

TEST(EffectRecordTest, DefaultsAreTheValuesTheDialogsStartWith) {
    EXPECT_EQ(tmBlurCmd().m_Radius, 0);
    EXPECT_EQ(tmThressholdCmd().m_Limit, 128);
    EXPECT_EQ(tmWhiteBalanceCmd().m_Temperature, 0);
}

TEST(EffectRecordTest, AddOnsCarryTheirLabelsAndDescriptions) {
    // Each dialog-kind catalogue row builds its add-on through make; its name, info and popup flag
    // must match the row.
    for (const addoncatalogue::AddOn* row : addoncatalogue::OfKind(addoncatalogue::Kind::kDialog)) {
        const std::unique_ptr<cAddOnBase> addOn = row->make();
        EXPECT_EQ(addOn->m_Name, row->label);
        EXPECT_EQ(addOn->m_Info, row->info);
        EXPECT_EQ(addOn->m_InPopupMenu, row->popup) << row->label;
    }
}

TEST(EffectInvalidImageTest, EveryApplyLeavesAnImageWithoutPictureAlone) {
    // Any wx assertion raised by the Applies below fails the test.
    AssertsFail asserts;
    tmBlurCmd blur;
    blur.m_Radius = 5;
    auto tone = ToneRecord(10, 10);
    tmResizeCmd resize;
    resize.m_Width = 10;
    resize.m_Height = 10;
    tmThressholdCmd threshold;
    tmWhiteBalanceCmd balance;
    balance.m_Temperature = 30;
    tmBlur blurAddOn;
    tmBrightnessContrast toneAddOn;
    tmResize resizeAddOn;
    tmThresshold thresholdAddOn;
    tmWhiteBalance balanceAddOn;
    // Each add-on is paired with its own record.
    std::pair<cAddOnBase*, tmCommandBase*> runs[] = {{&blurAddOn, &blur},
                                                     {&toneAddOn, tone.get()},
                                                     {&resizeAddOn, &resize},
                                                     {&thresholdAddOn, &threshold},
                                                     {&balanceAddOn, &balance}};
    for (auto& run : runs) {
        // A default tmImage has no picture; Apply must return 0 and leave it without one.
        tmImage img;
        EXPECT_EQ(run.first->Apply(&img, run.second), 0);
        EXPECT_FALSE(img.IsOk()) << run.first->m_Name;
        // A record of another add-on changes nothing either.
        tmImage photo(PhotoLike(5, 4, false));
        const unsigned char* pixels = photo.GetData();
        // The blur add-on gets the white-balance record and every other add-on gets the blur
        // record, so each one receives a record of the wrong type.
        run.first->Apply(&photo, run.first == &blurAddOn ? static_cast<tmCommandBase*>(&balance)
                                                         : static_cast<tmCommandBase*>(&blur));
        EXPECT_EQ(photo.GetData(), pixels) << run.first->m_Name;
    }
}
