// Rotate/Straighten and Hue/Saturation in the running application, driven from their menu items
// and shortcuts; Auto Levels from its shortcut.
#include "../GuiTestSupport.h"

#include "../AddOnMenuId.h"
#include "ControlEvents.h"

#include "addons/adjust/AutoLevels.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/StraightenDialog.h"
#include "kernels/pixels/HueSaturation.h"
#include "model/addon/cAddOnHandler.h"
#include "model/tmDocument.h"
#include "SamePicture.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cmdproc.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using testpictures::SameColours;
using testpictures::SameImage;

// A dull, tilted-looking picture: middle tones only, a slanted edge between sky and ground.
wxImage DullPhoto(int w, int h) {
    wxImage img(w, h, false);
    // A fixed seed gives the same picture on every run, which the exact image comparisons below
    // depend on.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-6, 6);
    unsigned char* p = img.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            // The sky line slopes one row per ten columns; for 160 by 100 it falls from row 42 at
            // the left to row 57 at the right.
            const bool sky = y < h / 2 + (x - w / 2) / 10;
            // The worst case is 120 + 6 + 19 = 145 for red and 160 + 6 + 9 = 175 for blue, so none
            // of the casts wrap.
            p[0] = (unsigned char)((sky ? 110 : 120) + noise(rng) + x * 20 / w);
            p[1] = (unsigned char)((sky ? 125 : 130) + noise(rng));
            p[2] = (unsigned char)((sky ? 160 : 95) + noise(rng) + y * 10 / h);
        }
    return img;
}

wxImage Turned(const wxImage& image, int hundredths, bool expand) {
    tmStraighten addOn;
    tmStraightenCmd record;
    // The angle is in hundredths of a degree; the tests pair `expand` false with Crop to Fit on
    // and true with it off.
    record.m_Hundredths = hundredths;
    record.m_Expand = expand;
    tmImage work(image);
    addOn.Apply(&work, &record);
    return work;
}

wxString LastChangeName(tmDocument* doc) {
    const wxCommand* last = doc->GetCommandProcessor()->GetCurrentCommand();
    // Gives an empty string when there is no current command.
    return last ? last->GetName() : wxString();
}

const wxImage& Shown(tmDocument* doc) {
    return doc->m_ImageViewer.GetShownImage();
}

// Shows the dialog over its document for a look at both, when TM_DIALOG_SHOTS names a folder.
void Shot(wxDialog& dialog, const char* name) {
    // Unless this variable is set, the function does nothing, so ordinary runs never show the
    // dialog.
    const char* dir = std::getenv("TM_DIALOG_SHOTS");
    if (!dir)
        return;
    dialog.Show();
    dialog.Raise();
    PumpEvents(300);
    // Runs the `import` command to capture the whole screen into the named folder; a non-zero exit
    // status fails the test.
    const std::string command = std::string("import -window root ") + dir + "/" + name + ".png";
    EXPECT_EQ(std::system(command.c_str()), 0);
    dialog.Hide();
}

class PhotoToolsDialogTest : public GuiTest {
protected:
    tmDocument* Open(const wxImage& image) {
        tmDocument* doc = OpenDocument(WriteTempImage(image, "tilted.png"));
        // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT;
        // callers check for null themselves.
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    static void LetPreviewRun(tmPreviewDialog& dialog) {
        // Waits up to three seconds for the preview, then pumps events so the viewer shows the
        // result.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsPreviewPending(); }, 3000));
        PumpEvents(10);
    }
    // Presses a shortcut on the document's canvas while `drive` waits for its dialog.
    static void Press(tmDocument* doc, int key, int modifiers) {
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        // Focus must be on the canvas first, so that the shortcut reaches this document's view.
        canvas->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        PumpEvents(200);
    }
};

} // namespace

