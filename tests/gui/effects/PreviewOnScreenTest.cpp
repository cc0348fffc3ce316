// A live preview computes only what the canvas shows; what reaches the screen must be the full
// Apply's pixels at any scroll position, from 100% up, and the means of them below 100% (an
// effect on each pixel alone: the effect of the means on view), and OK still changes every
// pixel. Checked on the real screen of a picture larger than the canvas.
#include "../CanvasTestSupport.h"

#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/effects/Blur.h"
#include "kernels/pixels/PointOps.h"
#include "SamePicture.h"

#include <cstring>
#include <functional>
#include <random>
#include <wx/slider.h>

namespace {

// Gradients under strong noise: a pixel taken from the wrong place, or a blur short of its
// margin, changes what is shown.
wxImage NoisyPhoto(int w, int h) {
    wxImage img(w, h, false);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-40, 40);
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    unsigned char* p = img.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = clamp(x * 255 / w + noise(rng));
            p[1] = clamp(y * 255 / h + noise(rng));
            p[2] = clamp(((x + 2 * y) * 3) % 256 + noise(rng));
        }
    return img;
}

void MoveSlider(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}
using testpictures::SameColours;

wxImage Applied(cAddOnBase&& addOn, const wxImage& image, tmCommandBase& record) {
    tmImage work(image);
    addOn.Apply(&work, &record);
    return work;
}

class PreviewOnScreenTest : public GuiTest {
protected:
    tmDocument* doc = nullptr;
    wxImage original;

    void SetUp() override {
        GuiTest::SetUp();
        original = NoisyPhoto(1700, 1300);
        doc = OpenDocument(WriteTempImage(original, "preview.png"));
        ASSERT_NE(doc, nullptr);
        ViewOf(doc)->m_Canvas->Raise();
        PumpEvents(100);
    }

    // An effect on each pixel alone, as a preview below 100% applies it to the means on view.
    using PointEffect = std::function<wxImage(const wxImage&)>;

    // Lets the dialog's preview step run, then looks at the screen in several views: the
    // corner, the middle and the far end at 100%, the middle zoomed in and out, and the whole
    // picture small. Ends back at 100% at the top-left corner. For an effect on each pixel
    // alone, `effect` of `source` is `expected`.
    void ExpectOnScreen(tmPreviewDialog& dialog, const wxImage& expected, const char* what,
                        const wxImage* source = nullptr, const PointEffect& effect = {}) {
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsPreviewPending(); }, 3000)) << what;
        tmImageViewer& viewer = doc->m_ImageViewer;
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        struct View {
            float zoom;
            double across, down; // scroll position as a fraction of the scroll range
        };
        for (const View v : {View{1.0f, 0, 0}, View{1.0f, 0.5, 0.4}, View{1.0f, 1, 1},
                             View{2.0f, 0.6, 0.3}, View{0.5f, 0.7, 0.5}, View{0.25f, 0, 0}}) {
            viewer.SetZoom(v.zoom);
            viewer.UpdateScrollArea();
            const wxSize range = canvas->ScrollArea() - canvas->GetClientSize();
            canvas->Scroll(std::max(0, int(range.x * v.across)),
                           std::max(0, int(range.y * v.down)));
            doc->UpdateAllViews(nullptr, nullptr);
            ShownPart shown;
            if (source && v.zoom < 1.0f)
                shown = [&](const wxRect& part) {
                    return effect(ShownPixels(*source, v.zoom, part));
                };
            const std::vector<wxPoint> wrong = StalePixels(doc, &expected, shown);
            const wxRect visible = canvas->VisibleArea();
            EXPECT_TRUE(wrong.empty())
                << what << " at zoom " << v.zoom << " scrolled to " << visible.x << "," << visible.y
                << ": wrong pixels at" << Describe(wrong);
        }
        viewer.SetZoom(1.0f);
        viewer.UpdateScrollArea();
        doc->UpdateAllViews(nullptr, nullptr);
    }
};

wxImage Toned(const wxImage& image, int brightness, int contrast) {
    tmBrightnessContrastCmd record;
    kernels::BuildToneTable(brightness, contrast, record.m_Table);
    return Applied(tmBrightnessContrast(), image, record);
}

wxImage Balanced(const wxImage& image, int temperature) {
    tmWhiteBalanceCmd record;
    record.m_Temperature = temperature;
    return Applied(tmWhiteBalance(), image, record);
}

wxImage Thresholded(const wxImage& image, int limit) {
    tmThressholdCmd record;
    record.m_Limit = limit;
    return Applied(tmThresshold(), image, record);
}

} // namespace

TEST_F(PreviewOnScreenTest, BrightnessAndContrastStepsShowTheFullApplyInEveryView) {
    wxTEST_DIALOG(
        ChooseMenu(MenuIdOf<tmBrightnessContrast>()),
        Drive<CBrightnessContrast>([&](CBrightnessContrast& d) {
            auto tone = [](int brightness, int contrast) {
                return [=](const wxImage& i) { return Toned(i, brightness, contrast); };
            };
            ExpectOnScreen(d, Toned(original, 0, 0), "brightness 0, contrast 0", &original,
                           tone(0, 0));
            MoveSlider(d.m_Brightness, 45);
            ExpectOnScreen(d, Toned(original, 45, 0), "brightness 45", &original, tone(45, 0));
            MoveSlider(d.m_Contrast, -35);
            ExpectOnScreen(d, Toned(original, 45, -35), "contrast -35", &original, tone(45, -35));
            return wxID_OK;
        }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, Toned(original, 45, -35)));
}

TEST_F(PreviewOnScreenTest, WhiteBalanceAndThresholdStepsShowTheFullApplyInEveryView) {
    wxTEST_DIALOG(
        ChooseMenu(MenuIdOf<tmWhiteBalance>()),
        Drive<tmWhiteBalanceDialog>([&](tmWhiteBalanceDialog& d) {
            auto balance = [](int t) { return [=](const wxImage& i) { return Balanced(i, t); }; };
            MoveSlider(d.m_Slider, 80);
            ExpectOnScreen(d, Balanced(original, 80), "white balance 80", &original, balance(80));
            MoveSlider(d.m_Slider, -60);
            ExpectOnScreen(d, Balanced(original, -60), "white balance -60", &original,
                           balance(-60));
            return wxID_OK;
        }));
    const wxImage balanced = Balanced(original, -60);
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, balanced));
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmThresshold>()), Drive<CThresshold>([&](CThresshold& d) {
                      MoveSlider(d.m_Slider, 90);
                      ExpectOnScreen(d, Thresholded(balanced, 90), "threshold 90", &balanced,
                                     [](const wxImage& i) { return Thresholded(i, 90); });
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, balanced));
}

TEST_F(PreviewOnScreenTest, BlurShowsTheFullApplyUpToTheEdgesOfEveryView) {
    // The toolkit's own blur is the reference; near the canvas's edges the preview is right only
    // with the pixels beyond them that the radius reaches.
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([&](tmBlurDialog& d) {
                      MoveSlider(d.m_Slider, 3);
                      ExpectOnScreen(d, original.Blur(3), "blur 3");
                      MoveSlider(d.m_Slider, 40);
                      ExpectOnScreen(d, original.Blur(40), "blur 40");
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original.Blur(40)));
}
