// Copy, crop, paste and paste as new on real document windows, with the real clipboard.
#include "AddOnCatalogue.h"
#include "EditTestSupport.h"

#include "addons/adjust/Negative.h"
#include "addons/edit/Copy.h"
#include "addons/edit/Crop.h"
#include "addons/edit/Paste.h"
#include "addons/edit/PasteAsNew.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <wx/cmdproc.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include <utility>

namespace {

// Both paste commands show this text with the title "Paste Error" when the clipboard holds no
// picture; the real-modal-loop test expects the same wording.
const char* const kNoBitmap = "Error: No bitmap data in the clipboard!";

// Each test opens a numbered picture through the real document manager and drives commands through
// the menus, so menu wiring, the command processor and the clipboard all take part.
class ClipboardEditTest : public GuiTest {
protected:
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; callers ASSERT on the result so a failed open stops the test there.
    tmDocument* Open(int w, int h) {
        tmDocument* doc = OpenDocument(WriteTempImage(NumberedImage(w, h), "numbered.png"));
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    // Writes the corners exactly as given, unsorted and unclipped, so tests can pass reversed
    // corners or corners outside the image; m_Selected is always set true here, and cases that
    // need no selection clear it afterwards.
    static void Select(tmDocument* doc, int x1, int y1, int x2, int y2) {
        tmSelectionHandler& s = doc->m_Selection;
        s.m_Selected = true;
        s.m_StartNew = true;
        s.m_X1 = x1, s.m_Y1 = y1, s.m_X2 = x2, s.m_Y2 = y2;
    }
    // A reference to the live image, which each edit replaces; take a Copy when the pixels must be
    // compared after a later command.
    static const wxImage& Current(tmDocument* doc) { return doc->m_ImageHandler.m_Current; }
    // Empty when the active menu bar has no Undo item; comparing it before and after an action
    // shows that no undoable step was added.
    static wxString UndoLabel() {
        wxMenuItem* undo = ActiveMenuBar()->FindItem(wxID_UNDO);
        return undo ? undo->GetItemLabel() : wxString();
    }
    // The notice is answered by the wxTEST_DIALOG expectation with OK, after which the copy goes
    // on with the whole image.
    static void ExpectWholeImageNotice(const std::function<void()>& action) {
        wxTEST_DIALOG(action(),
                      ExpectMessageBox(wxGetTranslation("The area has not been "
                                                        "selected!\nAutomatically copy "
                                                        "the whole image."),
                                       wxGetTranslation("Copy the whole image"), wxOK | wxCENTRE));
    }
};

} // namespace

TEST_F(ClipboardEditTest, MenusAndPopupHoldTheClipboardCommands) {
    ASSERT_NE(Open(64, 48), nullptr);
    wxMenuBar* bar = ActiveMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* popup = MainFrame()->CanvasPopupMenu();
    // Each menu id is paired with its catalogue row, whose label the menu bar must show and whose
    // popup flag decides whether the canvas popup must or must not hold the id.
    const std::pair<int, const addoncatalogue::AddOn&> commands[] = {
        {MenuIdOf<tmCopy>(), addoncatalogue::RowOf<tmCopy>()},
        {MenuIdOf<tmPaste>(), addoncatalogue::RowOf<tmPaste>()},
        {MenuIdOf<tmPasteAsNew>(), addoncatalogue::RowOf<tmPasteAsNew>()},
        {MenuIdOf<tmCrop>(), addoncatalogue::RowOf<tmCrop>()}};
    for (const auto& [id, row] : commands) {
        EXPECT_EQ(bar->GetLabel(id), row.label);
        EXPECT_EQ(popup->FindItem(id) != nullptr, row.popup) << row.label;
    }
}

TEST_F(ClipboardEditTest, CopyThenPasteBackThroughTheSystemClipboard) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    const wxString undoBefore = UndoLabel();
    // The corners as the user dragged them, in either order.
    const wxPoint corners[][2] = {{{10, 20}, {19, 29}}, {{19, 29}, {10, 20}}};
    for (const auto& c : corners) {
        Select(doc, c[0].x, c[0].y, c[1].x, c[1].y);
        ChooseMenu(MenuIdOf<tmCopy>());
        EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(10, 20, 10, 10)));
    }
    // A copy changes neither the document, the undo label nor the count of recorded commands.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(UndoLabel(), undoBefore);
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);

    // Paste the 10 x 10 copy back: it lands at (0, 0) whatever is selected.
    Select(doc, 300, 200, 400, 300);
    ChooseMenu(MenuIdOf<tmPaste>());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(
        ShowsNumberedArea(Current(doc).GetSubImage(wxRect(0, 0, 10, 10)), wxRect(10, 20, 10, 10)));
    // Everything outside the pasted 10 x 10 block is untouched: the strip right of column 10 at
    // full height, and the strip under row 10 to its left.
    EXPECT_TRUE(ShowsNumberedArea(Current(doc).GetSubImage(wxRect(10, 0, 630, 480)),
                                  wxRect(10, 0, 630, 480)));
    EXPECT_TRUE(ShowsNumberedArea(Current(doc).GetSubImage(wxRect(0, 10, 10, 470)),
                                  wxRect(0, 10, 10, 470)));
}

