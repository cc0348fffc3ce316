// Levels and Sharpen through their menu items and the real modal loop: the histogram and the
// channels of Levels, Auto on a dull photo, the input points that never cross, the live preview,
// OK as one undoable step, and closing.
#include "../GuiTestSupport.h"

#include "../AddOnMenuId.h"
#include "ControlEvents.h"

#include "addons/adjust/HistogramView.h"
#include "addons/adjust/LevelsDialog.h"
#include "addons/effects/Sharpen.h"
#include "model/addon/cAddOnHandler.h"
#include "model/tmDocument.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/cmdproc.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/stattext.h>

namespace {

// Returns the first top-level window that is a `Dialog` and is running modally, or nullptr when
// there is none, so a dialog that was only created or shown without a modal loop is not counted.
template <class Dialog> Dialog* OpenModal() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Chooses the menu item and, once its dialog runs its own modal loop, hands the dialog to
// `drive`, which must close it. Returns whether `drive` ran.
template <class Dialog> bool RunRealDialog(int menuId, const std::function<void(Dialog&)>& drive) {
    // Stays false if `look` gives up, so the caller can tell that `drive` never ran.
    bool driven = false;
    int tries = 0;
    // Declared before it is assigned so that the lambda can capture itself by reference and post
    // itself again.
    std::function<void()> look;
    look = [&] {
        Dialog* dialog = OpenModal<Dialog>();
        // The menu handler may not have entered the modal loop yet, so `look` posts itself again;
        // after 200 tries in all it reports a failure instead.
        if (!dialog && ++tries < 200) {
            wxTheApp->CallAfter(look);
            return;
        }
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog came up";
            return;
        }
        driven = true;
        drive(*dialog);
    };
    // Posted before the menu is chosen, because `ChooseMenu` blocks inside the dialog's modal loop
    // and only events queued for that loop can reach the dialog.
    wxTheApp->CallAfter(look);
    // Real modal loops are allowed only around this one menu choice and are turned off again as
    // soon as the dialog has returned.
    AllowRealModalDialogs(true);
    ChooseMenu(menuId);
    AllowRealModalDialogs(false);
    // Lets the closing events settle before checking that `drive` really closed the dialog.
    PumpEvents(100);
    EXPECT_EQ(OpenModal<Dialog>(), nullptr);
    return driven;
}

// A dull picture: red only 60..180, green 80..160, blue 40..200, every value about equally
// often.
wxImage Dull(int w, int h) {
    wxImage image(w, h, false);
    uint8_t* p = image.GetData();
    for (int i = 0; i < w * h; ++i, p += 3) {
        // `i % 121` runs 0..120, so red covers 60..180; green takes 81 steps from 80 to 160 and
        // blue 161 steps from 40 to 200, and each range wraps at its own period (pixel 121 is red
        // 60 but green 120).
        p[0] = uint8_t(60 + i % 121);
        p[1] = uint8_t(80 + i % 81);
        p[2] = uint8_t(40 + i % 161);
    }
    return image;
}

void ChannelRange(const wxImage& image, int c, int& low, int& high) {
    // Starts from the opposite ends so the first pixel sets both bounds; an image without pixels
    // leaves low 255 and high 0.
    low = 255;
    high = 0;
    const uint8_t* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        low = std::min<int>(low, p[3 * i + c]);
        high = std::max<int>(high, p[3 * i + c]);
    }
}

bool SameRgb(const wxImage& a, const wxImage& b) {
    // Compares only the three RGB bytes of each pixel, so alpha is ignored; a bad image or a size
    // mismatch is false without touching the data.
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

using NewToolDialogsTest = GuiTest;

} // namespace

