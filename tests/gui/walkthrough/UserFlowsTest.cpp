// What users do from start to finish, each flow in one go through menus, dialogs, the mouse and
// the file dialogs: adjust and save a photo, copy part of it into a new picture, crop with undo
// and redo, and rename a folder of photos before opening one of them.
#include "../EditTestSupport.h"

#include "addons/adjust/AutoLevels.h"
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/StraightenDialog.h"
#include "addons/edit/Copy.h"
#include "addons/edit/Crop.h"
#include "addons/edit/PasteAsNew.h"
#include "addons/effects/Blur.h"
#include "addons/tools/Rename.h"
#include "model/tmDocument.h"
#include "SamePicture.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// Picks `path` in the file dialog. The dialog is shown so that GTK takes the name, as a user's
// typing would; setting the path on a hidden chooser leaves GetPath empty on this toolkit.
class ChooseFile : public wxExpectModalBase<wxFileDialog, ChooseFile> {
public:
    // Keeps the path that OnInvoked writes into the file dialog it answers.
    explicit ChooseFile(const wxString& path) : m_Path(path) {}

protected:
    // Answers the dialog with wxID_OK only after the chooser itself reports the path, so the code
    // that opened it reads back the same name it would get from a user.
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(m_Path);
        dialog->Show();
        // Polls for up to 5000 ms. On timeout the failure shows the path the chooser holds
        // instead, and OK is still returned, so the flow runs on and its later checks show what
        // was saved.
        EXPECT_TRUE(WaitUntil([&] { return dialog->GetPath() == m_Path; }, 5000))
            << dialog->GetPath();
        // Hidden again before answering, so the chooser does not stay on screen once the save goes
        // ahead.
        dialog->Hide();
        return wxID_OK;
    }

private:
    wxString m_Path;
};

// What a drag of the slider sends: the slider moves, then its scroll event reaches the dialog.
void MoveSlider(wxSlider* slider, int value) {
    // Set first, so a handler that reads the slider rather than the event still sees the new
    // position.
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Sends the button's own handler the event a click would send, so the dialog reacts as if the
// button were pressed.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    // ASSERT in a void helper only leaves Click; the failure is recorded and the test body goes
    // on.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Each channel is a ramp below 200 plus noise 0..40, so it is at most 239 and never wraps in
// uint8_t. The fixed seed gives equal pixels for equal sizes on every call.
wxImage Photo(int w, int h) {
    wxImage image(w, h, false);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> noise(0, 40);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, uint8_t(x * 200 / w + noise(rng)), uint8_t(y * 200 / h + noise(rng)),
                         uint8_t((x * y) % 200 + noise(rng)));
    return image;
}
using testpictures::SameColours;

// A file that fails to load records a failure and yields an empty image, so any comparison with it
// fails as well.
wxImage Load(const wxString& path) {
    wxImage image;
    EXPECT_TRUE(image.LoadFile(path)) << path;
    return image;
}

// Returns the document's live image by reference. Callers take Copy() where they need the picture
// as it stood before later commands.
const wxImage& Current(tmDocument* doc) {
    return doc->m_ImageHandler.m_Current;
}

// Null when there is no current view, or when its document is not a tmDocument.
tmDocument* ActiveDocument() {
    wxView* view = DocManager()->GetCurrentView();
    return view ? dynamic_cast<tmDocument*>(view->GetDocument()) : nullptr;
}

class UserFlowsTest : public GuiTest {
protected:
    // Drags a selection with the real mouse from one image pixel to another (zoom 1, unscrolled).
    void DragSelection(tmDocument* doc, wxPoint from, wxPoint to) {
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        // Raised and given time so the canvas is on top where the real pointer will press.
        canvas->Raise();
        PumpEvents(60);
        // Counted from the picture's top-left corner: a small picture is centred.
        const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
        // Converts an image pixel to screen coordinates and waits, so each move is handled before
        // the next mouse step.
        auto moveTo = [&](wxPoint p) {
            m_Mouse.MouseMove(canvas->ClientToScreen(origin + p));
            PumpEvents(40);
        };
        moveTo(from);
        m_Mouse.MouseDown();
        PumpEvents(40);
        // Passing the midpoint gives the canvas a motion between press and release. For (60,50) to
        // (20,10) that midpoint is (40,30).
        moveTo((from + to) / 2);
        moveTo(to);
        m_Mouse.MouseUp();
        PumpEvents(40);
    }

    void SaveAs(const wxString& path) {
        // The Save As menu opens a file dialog that ChooseFile answers; the pump lets the save
        // finish before the caller checks the file.
        wxTEST_DIALOG(ChooseMenu(wxID_SAVEAS), ChooseFile(path));
        PumpEvents(30);
    }

    // Drives the real pointer, so the canvas gets its mouse events through the toolkit.
    wxUIActionSimulator m_Mouse;
};

} // namespace

