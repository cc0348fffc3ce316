// A live preview computes only the part on view (with a blur's margin); every pixel it gives must
// be that pixel of the add-on's full Apply from 100% up, wherever the part lies. Below 100% the
// view shows means: of the full Apply's pixels, or for an effect on each pixel alone the effect
// of the means of the source's pixels.
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/effects/Blur.h"
#include "addons/effects/Sharpen.h"
#include "kernels/pixels/PointOps.h"
#include "model/display/PictureCache.h"
#include "model/display/PreviewPicture.h"
#include "model/display/ReducedPicture.h"
#include "SamePicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/image.h>

namespace {

enum class Extra { kNone, kAlpha, kMask };

// Every pixel different from its neighbours, so a part taken one pixel off shows.
tmImage Noisy(int w, int h, Extra extra) {
    wxImage img(w, h, false);
    std::mt19937 rng(11);
    unsigned char* p = img.GetData();
    for (int i = 0; i < w * h * 3; ++i)
        p[i] = (unsigned char)(rng() & 255);
    if (extra == Extra::kAlpha) {
        img.SetAlpha();
        for (int i = 0; i < w * h; ++i)
            img.GetAlpha()[i] = (unsigned char)(rng() & 255);
    }
    if (extra == Extra::kMask) {
        // Some pixels of the mask colour, which threshold treats apart.
        img.SetMaskColour(10, 200, 30);
        for (int i = 0; i < w * h; i += 7) {
            p[3 * i] = 10;
            p[3 * i + 1] = 200;
            p[3 * i + 2] = 30;
        }
    }
    return tmImage(img);
}
using testpictures::SamePixelsAndMask;

struct Effect {
    std::string name;
    std::function<std::unique_ptr<cAddOnBase>()> addOn;
    std::function<std::unique_ptr<tmAddOnCommandExtend>()> record;
};

std::vector<Effect> Effects() {
    auto tone = [](int brightness, int contrast) {
        return [=] {
            auto record = std::make_unique<tmBrightnessContrastCmd>();
            kernels::BuildToneTable(brightness, contrast, record->m_Table);
            return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
        };
    };
    auto balance = [](int t) {
        return [=] {
            auto record = std::make_unique<tmWhiteBalanceCmd>();
            record->m_Temperature = t;
            return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
        };
    };
    auto threshold = [](int limit) {
        return [=] {
            auto record = std::make_unique<tmThressholdCmd>();
            record->m_Limit = limit;
            return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
        };
    };
    auto blur = [](int radius) {
        return [=] {
            auto record = std::make_unique<tmBlurCmd>();
            record->m_Radius = radius;
            return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
        };
    };
    auto sharpen = [](int amount, int radiusTenths, int threshold) {
        return [=] {
            auto record = std::make_unique<tmSharpenCmd>();
            record->m_Amount = amount;
            record->m_Radius = radiusTenths;
            record->m_Threshold = threshold;
            return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
        };
    };
    auto resize = [] {
        auto record = std::make_unique<tmResizeCmd>();
        record->m_Width = 70;
        record->m_Height = 90;
        return std::unique_ptr<tmAddOnCommandExtend>(std::move(record));
    };
    auto make = [](auto type) {
        return [] { return std::unique_ptr<cAddOnBase>(new decltype(type)); };
    };
    return {
        {"tone 40/30", make(tmBrightnessContrast()), tone(40, 30)},
        {"white balance 60", make(tmWhiteBalance()), balance(60)},
        {"white balance -85", make(tmWhiteBalance()), balance(-85)},
        {"threshold 100", make(tmThresshold()), threshold(100)},
        {"blur 1", make(tmBlur()), blur(1)},
        {"blur 6", make(tmBlur()), blur(6)},
        // Wider than many of the parts below, and reaching past the picture's edges.
        {"blur 23", make(tmBlur()), blur(23)},
        // Computed at the pixels on view alone; at radius 20 the blur reaches past every edge.
        {"sharpen 0.1", make(tmSharpen()), sharpen(200, 1, 0)},
        {"sharpen 1.0", make(tmSharpen()), sharpen(150, 10, 0)},
        {"sharpen 1.0 threshold 9", make(tmSharpen()), sharpen(150, 10, 9)},
        {"sharpen 20.0 threshold 15", make(tmSharpen()), sharpen(300, 200, 15)},
        // Changes the size: computed in full.
        {"resize 70x90", make(tmResize()), resize},
    };
}

// Device rectangles of the zoomed picture: corners, the middle, single pixels, and rectangles
// running past the picture's far edges (clipped as the viewer clips them).
std::vector<wxRect> Parts(const wxSize& zoomed) {
    std::vector<wxRect> parts = {wxRect(0, 0, 17, 13),
                                 wxRect(zoomed.x / 3, zoomed.y / 4, zoomed.x / 3, zoomed.y / 2),
                                 wxRect(zoomed.x - 9, zoomed.y - 5, 40, 40),
                                 wxRect(zoomed.x / 2, 0, 1, 1),
                                 wxRect(5, zoomed.y / 2, zoomed.x, 3),
                                 wxRect(zoomed)};
    for (wxRect& r : parts)
        r.Intersect(wxRect(zoomed));
    return parts;
}

} // namespace