TEST_F(NewToolDialogsTest, LevelsAutoStretchesADullPhotoAndOkIsOneUndoableStep) {
    const wxImage dull = Dull(200, 150);
    tmDocument* doc = OpenDocument(WriteTempImage(dull, "dull.png"));
    ASSERT_NE(doc, nullptr);
    const bool driven = RunRealDialog<tmLevelsDialog>(MenuIdOf<tmLevels>(), [&](tmLevelsDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Levels");
        // Four entries: the RGB composite plus red, green and blue.
        EXPECT_EQ(d.m_Channel->GetCount(), 4u);
        EXPECT_EQ(d.m_Channel->GetStringSelection(), "RGB");
        // Gamma is held in hundredths, so 100 is shown as "1.00".
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kGamma]->GetValue(), 100);
        EXPECT_EQ(d.m_ValueTexts[tmLevelsDialog::kGamma]->GetLabel(), "1.00");
        Click(d.m_Auto);
        // Auto sets each colour channel's input black and white to the lowest and highest values
        // in that channel, which are exactly the ranges `Dull` built.
        const int expected[3][2] = {{60, 180}, {80, 160}, {40, 200}};
        for (int c = 0; c < 3; ++c) {
            const kernels::LevelsPoints& points = d.PointsOf(tmLevelsCmd::kRed + c);
            EXPECT_EQ(points.inBlack, expected[c][0]) << c;
            EXPECT_EQ(points.inWhite, expected[c][1]) << c;
            EXPECT_EQ(points.gamma, 100) << c;
        }
        // Auto leaves the composite RGB points at their defaults.
        EXPECT_EQ(d.PointsOf(tmLevelsCmd::kRgb), kernels::LevelsPoints{});
        // The green channel's sliders and marks follow the choice.
        Choose(d.m_Channel, tmLevelsCmd::kGreen);
        EXPECT_EQ(d.Channel(), tmLevelsCmd::kGreen);
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kInBlack]->GetValue(), 80);
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kInWhite]->GetValue(), 160);
        EXPECT_EQ(d.m_Histogram->BlackMark(), 80);
        EXPECT_EQ(d.m_Histogram->WhiteMark(), 160);
        // The input black pushes the white up rather than passing it, and back again.
        MoveSlider(d.m_Sliders[tmLevelsDialog::kInBlack], 200);
        EXPECT_EQ(d.PointsOf(tmLevelsCmd::kGreen).inWhite, 201);
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kInWhite]->GetValue(), 201);
        // The reverse case: white at 50 pushes black down to 49.
        MoveSlider(d.m_Sliders[tmLevelsDialog::kInWhite], 50);
        EXPECT_EQ(d.PointsOf(tmLevelsCmd::kGreen).inBlack, 49);
        EXPECT_EQ(d.m_ValueTexts[tmLevelsDialog::kInBlack]->GetLabel(), "49");
        // 1000 hundredths is shown as "10.00".
        MoveSlider(d.m_Sliders[tmLevelsDialog::kGamma], 1000);
        EXPECT_EQ(d.m_ValueTexts[tmLevelsDialog::kGamma]->GetLabel(), "10.00");
        // The others keep what Auto gave them.
        EXPECT_EQ(d.PointsOf(tmLevelsCmd::kRed).inBlack, 60);
        // A second Auto resets only the green channel that was edited, gamma included.
        Click(d.m_Auto);
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kInBlack]->GetValue(), 80);
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kGamma]->GetValue(), 100);
        // Waits for the preview before OK so that the accepted image is the finished one.
        EXPECT_TRUE(WaitUntil([&] { return !d.IsPreviewPending(); }, 3000));
        Click(d.FindWindow(wxID_OK));
    });
    EXPECT_TRUE(driven);
    const wxImage& result = doc->m_ImageHandler.m_Current;
    // Mapping each channel's 60..180, 80..160 or 40..200 onto the full output stretches every
    // channel to span exactly 0..255.
    for (int c = 0; c < 3; ++c) {
        int low = 0, high = 0;
        ChannelRange(result, c, low, high);
        EXPECT_EQ(low, 0) << c;
        EXPECT_EQ(high, 255) << c;
    }
    // The whole dialog session, including every slider move and both Auto presses, adds a single
    // command.
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
    doc->GetCommandProcessor()->Undo();
    EXPECT_TRUE(SameRgb(doc->m_ImageHandler.m_Current, dull));
    doc->GetCommandProcessor()->Redo();
    EXPECT_TRUE(SameRgb(doc->m_ImageHandler.m_Current, result));
}