TEST_F(UserFlowsTest, AdjustWithTwoEffectsUndoOneSaveAsPngAndReopen) {
    const wxString dir = MakeTempDir("flow-adjust");
    tmDocument* doc = OpenDocument(WriteTempImage(Photo(90, 60), "holiday.bmp"));
    ASSERT_NE(doc, nullptr);
    const wxImage original = Current(doc).Copy();

    // Both sliders move inside one dialog, and the count of 2 after the blur shows that this
    // dialog records one command.
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBrightnessContrast>()),
                  Drive<CBrightnessContrast>([](CBrightnessContrast& d) {
                      MoveSlider(d.m_Brightness, 30);
                      MoveSlider(d.m_Contrast, 20);
                      return wxID_OK;
                  }));
    const wxImage adjusted = Current(doc).Copy();
    EXPECT_FALSE(SameColours(adjusted, original));

    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([](tmBlurDialog& d) {
                      MoveSlider(d.m_Slider, 3);
                      return wxID_OK;
                  }));
    EXPECT_FALSE(SameColours(Current(doc), adjusted));
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 2);

    ChooseMenu(wxID_UNDO); // the blur goes, the adjustment stays
    EXPECT_TRUE(SameColours(Current(doc), adjusted));
    // Undoing only the blur leaves the adjustment, so the document is still modified.
    EXPECT_TRUE(doc->IsModified());

    const wxString saved = dir + "/holiday-adjusted.png";
    SaveAs(saved);
    // Saving under a new name clears the modified flag and makes that name the document's file.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFilename(), saved);
    // Closed first, so the reopened document reads the picture from disk.
    CloseAllDocuments();

    tmDocument* reopened = OpenDocument(saved);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(SameColours(Current(reopened), adjusted));
    // The saved file reads back as PNG although the document came from a .bmp file.
    EXPECT_EQ(Load(saved).GetType(), wxBITMAP_TYPE_PNG);
}

// A tilted, dull photo straightened, auto-levelled and given more colour, each from its menu
// item; the result is the three changes' records applied in turn (as the batch's
// "rotate=-3.5 auto-levels hue-saturation=0,40,0" applies them), and undo walks back.
TEST_F(UserFlowsTest, StraightenAutoLevelAndSaturateADullTiltedPhoto) {
    const wxImage photo = Photo(120, 80);
    wxImage dull = photo.Copy();
    // Squeezes every byte into a narrow band, for example 200 becomes 90 + 50 = 140.
    for (size_t i = 0; i < size_t(120 * 80 * 3); ++i)
        dull.GetData()[i] = uint8_t(90 + dull.GetData()[i] / 4); // levels 90..153 only
    tmDocument* doc = OpenDocument(WriteTempImage(dull, "horizon.png"));
    ASSERT_NE(doc, nullptr);

    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmStraighten>()),
                  Drive<tmStraightenDialog>([](tmStraightenDialog& d) {
                      // The angle is typed as text. The matching record below holds it in
                      // hundredths, so -3.5 becomes -350.
                      d.m_Value->SetValue("-3.5");
                      return wxID_OK;
                  }));
    const wxImage straight = Current(doc).Copy();
    ChooseMenu(MenuIdOf<tmAutoLevels>());
    const wxImage levelled = Current(doc).Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmHueSaturation>()),
                  Drive<tmHueSaturationDialog>([](tmHueSaturationDialog& d) {
                      MoveSlider(d.m_Saturation, 40);
                      return wxID_OK;
                  }));
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 3);

    // The expected picture is built from the dull one by applying each add-on with its record in
    // the same order. Each step is compared with the snapshot taken after its menu.
    tmImage expected(dull);
    tmStraighten straighten;
    tmStraightenCmd turn;
    turn.m_Hundredths = -350;
    straighten.Apply(&expected, &turn);
    EXPECT_TRUE(SameColours(straight, expected));
    tmAutoLevels levels;
    // Auto-levels is applied with a plain command that carries no settings.
    tmAddOnCommand plain;
    levels.Apply(&expected, &plain);
    EXPECT_TRUE(SameColours(levelled, expected));
    // Stretched from the dull levels to the full range.
    unsigned char lowest = 255, highest = 0;
    for (size_t i = 0; i < size_t(levelled.GetWidth()) * levelled.GetHeight() * 3; ++i) {
        lowest = std::min(lowest, levelled.GetData()[i]);
        highest = std::max(highest, levelled.GetData()[i]);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);
    tmHueSaturation saturate;
    tmHueSaturationCmd colour;
    colour.m_Saturation = 40;
    saturate.Apply(&expected, &colour);
    EXPECT_TRUE(SameColours(Current(doc), expected));

    // Each undo steps back one command, in reverse order, to the snapshot taken before it.
    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(SameColours(Current(doc), levelled));
    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(SameColours(Current(doc), straight));
    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(SameColours(Current(doc), dull));
}

