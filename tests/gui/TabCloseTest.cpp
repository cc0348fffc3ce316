// Closing a document window from its tab: a middle click anywhere on it, or its close button;
// either closes as File > Close does, asking about unsaved changes.
#include "EditTestSupport.h"

#include "addons/adjust/Mirror.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/NotebookTabs.h"

#include <wx/cmdproc.h>
#include <wx/docmdi.h>

namespace {

// Each test opens its own documents; the helpers are static so that the loops and lambdas below
// can call them without a fixture pointer.
class TabCloseTest : public GuiTest {
protected:
    // EXPECT_NE rather than ASSERT_NE, because a gtest fatal assertion cannot be used in a
    // function that returns a pointer; callers check the result with ASSERT_TRUE or ASSERT_NE.
    static tmDocument* Open(const char* name) {
        tmDocument* doc = OpenDocument(WriteTempImage(NumberedImage(120, 80), name));
        EXPECT_NE(doc, nullptr);
        PumpEvents(100);
        return doc;
    }
    // Compares the pointer only and never dereferences it, so it still answers correctly once the
    // document has been deleted.
    static bool IsOpen(tmDocument* doc) { return DocManager()->GetDocuments().Member(doc); }
    static wxMDIChildFrame& FrameOf(tmDocument* doc) { return *ViewOf(doc)->m_Frame; }
    // The pointer goes to the centre of the rectangle first, and events are pumped, so the tab
    // sees the hover before the press. For example, (100, 10, 40×20) is clicked at (120, 20). A
    // failed ASSERT here leaves only this helper.
    static void Click(const wxRect& onScreen, wxMouseButton button) {
        ASSERT_FALSE(onScreen.IsEmpty());
        wxUIActionSimulator sim;
        sim.MouseMove(onScreen.GetPosition() + onScreen.GetSize() / 2);
        PumpEvents(50);
        sim.MouseClick(button);
    }
};

// Answers the question about unsaved changes, keeping its text.
wxString AnswerSaveQuestion(int answer, const std::function<void()>& action) {
    wxString asked;
    // The dialog is driven while action() runs: its message is kept and `answer` is returned as
    // the dialog's result.
    wxTEST_DIALOG(action(), Drive<wxMessageDialog>([&](wxMessageDialog& box) {
                      asked = box.GetMessage();
                      return answer;
                  }));
    return asked;
}

} // namespace

TEST_F(TabCloseTest, MiddleClickOnATabClosesThatDocumentOnly) {
    tmDocument* first = Open("first.png");
    tmDocument* second = Open("second.png");
    tmDocument* third = Open("third.png");
    ASSERT_TRUE(first && second && third);
    // The tab of a window in the background, then the one in front.
    for (tmDocument* doc : {first, third}) {
        // The close is checked with WaitUntil because it can take effect after the click's own
        // events have been handled.
        Click(notebooktabs::TabLabelOnScreen(FrameOf(doc)), wxMOUSE_BTN_MIDDLE);
        EXPECT_TRUE(WaitUntil([&] { return !IsOpen(doc); }, 3000));
    }
    EXPECT_TRUE(IsOpen(second));
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
}

TEST_F(TabCloseTest, MiddleClickOnAChangedImageAsksAndCancelKeepsIt) {
    tmDocument* doc = Open("changed.png");
    ASSERT_NE(doc, nullptr);
    ChooseMenu(MenuIdOf<tmMirrorHorizontal>());
    ASSERT_TRUE(doc->IsModified());
    // Must match the dialog's text exactly, including the document's readable name.
    const wxString question = "Do you want to save changes to " + doc->GetUserReadableName() + "?";
    const auto click = [&] {
        Click(notebooktabs::TabLabelOnScreen(FrameOf(doc)), wxMOUSE_BTN_MIDDLE);
        PumpEvents(300);
    };
    // Cancel leaves the document open with its undo history; No then closes it without saving.
    EXPECT_EQ(AnswerSaveQuestion(wxID_CANCEL, click), question);
    EXPECT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->GetCommandProcessor()->CanUndo());
    EXPECT_EQ(AnswerSaveQuestion(wxID_NO, click), question);
    EXPECT_TRUE(WaitUntil([&] { return !IsOpen(doc); }, 3000));
}

TEST_F(TabCloseTest, EachTabHasACloseButtonThatFollowsTheTitleAndCloses) {
    tmDocument* first = Open("button1.png");
    tmDocument* second = Open("button2.png");
    ASSERT_TRUE(first && second);
    for (tmDocument* doc : {first, second}) {
        EXPECT_FALSE(notebooktabs::CloseButtonOnScreen(FrameOf(doc)).IsEmpty());
        EXPECT_EQ(notebooktabs::TabText(FrameOf(doc)),
                  "button" + wxString(doc == first ? "1" : "2") + ".png");
    }
    // A change puts '*' in the tab's title; the tab keeps its button.
    ChooseMenu(MenuIdOf<tmMirrorHorizontal>());
    PumpEvents(100);
    ASSERT_TRUE(second->IsModified());
    EXPECT_EQ(notebooktabs::TabText(FrameOf(second)), FrameOf(second).GetTitle());
    EXPECT_TRUE(notebooktabs::TabText(FrameOf(second)).EndsWith("*"));
    EXPECT_FALSE(notebooktabs::CloseButtonOnScreen(FrameOf(second)).IsEmpty());
    ChooseMenu(wxID_UNDO);
    PumpEvents(100);
    EXPECT_EQ(notebooktabs::TabText(FrameOf(second)), "button2.png");

    // `first` is in the background, so this also shows that the button works on a tab that is not
    // selected.
    Click(notebooktabs::CloseButtonOnScreen(FrameOf(first)), wxMOUSE_BTN_LEFT);
    EXPECT_TRUE(WaitUntil([&] { return !IsOpen(first); }, 3000));
    EXPECT_TRUE(IsOpen(second));
}