TEST_F(PhotoToolsDialogTest, StraightenTurnsAsTheSliderAndTheBoxSayAndOkKeepsThePreview) {
    const wxImage photo = DullPhoto(160, 100);
    tmDocument* doc = Open(photo);
    ASSERT_NE(doc, nullptr);
    wxTEST_DIALOG(
        ChooseMenu(MenuIdOf<tmStraighten>()), Drive<tmStraightenDialog>([&](tmStraightenDialog& d) {
            EXPECT_EQ(d.GetTitle(), "Rotate/Straighten");
            // The slider works in tenths of a degree, so its range is plus or minus 45 degrees.
            EXPECT_EQ(d.m_Slider->GetMin(), -450);
            EXPECT_EQ(d.m_Slider->GetMax(), 450);
            EXPECT_EQ(d.m_Slider->GetValue(), 0);
            EXPECT_EQ(d.m_Value->GetValue(), "0");
            EXPECT_TRUE(d.m_CropToFit->GetValue());
            LetPreviewRun(d);
            // At 0 the preview is the picture itself, apart from what `SameColours` allows.
            EXPECT_TRUE(SameColours(Shown(doc), photo)); // upright until moved

            // 75 tenths is 7.5 degrees, 750 hundredths.
            MoveSlider(d.m_Slider, 75); // tenths of a degree
            EXPECT_EQ(d.m_Value->GetValue(), "7.5");
            LetPreviewRun(d);
            EXPECT_TRUE(SameImage(Shown(doc), Turned(photo, 750, false)));
            // With Crop to Fit on, the preview has the size that Straighten gives with `expand`
            // false.
            EXPECT_EQ(doc->m_ImageViewer.GetShownSize(), Turned(photo, 750, false).GetSize());
            Shot(d, "straighten-cropped");

            // Typed with a point, beyond the slider's reach; the slider stops at its end.
            d.m_Value->SetValue("-62.25");
            EXPECT_EQ(d.Hundredths(), -6225);
            // The typed angle of -62.25 is kept as -6225 even though the slider can only show its
            // end, -450.
            EXPECT_EQ(d.m_Slider->GetValue(), -450);
            // Turning Crop to Fit off makes the preview expand to hold the whole turned picture.
            Toggle(d.m_CropToFit, false);
            LetPreviewRun(d);
            EXPECT_TRUE(SameImage(Shown(doc), Turned(photo, -6225, true)));
            Shot(d, "straighten-expanded");

            // A comma is no decimal separator: the angle stays the last one that read.
            d.m_Value->SetValue("12,5");
            EXPECT_EQ(d.Hundredths(), -6225);
            // 181 is not taken either, so the angle stays at -62.25.
            d.m_Value->SetValue("181");
            EXPECT_EQ(d.Hundredths(), -6225);
            // The returned id is how `Drive` closes the dialog; OK keeps the last angle and the
            // expanded view.
            return wxID_OK;
        }));
    EXPECT_TRUE(SameImage(doc->m_ImageHandler.m_Current, Turned(photo, -6225, true)));
    // The command takes its name from the menu label, accelerator included.
    EXPECT_EQ(LastChangeName(doc), "Rotate/Straighten\tCtrl-R");
    doc->GetCommandProcessor()->Undo();
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, photo));
    doc->GetCommandProcessor()->Redo();
    EXPECT_TRUE(SameImage(doc->m_ImageHandler.m_Current, Turned(photo, -6225, true)));
}

TEST_F(PhotoToolsDialogTest, StraightenResetPutsEverythingBack) {
    const wxImage photo = DullPhoto(90, 60);
    tmDocument* doc = Open(photo);
    ASSERT_NE(doc, nullptr);
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmStraighten>()),
                  Drive<tmStraightenDialog>([&](tmStraightenDialog& d) {
                      // -301 tenths is -30.1 degrees; Reset must undo both this and the checkbox
                      // change.
                      MoveSlider(d.m_Slider, -301);
                      Toggle(d.m_CropToFit, false);
                      Click(wxWindow::FindWindowByName("m_Reset", &d));
                      EXPECT_EQ(d.m_Slider->GetValue(), 0);
                      EXPECT_EQ(d.m_Value->GetValue(), "0");
                      EXPECT_TRUE(d.m_CropToFit->GetValue());
                      EXPECT_EQ(d.Hundredths(), 0);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), photo));
                      return wxID_OK;
                  }));
    // OK at angle 0 leaves the document exactly as it was.
    EXPECT_TRUE(SameImage(doc->m_ImageHandler.m_Current, photo));
}