TEST(PreviewPictureTest, EveryPartEqualsThatPartOfTheFullApply) {
    for (Extra extra : {Extra::kNone, Extra::kAlpha, Extra::kMask}) {
        const tmImage source = Noisy(83, 57, extra);
        for (const Effect& effect : Effects()) {
            std::unique_ptr<cAddOnBase> addOn = effect.addOn();
            std::unique_ptr<tmAddOnCommandExtend> record = effect.record();
            tmImage full = source;
            addOn->Apply(&full, record.get());
            ASSERT_TRUE(full.IsOk());
            PreviewPicture preview;
            preview.Set(source, addOn.get(), *record);
            EXPECT_EQ(preview.GetSize(), full.GetSize()) << effect.name;
            for (float zoom : {1.0f, 0.25f, 0.5f, 0.1f, 2.0f, 3.7f}) {
                const wxSize zoomed =
                    PictureCache::ZoomedSize(full.GetWidth(), full.GetHeight(), zoom);
                // Picked pixels of the result stay picked at every zoom.
                const bool picked =
                    addOn->PickedResultSize(record.get(), source.GetSize()) != wxSize();
                const bool pointwise = !picked && addOn->Reach(record.get()) == 0;
                for (const wxRect& part : Parts(zoomed)) {
                    wxImage expected;
                    if (zoom >= 1.0f || picked) {
                        expected = PictureCache::ZoomedPart(full, wxPoint(0, 0), full.GetSize(),
                                                            zoom, part);
                    } else if (pointwise) {
                        tmImage means = ReducedPicture().ZoomedPart(source, zoom, part);
                        addOn->Apply(&means, record.get());
                        expected = means;
                    } else {
                        expected = ReducedPicture().ZoomedPart(full, zoom, part);
                    }
                    EXPECT_TRUE(SamePixelsAndMask(expected, preview.ZoomedPart(zoom, part)))
                        << effect.name << ", extra " << int(extra) << ", zoom " << zoom << ", part "
                        << part.x << "," << part.y << " " << part.width << "x" << part.height;
                }
            }
            EXPECT_TRUE(SamePixelsAndMask(full, preview.Full())) << effect.name;
        }
    }
}