TEST_F(ClipboardEditTest, CopyWithoutAUsableSelectionCopiesTheWholeImageAfterItsNotice) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    const struct {
        bool selected;
        int x1, y1, x2, y2;
    } cases[] = {
        {false, 10, 10, 50, 50},    // nothing selected
        {true, 700, 500, 800, 600}, // wholly outside the image
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1);
        // Text is put on the clipboard first so that the picture found afterwards can only come
        // from this copy.
        PutTextOnClipboard("old");
        Select(doc, c.x1, c.y1, c.x2, c.y2);
        // Select always sets m_Selected, so this clears it again for the "nothing selected" case.
        doc->m_Selection.m_Selected = c.selected;
        ExpectWholeImageNotice([] { ChooseMenu(MenuIdOf<tmCopy>()); });
        EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(0, 0, 640, 480)));
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ClipboardEditTest, CopyOfASelectionPartlyOutsideTakesThePartInside) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    // A selection made before a quarter turn of a non-square image reaches past its edge.
    Select(doc, 400, 100, 599, 299);
    // Inclusive corners 400..599 by 100..299 give a 200 x 200 block inside the 640 x 480 picture.
    ChooseMenu(MenuIdOf<tmCopy>());
    EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(400, 100, 200, 200)));
    // Swapping the picture for a 480 x 640 one without a command leaves the selection reaching x =
    // 599 past the width, so the copy keeps x 400..479: 80 columns, while all 200 rows still fit
    // the height of 640.
    doc->m_ImageHandler.SetCurrent(tmImage(NumberedImage(480, 640)));
    ChooseMenu(MenuIdOf<tmCopy>());
    EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(400, 100, 80, 200)));
}

TEST_F(ClipboardEditTest, PasteOfAClipboardHoldingOnlyTextSaysSoAndChangesNothing) {
    tmDocument* doc = Open(64, 48);
    ASSERT_NE(doc, nullptr);
    PutTextOnClipboard("just text");
    const wxString undoBefore = UndoLabel();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmPaste>()),
                  ExpectMessageBox(kNoBitmap, "Paste Error", wxOK | wxCENTRE));
    // The refused paste leaves the undo label, the modified flag, the command count, the pixels
    // and the undo history as they were.
    EXPECT_EQ(UndoLabel(), undoBefore);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
    EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(0, 0, 64, 48)));
    EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
}

