// File > Revert: the image read again from its file, the changes and their history gone, after
// a question only when there are changes to lose.
#include "EditTestSupport.h"

#include "addons/adjust/Mirror.h"
#include "addons/zoom/Zoom.h"
#include "model/display/ZoomSteps.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/NotebookTabs.h"
#include "ui/tmCanvas.h"

#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/filename.h>

namespace {

// Fixture for the Revert tests, keeping the document under test and the path of the file it was
// read from; Question and ExpectAsLoaded dereference doc, so a test opens a document before
// calling them.
class RevertTest : public GuiTest {
protected:
    tmDocument* doc = nullptr;
    wxString file;

    // A picture larger than its window, so that opening and reverting fit it.
    void OpenChanged() {
        file = WriteTempImage(NumberedImage(1600, 1200), "revert.png");
        doc = OpenDocument(file);
        ASSERT_NE(doc, nullptr);
        ChooseMenu(MenuIdOf<tmMirrorHorizontal>());
        // Zooming to 200 % changes the view as well, so a revert must also bring back the fit and
        // zoom of a fresh opening, while a refused revert keeps 2.0.
        ChooseMenu(MenuIdOf<tmView200Procent>());
        ASSERT_TRUE(doc->IsModified());
        ASSERT_TRUE(doc->GetCommandProcessor()->CanUndo());
    }
    wxString Question() const {
        return "Discard the changes to " + doc->GetUserReadableName() +
               " and reload it from its file?";
    }
    // Sends an update-UI event for wxID_REVERT through the view's frame. When no handler called
    // Enable, GetSetEnabled is false and the command counts as enabled, so only an explicit
    // disable returns false.
    static bool RevertEnabled(tmDocument* d) {
        wxUpdateUIEvent event(wxID_REVERT);
        ViewOf(d)->m_Frame->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    // Checks everything a fresh opening gives: the file's pixels, no modified mark, an empty
    // history, no "*" in the title or tab, the opening fit, zoom and scroll. It then checks that
    // new edits undo back to the reloaded picture.
    void ExpectAsLoaded(const wxImage& picture) {
        EXPECT_TRUE(ShowsNumberedArea(doc->m_ImageHandler.m_Current, wxRect(picture.GetSize())));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
        EXPECT_FALSE(doc->GetCommandProcessor()->CanRedo());
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
        wxMDIChildFrame* frame = ViewOf(doc)->m_Frame;
        EXPECT_FALSE(frame->GetTitle().Contains("*")) << frame->GetTitle();
        EXPECT_FALSE(notebooktabs::TabText(*frame).Contains("*"));
        // Fitted again as when opened.
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        EXPECT_EQ(doc->m_ImageViewer.GetFit(), tmImageViewer::Fit::kShrink);
        // OpeningZoom is worked out from the picture and the current client size, so the check
        // holds whatever the window's size.
        EXPECT_EQ(doc->m_ImageViewer.GetZoom(),
                  OpeningZoom(picture.GetSize(), canvas->GetClientSize()));
        EXPECT_EQ(canvas->GetViewStart(), wxPoint(0, 0));
        // A change after the revert is undone back to the file's picture.
        ChooseMenu(MenuIdOf<tmMirrorVertical>());
        EXPECT_TRUE(doc->IsModified());
        ChooseMenu(wxID_UNDO);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(ShowsNumberedArea(doc->m_ImageHandler.m_Current, wxRect(picture.GetSize())));
    }
};

// Chooses Revert and expects one message box, which answers with `answer` after noting its message
// and, when `caption` is not null, its caption.
int AnswerRevert(int answer, wxString* asked, wxString* caption = nullptr) {
    wxTEST_DIALOG(ChooseMenu(wxID_REVERT), Drive<wxMessageDialog>([&](wxMessageDialog& box) {
                      *asked = box.GetMessage();
                      if (caption)
                          *caption = box.GetCaption();
                      return answer;
                  }));
    return answer;
}

} // namespace

TEST_F(RevertTest, WithChangesAsksAndYesReadsTheFileAgain) {
    OpenChanged();
    wxString asked, caption;
    AnswerRevert(wxID_YES, &asked, &caption);
    EXPECT_EQ(asked, Question());
    EXPECT_EQ(caption, "Revert");
    ExpectAsLoaded(NumberedImage(1600, 1200));
}

TEST_F(RevertTest, WithChangesNoKeepsEverything) {
    OpenChanged();
    const wxImage changed = doc->m_ImageHandler.m_Current.Copy();
    wxString asked;
    AnswerRevert(wxID_NO, &asked);
    EXPECT_EQ(asked, Question());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetCommandProcessor()->CanUndo());
    EXPECT_EQ(doc->m_ImageViewer.GetZoom(), 2.0f);
    // Compares every RGB byte, 1600 × 1200 × 3 = 5,760,000, so any pixel left changed or reverted
    // fails.
    EXPECT_EQ(
        memcmp(doc->m_ImageHandler.m_Current.GetData(), changed.GetData(), size_t(1600) * 1200 * 3),
        0);
}

TEST_F(RevertTest, TheRealQuestionDefaultsToNoAndReturnKeepsTheChanges) {
    OpenChanged();
    // With the real box shown, the document afterwards still has its changes and history, so
    // dismissing it reverted nothing.
    EXPECT_EQ(RunWithRealMessageBox([] { ChooseMenu(wxID_REVERT); }), Question());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetCommandProcessor()->CanUndo());
}

TEST_F(RevertTest, WithoutChangesReadsTheFileAgainWithoutAsking) {
    file = WriteTempImage(NumberedImage(300, 200), "unchanged.png");
    doc = OpenDocument(file);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->IsModified());
    EXPECT_TRUE(RevertEnabled(doc));
    // Another program changed the file meanwhile.
    ASSERT_TRUE(NumberedImage(120, 90).SaveFile(file, wxBITMAP_TYPE_PNG));
    ChooseMenu(wxID_REVERT); // the harness fails the test on any box
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(120, 90));
    ExpectAsLoaded(NumberedImage(120, 90));
}

TEST_F(RevertTest, AFileThatCannotBeReadAnyMoreKeepsTheChanges) {
    OpenChanged();
    const wxImage changed = doc->m_ImageHandler.m_Current.Copy();
    // With the file gone the reload fails; the error box is answered and its text kept, and the
    // document must stay exactly as it was.
    ASSERT_TRUE(wxRemoveFile(file));
    wxString asked, error;
    wxTEST_DIALOG(ChooseMenu(wxID_REVERT), wxExpectModal<wxMessageDialog>(wxID_YES),
                  KeepMessage(&error));
    EXPECT_TRUE(error.StartsWith("The image \"revert.png\" cannot be reverted: ")) << error;
    EXPECT_TRUE(error.EndsWith("Its changes are kept.")) << error;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetCommandProcessor()->CanUndo());
    // One command: the mirror. The 200 % zoom in OpenChanged adds none to the count.
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
    EXPECT_EQ(
        memcmp(doc->m_ImageHandler.m_Current.GetData(), changed.GetData(), size_t(1600) * 1200 * 3),
        0);
}

TEST_F(RevertTest, AnImageWithoutAFileHasNothingToRevertTo) {
    // A new image has no file, so Revert stays disabled both clean and changed, and calling Revert
    // directly returns false without touching the change.
    doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(RevertEnabled(doc));
    ChooseMenu(MenuIdOf<tmMirrorHorizontal>());
    EXPECT_FALSE(RevertEnabled(doc));
    EXPECT_FALSE(doc->Revert());
    EXPECT_TRUE(doc->IsModified());
}