TEST_F(NewToolDialogsTest, LevelsHistogramShowsLuminanceOrTheChosenChannelAndResetClearsAll) {
    // Grey 10, 100 and 200 in red, green and blue, so every histogram has its own single bar.
    wxImage picture(8, 8, false);
    // Every pixel is R 10, G 100, B 200.
    for (int i = 0; i < 64; ++i) {
        picture.GetData()[3 * i] = 10;
        picture.GetData()[3 * i + 1] = 100;
        picture.GetData()[3 * i + 2] = 200;
    }
    // Weights 299, 587 and 114 per thousand, plus 500 to round: (2990 + 58700 + 22800 + 500) /
    // 1000 = 84.
    const int luminance = (299 * 10 + 587 * 100 + 114 * 200 + 500) / 1000;
    tmDocument* doc = OpenDocument(WriteTempImage(picture, "bars.png"));
    ASSERT_NE(doc, nullptr);
    const bool driven = RunRealDialog<tmLevelsDialog>(MenuIdOf<tmLevels>(), [&](tmLevelsDialog& d) {
        const struct {
            int channel;
            int bar;
        } views[] = {{tmLevelsCmd::kRgb, luminance},
                     {tmLevelsCmd::kRed, 10},
                     {tmLevelsCmd::kGreen, 100},
                     {tmLevelsCmd::kBlue, 200}};
        for (const auto& view : views) {
            Choose(d.m_Channel, view.channel);
            const uint64_t* counts = d.m_Histogram->Counts();
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(counts[v], v == view.bar ? 64u : 0u) << view.channel << " " << v;
        }
        // This moves output white on blue, the channel chosen last in the loop, so Reset has a
        // non-RGB channel to clear.
        MoveSlider(d.m_Sliders[tmLevelsDialog::kOutWhite], 128);
        Choose(d.m_Channel, tmLevelsCmd::kRgb);
        MoveSlider(d.m_Sliders[tmLevelsDialog::kInBlack], 33);
        EXPECT_EQ(d.m_Histogram->BlackMark(), 33);
        // Reset restores the default points on all `kChannels` channels, not just on the one
        // shown.
        Click(d.FindWindow(tmLevelsDialog::ID_RESET));
        for (int c = 0; c < tmLevelsCmd::kChannels; ++c)
            EXPECT_EQ(d.PointsOf(c), kernels::LevelsPoints{}) << c;
        EXPECT_EQ(d.m_Sliders[tmLevelsDialog::kInBlack]->GetValue(), 0);
        EXPECT_EQ(d.m_Histogram->BlackMark(), 0);
        // Cancel adds no command and leaves the picture untouched.
        Click(d.FindWindow(wxID_CANCEL));
    });
    EXPECT_TRUE(driven);
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
    EXPECT_TRUE(SameRgb(doc->m_ImageHandler.m_Current, picture));
}

TEST_F(NewToolDialogsTest, SharpenPreviewsFromTheStartAndTheCloseBoxChangesNothing) {
    const wxImage dull = Dull(120, 90);
    tmDocument* doc = OpenDocument(WriteTempImage(dull, "soft.png"));
    ASSERT_NE(doc, nullptr);
    // Built to match the dialog's opening values: amount 100, and radius 10, which the dialog
    // shows as "1.0".
    tmSharpenCmd start;
    start.m_Amount = 100;
    start.m_Radius = 10;
    tmImage expected(dull);
    tmSharpen().Apply(&expected, &start);
    // Guards the test: if sharpening did not change this picture, the preview check below would
    // prove nothing.
    ASSERT_FALSE(SameRgb(expected, dull));
    const bool driven =
        RunRealDialog<tmSharpenDialog>(MenuIdOf<tmSharpen>(), [&](tmSharpenDialog& d) {
            EXPECT_EQ(d.GetTitle(), "Sharpen");
            EXPECT_EQ(d.RowOf("A").valueText->GetLabel(), "100");
            EXPECT_EQ(d.RowOf("R").valueText->GetLabel(), "1.0");
            EXPECT_EQ(d.RowOf("T").valueText->GetLabel(), "0");
            // Nothing is moved here; the preview must run from the opening values alone.
            EXPECT_TRUE(WaitUntil([&] { return !d.IsPreviewPending(); }, 3000));
            PumpEvents(20);
            EXPECT_TRUE(SameRgb(doc->m_ImageViewer.GetShownImage(), expected));
            // Closing through the close box must act like Cancel: no command is added, and the
            // viewer goes back to the unsharpened picture.
            d.Close();
        });
    EXPECT_TRUE(driven);
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
    EXPECT_TRUE(SameRgb(doc->m_ImageHandler.m_Current, dull));
    EXPECT_TRUE(SameRgb(doc->m_ImageViewer.GetShownImage(), dull));
}