TEST_F(UserFlowsTest, CopyASelectionPasteItAsANewImageAndSaveIt) {
    const wxString dir = MakeTempDir("flow-paste");
    tmDocument* doc = OpenDocument(WriteTempImage(Photo(120, 80), "source.png"));
    ASSERT_NE(doc, nullptr);
    // The end pixel is included, so (10,20) to (49,59) selects 49 − 10 + 1 = 40 by 59 − 20 + 1 =
    // 40 pixels.
    DragSelection(doc, wxPoint(10, 20), wxPoint(49, 59));
    ASSERT_TRUE(doc->m_Selection.m_Selected);

    ChooseMenu(MenuIdOf<tmCopy>()); // no notice: there is a selection
    const size_t before = DocManager()->GetDocuments().GetCount();
    ChooseMenu(MenuIdOf<tmPasteAsNew>());
    ASSERT_EQ(DocManager()->GetDocuments().GetCount(), before + 1);
    // The pasted picture opens as a new document that becomes the active one.
    tmDocument* pasted = ActiveDocument();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, doc);
    const wxRect area(doc->m_Selection.m_X1, doc->m_Selection.m_Y1,
                      doc->m_Selection.m_X2 - doc->m_Selection.m_X1 + 1,
                      doc->m_Selection.m_Y2 - doc->m_Selection.m_Y1 + 1);
    EXPECT_EQ(area, wxRect(10, 20, 40, 40));
    const wxImage part = Current(doc).GetSubImage(area);
    EXPECT_TRUE(SameColours(Current(pasted), part));

    const wxString saved = dir + "/part.png";
    // Save As acts on the active document, which is the pasted picture, not the source.
    SaveAs(saved);
    EXPECT_EQ(pasted->GetFilename(), saved);
    EXPECT_TRUE(SameColours(Load(saved), part));
    EXPECT_FALSE(doc->IsModified()); // the source is untouched
}

TEST_F(UserFlowsTest, CropUndoAndRedoAfterANewSelection) {
    tmDocument* doc = OpenDocument(WriteTempImage(Photo(100, 70), "crop.png"));
    ASSERT_NE(doc, nullptr);
    const wxImage original = Current(doc).Copy();

    // The selection is held with its corners in order, so dragging up and left still crops from
    // (20,10), 60 − 20 + 1 = 41 pixels each way.
    DragSelection(doc, wxPoint(60, 50), wxPoint(20, 10)); // dragged up and left
    ChooseMenu(MenuIdOf<tmCrop>());
    const wxImage cropped = Current(doc).Copy();
    EXPECT_TRUE(SameColours(cropped, original.GetSubImage(wxRect(20, 10, 41, 41))));
    // Cropping clears the selection.
    EXPECT_FALSE(doc->m_Selection.m_Selected);

    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(SameColours(Current(doc), original));

    // Redo cuts the area it recorded, not the one selected since.
    DragSelection(doc, wxPoint(5, 5), wxPoint(30, 25));
    ASSERT_TRUE(doc->m_Selection.m_Selected);
    ChooseMenu(wxID_REDO);
    EXPECT_TRUE(SameColours(Current(doc), cropped));
    EXPECT_FALSE(doc->m_Selection.m_Selected);
    EXPECT_EQ(ScrollArea(ViewOf(doc)->m_Canvas), wxSize(42, 42));
}

TEST_F(UserFlowsTest, RenameAFolderOfPhotosThenOpenARenamedOne) {
    const wxString dir = MakeTempDir("flow-rename");
    const wxImage first = Photo(30, 20), second = Photo(20, 30);
    ASSERT_TRUE(wxImage(first).SaveFile(dir + "/IMG_0001.png"));
    ASSERT_TRUE(wxImage(second).SaveFile(dir + "/IMG_0002.png"));
    // This name does not match "IMG", so the rename must leave it alone, as checked after the
    // dialog.
    ASSERT_TRUE(wxImage(first).SaveFile(dir + "/notes.bmp"));
    ASSERT_NE(NewDocument(), nullptr);

    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmRename>()), Drive<tmRenameDlg>([&](tmRenameDlg& d) {
                      d.Show();
                      PumpEvents(20);
                      d.m_SourceDirectory->SetValue(dir);
                      d.m_SourceName->SetValue("IMG");
                      d.m_RenameTo->SetValue("Trip");
                      // The preview lists only the two IMG files.
                      Click(&d, tmRenameDlg::ID_BTPREVIEW);
                      EXPECT_EQ(d.m_List->GetItemCount(), 2);
                      Click(&d, wxID_OK);
                      // A dialog still on screen after OK did not accept, so it counts as
                      // cancelled; otherwise its own return code is passed on.
                      const int result = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
                      d.Hide();
                      return result;
                  }),
                  ExpectMessageBox("2 files are renamed!", "Rename Done", wxOK | wxCENTRE));

    EXPECT_FALSE(wxFileExists(dir + "/IMG_0001.png"));
    EXPECT_TRUE(wxFileExists(dir + "/notes.bmp"));
    // The renamed file keeps its number, so IMG_0002 becomes Trip_0002 and holds the second
    // picture.
    tmDocument* doc = OpenDocument(dir + "/Trip_0002.png");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(SameColours(Current(doc), second));
    EXPECT_TRUE(SameColours(Load(dir + "/Trip_0001.png"), first));
}
