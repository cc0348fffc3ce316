// The main window as the add-ons' host and as the main window of the document windows; and the
// add-ons that need a host, in a program that has none.
#include "EditTestSupport.h"

#include "addons/edit/PasteAsNew.h"
#include "addons/zoom/FullScreen.h"
#include "model/addon/tmAddOnHost.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmMainWindow.h"

#include <wx/intl.h>

namespace {

class AddOnHostTest : public GuiTest {
protected:
    void TearDown() override {
        SetAddOnHost(MainFrame());
        GuiTest::TearDown();
    }
};

} // namespace

TEST_F(AddOnHostTest, TheMainWindowIsTheHostAndHoldsEveryDocumentWindow) {
    EXPECT_EQ(GetAddOnHost(), static_cast<tmAddOnHost*>(MainFrame()));
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    tmMainWindow* main = MainFrame();
    EXPECT_EQ(MainWindowOf(ViewOf(doc)->m_Canvas), main);
    EXPECT_EQ(MainWindowOf(ViewOf(doc)->m_Frame), main);
    EXPECT_EQ(MainWindowOf(MainFrame()), main);
    EXPECT_EQ(MainWindowOf(nullptr), nullptr);
    // The document shows in its view's canvas, and only while the view lasts.
    EXPECT_EQ(doc->m_ImageViewer.ScrollArea(), static_cast<tmScrollArea*>(ViewOf(doc)->m_Canvas));
}

TEST_F(AddOnHostTest, WithoutAHostPasteAsNewOpensNothingAndFullScreenDoesNothing) {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    SetAddOnHost(nullptr);
    PutImageOnClipboard(NumberedImage(30, 20));
    const size_t before = DocManager()->GetDocuments().GetCount();
    ChooseMenu(MenuIdOf<tmPasteAsNew>());
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), before);

    // No box either (the harness fails any): without a main window there is nothing to show,
    // and a full-screen flag alone would keep Escape from clearing the selection.
    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    EXPECT_FALSE(tmViewFullScreen::s_FullScreen);
    EXPECT_FALSE(MainFrame()->IsFullScreen());
}