TEST_F(ClipboardEditTest, PasteOfBytesTheHeaderCheckRefusesSaysWhyAndChangesNothing) {
    tmDocument* doc = Open(64, 48);
    ASSERT_NE(doc, nullptr);
    // Another program's "PNG" that claims 10^10 pixels: read as carefully as a file would be.
    const std::string hostile = "P6\n100000 100000\n255\n";
    ASSERT_TRUE(wxTheClipboard->Open());
    // The bytes go under the image/png format, and wxTheClipboard takes ownership of the data
    // object passed to SetData.
    auto* data = new wxCustomDataObject(wxDataFormat("image/png"));
    data->SetData(hostile.size(), hostile.data());
    EXPECT_TRUE(wxTheClipboard->SetData(data));
    wxTheClipboard->Close();

    // The document count is taken before each command so that Paste As New is shown to open
    // nothing, and each message must name the declared size.
    for (const int id : {MenuIdOf<tmPaste>(), MenuIdOf<tmPasteAsNew>()}) {
        const size_t documents = DocManager()->GetDocuments().GetCount();
        wxString shown;
        wxTEST_DIALOG(ChooseMenu(id), KeepMessage(&shown));
        EXPECT_TRUE(shown.StartsWith("The picture on the clipboard cannot be pasted: ")) << shown;
        EXPECT_TRUE(shown.Contains("100000 x 100000")) << shown;
        EXPECT_EQ(DocManager()->GetDocuments().GetCount(), documents);
    }
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
    EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(0, 0, 64, 48)));
}

TEST_F(ClipboardEditTest, CopyPutsPngBytesThatAnyProgramReads) {
    tmDocument* doc = Open(40, 30);
    ASSERT_NE(doc, nullptr);
    // Inclusive corners (2, 3) to (21, 13) give a block of 20 x 11.
    Select(doc, 2, 3, 21, 13);
    ChooseMenu(MenuIdOf<tmCopy>());
    wxImage decoded;
    // The raw image/png bytes are fetched and decoded with the PNG handler, checking the format
    // other programs read rather than a toolkit bitmap.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxCustomDataObject data(wxDataFormat("image/png"));
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    wxMemoryInputStream stream(data.GetData(), data.GetSize());
    ASSERT_TRUE(decoded.LoadFile(stream, wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(ShowsNumberedArea(decoded, wxRect(2, 3, 20, 11)));
}

TEST_F(ClipboardEditTest, PasteKeepsItsOwnBitmapForRedoAfterTheClipboardChanged) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    // One picture smaller than the document and one larger; the document keeps 640 x 480 either
    // way, so the larger one is cut to fit.
    const struct { int w, h; } sizes[] = {{200, 100}, {1000, 1000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        wxImage grey(size.w, size.h, false);
        grey.SetRGB(wxRect(0, 0, size.w, size.h), 77, 88, 99);
        PutImageOnClipboard(grey);
        ChooseMenu(MenuIdOf<tmPaste>());
        ASSERT_EQ(Current(doc).GetSize(), wxSize(640, 480));
        // A copy, since Current is replaced by the undo and redo below.
        const wxImage pasted = Current(doc).Copy();
        // The pasted bottom-right pixel lies at (199, 99) for 200 x 100 and at (639, 479) for 1000
        // x 1000.
        EXPECT_EQ(pasted.GetRed(std::min(size.w, 640) - 1, std::min(size.h, 480) - 1), 77);
        if (size.w < 640) {
            EXPECT_TRUE(ShowsNumberedArea(pasted.GetSubImage(wxRect(200, 0, 440, 480)),
                                          wxRect(200, 0, 440, 480)));
        }

        ASSERT_TRUE(doc->GetCommandProcessor()->Undo());
        EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(0, 0, 640, 480)));
        // The clipboard no longer holds the picture, so the redo must reproduce the pasted 640 x
        // 480 RGB bytes without it.
        PutTextOnClipboard("something else now");
        ASSERT_TRUE(doc->GetCommandProcessor()->Redo());
        EXPECT_EQ(Current(doc).GetSize(), wxSize(640, 480));
        EXPECT_EQ(memcmp(Current(doc).GetData(), pasted.GetData(), 640 * 480 * 3), 0);
        // Returns to the numbered picture so that the next size's undo check at full size holds.
        ASSERT_TRUE(doc->GetCommandProcessor()->Undo());
    }
}