TEST(PreviewPictureTest, ANewRecordOrSourceIsPreviewedAndTheRecordIsCopied) {
    const tmImage first = Noisy(40, 30, Extra::kNone);
    tmWhiteBalance addOn;
    tmWhiteBalanceCmd record;
    PreviewPicture preview;
    const wxRect part(3, 2, 20, 15);
    auto expected = [&](const tmImage& source, int temperature) {
        tmWhiteBalanceCmd r;
        r.m_Temperature = temperature;
        tmImage full = source;
        addOn.Apply(&full, &r);
        return PictureCache::ZoomedPart(full, wxPoint(0, 0), full.GetSize(), 1.0f, part);
    };
    record.m_Temperature = 70;
    preview.Set(first, &addOn, record);
    const wxImage at70 = preview.ZoomedPart(1.0f, part);
    EXPECT_TRUE(SamePixelsAndMask(expected(first, 70), at70));
    // The record the dialog keeps editing does not reach the preview already set.
    record.m_Temperature = -70;
    EXPECT_TRUE(SamePixelsAndMask(at70, preview.ZoomedPart(1.0f, part)));
    preview.Set(first, &addOn, record);
    EXPECT_TRUE(SamePixelsAndMask(expected(first, -70), preview.ZoomedPart(1.0f, part)));
    // Another source of the same size: none of the first one's pixels stay in use.
    const tmImage second = tmImage(first.Mirror());
    preview.Set(second, &addOn, record);
    EXPECT_TRUE(SamePixelsAndMask(expected(second, -70), preview.ZoomedPart(1.0f, part)));
    preview.Clear();
    EXPECT_FALSE(preview.IsSet());
    EXPECT_FALSE(preview.ZoomedPart(1.0f, part).IsOk());
}

// The effects that compute only the pixels on view (a sharpen, a turn) on a picture larger than
// the view: a window the size of a small canvas at the zooms a user meets (fit-like ones below
// one, 1:1 and enlarged), scrolled to each corner and the middle, every pixel that of the full
// Apply.
TEST(PreviewPictureTest, PickedPixelsOfAScrolledViewEqualThoseOfTheFullApply) {
    const tmImage source = Noisy(301, 217, Extra::kAlpha);
    auto sharpen = [](int amount, int radiusTenths, int threshold) {
        auto record = std::make_unique<tmSharpenCmd>();
        record->m_Amount = amount;
        record->m_Radius = radiusTenths;
        record->m_Threshold = threshold;
        return record;
    };
    auto turn = [](int hundredths, bool expand) {
        auto record = std::make_unique<tmStraightenCmd>();
        record->m_Hundredths = hundredths;
        record->m_Expand = expand;
        return record;
    };
    tmSharpen sharpenAddOn;
    tmStraighten turnAddOn;
    struct Case {
        const char* name;
        cAddOnBase* addOn;
        std::unique_ptr<tmAddOnCommandExtend> record;
    };
    Case cases[] = {{"sharpen 0.1", &sharpenAddOn, sharpen(250, 1, 0)},
                    {"sharpen 0.1 threshold 20", &sharpenAddOn, sharpen(250, 1, 20)},
                    {"sharpen 1.0", &sharpenAddOn, sharpen(120, 10, 0)},
                    {"sharpen 1.0 threshold 6", &sharpenAddOn, sharpen(120, 10, 6)},
                    {"sharpen 20.0", &sharpenAddOn, sharpen(400, 200, 0)},
                    {"sharpen 20.0 threshold 30", &sharpenAddOn, sharpen(400, 200, 30)},
                    {"turn 3.5", &turnAddOn, turn(350, false)},
                    {"turn -33.33 expanded", &turnAddOn, turn(-3333, true)}};
    for (const Case& c : cases) {
        tmImage full = source;
        c.addOn->Apply(&full, c.record.get());
        PreviewPicture preview;
        preview.Set(source, c.addOn, *c.record);
        ASSERT_EQ(preview.GetSize(), full.GetSize()) << c.name;
        for (float zoom : {0.2f, 0.33f, 1.0f, 2.0f}) {
            const wxSize zoomed = PictureCache::ZoomedSize(full.GetWidth(), full.GetHeight(), zoom);
            const wxSize view(std::min(90, zoomed.x), std::min(70, zoomed.y));
            const int right = zoomed.x - view.x, bottom = zoomed.y - view.y;
            for (const wxPoint& scroll : {wxPoint(0, 0), wxPoint(right, bottom), wxPoint(right, 0),
                                          wxPoint(0, bottom), wxPoint(right / 2, bottom / 3)}) {
                const wxRect part(scroll, view);
                const wxImage expected =
                    PictureCache::ZoomedPart(full, wxPoint(0, 0), full.GetSize(), zoom, part);
                EXPECT_TRUE(SamePixelsAndMask(expected, preview.ZoomedPart(zoom, part)))
                    << c.name << ", zoom " << zoom << ", scrolled to " << scroll.x << ","
                    << scroll.y;
            }
        }
    }
}