TEST_F(PhotoToolsDialogTest, HueSaturationSlidersShowTheirValuesAndOkAppliesThem) {
    const wxImage photo = DullPhoto(80, 50);
    tmDocument* doc = Open(photo);
    ASSERT_NE(doc, nullptr);
    wxImage expected = photo.Copy();
    // The expected picture comes from running the kernel directly with hue -30, saturation 45 and
    // lightness 10 over all 80 × 50 pixels.
    kernels::HueSaturation(photo.GetData(), expected.GetData(), 80 * 50, {-30, 45, 10});
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmHueSaturation>()),
                  Drive<tmHueSaturationDialog>([&](tmHueSaturationDialog& d) {
                      EXPECT_EQ(d.GetTitle(), "Hue/Saturation");
                      EXPECT_EQ(d.m_Hue->GetMin(), -180);
                      EXPECT_EQ(d.m_Hue->GetMax(), 180);
                      EXPECT_EQ(d.m_Saturation->GetMin(), -100);
                      EXPECT_EQ(d.m_Lightness->GetMax(), 100);
                      MoveSlider(d.m_Hue, -30);
                      MoveSlider(d.m_Saturation, 45);
                      MoveSlider(d.m_Lightness, 10);
                      EXPECT_EQ(d.RowOf("H").valueText->GetLabel(), "-30");
                      EXPECT_EQ(d.RowOf("S").valueText->GetLabel(), "45");
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), expected));
                      Shot(d, "hue-saturation");
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, expected));
    EXPECT_EQ(LastChangeName(doc), "Hue/Saturation\tCtrl-H");
}

TEST_F(PhotoToolsDialogTest, ShortcutsOpenTheDialogsAndAutoLevelsAtOnce) {
    const wxImage photo = DullPhoto(60, 40);
    tmDocument* doc = Open(photo);
    ASSERT_NE(doc, nullptr);
    bool straighten = false, hue = false;
    // Ctrl+R must open Straighten, and Cancel must close it with no change.
    wxTEST_DIALOG(Press(doc, 'r', wxMOD_CONTROL),
                  Drive<tmStraightenDialog>([&](tmStraightenDialog&) {
                      straighten = true;
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(straighten);
    wxTEST_DIALOG(Press(doc, 'h', wxMOD_CONTROL),
                  Drive<tmHueSaturationDialog>([&](tmHueSaturationDialog&) {
                      hue = true;
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(hue);
    // Neither cancelled dialog added a command.
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);

    // Ctrl+Shift+L applies Auto Levels at once, with no dialog in between.
    Press(doc, 'L', wxMOD_CONTROL | wxMOD_SHIFT);
    // Waits up to two seconds for the single command to land.
    EXPECT_TRUE(WaitUntil([&] { return doc->m_CommandHandler.GetCount() == 1; }, 2000));
    EXPECT_EQ(LastChangeName(doc), "Auto Levels\tCtrl-Shift-L");
    tmAutoLevels levels;
    tmAddOnCommand record;
    tmImage expected(photo);
    // Runs Auto Levels directly on a copy of the photo, to get the picture the shortcut should
    // produce.
    levels.Apply(&expected, &record);
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, expected));
    // Makes sure Auto Levels really changes this picture, so the comparison above means something.
    EXPECT_FALSE(SameColours(expected, photo)); // the dull picture really is stretched
}