TEST_F(ClipboardEditTest, CropCutsTheSelectionAndUndoRedoKeepTheRecordedArea) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    // Reversed corners (199, 149) to (100, 50) must give the 100 x 100 block starting at (100,
    // 50).
    Select(doc, 199, 149, 100, 50);
    ChooseMenu(MenuIdOf<tmCrop>());
    EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(100, 50, 100, 100)));
    EXPECT_FALSE(doc->m_Selection.m_Selected);
    EXPECT_TRUE(doc->IsModified());
    // The scroll area is one more than the picture each way, as the 641 x 481 after the undo shows
    // too.
    EXPECT_EQ(ScrollAreaOf(ViewOf(doc)->m_Canvas), wxSize(101, 101));

    // An immediate second crop has nothing selected.
    wxTEST_DIALOG(
        ChooseMenu(MenuIdOf<tmCrop>()),
        ExpectMessageBox("Please select the area first!", "Area not selected", wxOK | wxCENTRE));
    // Still one: the refused second crop recorded no command.
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);

    ASSERT_TRUE(doc->GetCommandProcessor()->Undo());
    EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(0, 0, 640, 480)));
    EXPECT_EQ(ScrollAreaOf(ViewOf(doc)->m_Canvas), wxSize(641, 481));
    Select(doc, 0, 0, 9, 9); // a new selection does not change what redo cuts
    ASSERT_TRUE(doc->GetCommandProcessor()->Redo());
    EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(100, 50, 100, 100)));
    EXPECT_FALSE(doc->m_Selection.m_Selected);
}

// In the second case x 300..400 lies wholly right of the 200-pixel width; both cases are refused
// with the same message and leave no undo step.
TEST_F(ClipboardEditTest, CropRefusesNoSelectionAndSelectionsOutsideTheImage) {
    tmDocument* doc = Open(200, 100);
    ASSERT_NE(doc, nullptr);
    const struct {
        bool selected;
        int x1, y1, x2, y2;
    } cases[] = {{false, 0, 0, 50, 50}, {true, 300, 10, 400, 90}};
    for (const auto& c : cases) {
        Select(doc, c.x1, c.y1, c.x2, c.y2);
        doc->m_Selection.m_Selected = c.selected;
        wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmCrop>()),
                      ExpectMessageBox("Please select the area first!", "Area not selected",
                                       wxOK | wxCENTRE));
        EXPECT_TRUE(ShowsNumberedArea(Current(doc), wxRect(0, 0, 200, 100)));
        EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
    }
}

TEST_F(ClipboardEditTest, PasteAsNewOpensAWindowThatCountsAsModifiedUntilSaved) {
    tmDocument* first = Open(64, 48);
    ASSERT_NE(first, nullptr);
    PutImageOnClipboard(NumberedImage(1200, 900));
    const size_t before = DocManager()->GetDocuments().GetCount();
    ChooseMenu(MenuIdOf<tmPasteAsNew>());
    ASSERT_EQ(DocManager()->GetDocuments().GetCount(), before + 1);
    // The new document is the last in the manager's list, and must not be the one already open.
    auto* pasted = dynamic_cast<tmDocument*>(DocManager()->GetDocuments().GetLast()->GetData());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, first);
    EXPECT_TRUE(ShowsNumberedArea(pasted->m_ImageHandler.m_Current, wxRect(0, 0, 1200, 900)));
    EXPECT_TRUE(ShowsNumberedArea(pasted->m_ImageHandler.m_Base, wxRect(0, 0, 1200, 900)));
    // The picture is in no file: it counts as modified, and stays so after a change is undone.
    EXPECT_TRUE(pasted->IsModified());
    // Modified although nothing can be undone, because the picture has never been in a file.
    EXPECT_FALSE(pasted->GetCommandProcessor()->CanUndo());
    EXPECT_EQ(pasted->m_CommandHandler.GetCount(), 0);
    // Shown whole, as an opened picture larger than its window is.
    const float zoom = pasted->m_ImageViewer.GetZoom();
    EXPECT_LT(zoom, 1.0f);
    EXPECT_EQ(ScrollAreaOf(ViewOf(pasted)->m_Canvas),
              wxSize(int(1200 * double(zoom)) + 1, int(900 * double(zoom)) + 1));
    EXPECT_FALSE(first->IsModified());
    // The menu acts on the new document, the active one; undoing it must leave the document
    // modified.
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    ASSERT_TRUE(pasted->GetCommandProcessor()->Undo());
    EXPECT_TRUE(pasted->IsModified());

    // Closing asks first; Cancel keeps the window.
    wxTEST_DIALOG(EXPECT_FALSE(DocManager()->CloseDocument(pasted, false)),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    ASSERT_EQ(DocManager()->GetDocuments().GetCount(), before + 1);

    // Saved once, it is an ordinary document: unmodified, undoing back to the file included.
    ASSERT_TRUE(pasted->OnSaveDocument(WriteTempImage(wxImage(2, 2), "pasted.png")));
    EXPECT_FALSE(pasted->IsModified());
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    EXPECT_TRUE(pasted->IsModified());
    ASSERT_TRUE(pasted->GetCommandProcessor()->Undo());
    EXPECT_FALSE(pasted->IsModified());
    // Closing it now asks nothing (the safety net fails the test on any dialog).
    EXPECT_TRUE(DocManager()->CloseDocument(pasted, false));
    PumpEvents(30);
}

TEST_F(ClipboardEditTest, PasteAsNewWithoutABitmapOpensNothing) {
    ASSERT_NE(Open(64, 48), nullptr);
    PutTextOnClipboard("no picture here");
    const size_t before = DocManager()->GetDocuments().GetCount();
    // The same message as for Paste, and no new document.
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmPasteAsNew>()),
                  ExpectMessageBox(kNoBitmap, "Paste Error", wxOK | wxCENTRE));
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), before);
}

TEST_F(ClipboardEditTest, CopyAndPasteAcceleratorsWorkFromTheKeyboard) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    wxUIActionSimulator sim;
    sim.MouseMove(canvas->ClientToScreen(wxPoint(300, 300)));
    PumpEvents(50);
    Select(doc, 5, 6, 24, 16);
    // Inclusive corners (5, 6) to (24, 16) give 20 x 11; the key events arrive asynchronously,
    // hence the polling with a 2000 limit.
    sim.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(WaitUntil([] { return ClipboardImage().IsOk(); }, 2000));
    EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(5, 6, 20, 11)));
    sim.Char('v', wxMOD_CONTROL);
    // The paste recorded one command and put the block at the origin.
    EXPECT_TRUE(WaitUntil([&] { return doc->m_CommandHandler.GetCount() == 1; }, 2000));
    EXPECT_TRUE(
        ShowsNumberedArea(Current(doc).GetSubImage(wxRect(0, 0, 20, 11)), wxRect(5, 6, 20, 11)));
}

TEST_F(ClipboardEditTest, MessageBoxesCloseThroughTheRealModalLoop) {
    tmDocument* doc = Open(64, 48);
    ASSERT_NE(doc, nullptr);
    PutTextOnClipboard("text only");
    // Each message comes from a real modal loop: Paste with only text, Crop in a fresh document
    // with nothing selected, and Copy's whole-image notice, after which the whole 64 x 48 picture
    // is on the clipboard.
    EXPECT_EQ(RunWithRealMessageBox([] { ChooseMenu(MenuIdOf<tmPaste>()); }), kNoBitmap);
    EXPECT_EQ(RunWithRealMessageBox([] { ChooseMenu(MenuIdOf<tmCrop>()); }),
              "Please select the area first!");
    EXPECT_EQ(
        RunWithRealMessageBox([] { ChooseMenu(MenuIdOf<tmCopy>()); }),
        wxGetTranslation("The area has not been selected!\nAutomatically copy the whole image."));
    EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(0, 0, 64, 48)));
    PumpEvents(100);
    EXPECT_FALSE(doc->IsModified());
}
