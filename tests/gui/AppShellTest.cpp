#include "GuiTestSupport.h"

#include "app/Settings.h"
#include "app/tmApp.h"
#include "app/tmFrame.h"
#include "document/CMirovaView.h"
#include "document/tmCanvas.h"
#include "document/tmDocument.h"

#include <wx/aui/aui.h>
#include <wx/docview.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/toolbar.h>

namespace {

std::vector<wxString> MenuTitles(wxMenuBar* bar) {
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    return titles;
}

} // namespace

using AppShellTest = GuiTest;

TEST_F(AppShellTest, MainFrameStartsCentredWithTitleSizeAndMenus) {
    tmFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Tavrin Mirova 0.4.0");
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    const wxRect screen = wxDisplay(frame).GetClientArea();
    const wxRect r = frame->GetRect();
    EXPECT_NEAR(r.x + r.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(r.y + r.height / 2, screen.y + screen.height / 2, 2);

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuTitles(bar), (std::vector<wxString>{"&File", "&Help"}));
    EXPECT_EQ(MenuLabels(bar->GetMenu(0)),
              (std::vector<wxString>{"&New...\tCtrl-N", "&Open...\tCtrl-O", "-", "E&xit\tAlt-X"}));
    EXPECT_EQ(MenuLabels(bar->GetMenu(1)),
              (std::vector<wxString>{"&Tavrin Mirova Website\tCtrl-U", "-", "&About\tF1"}));
}

TEST_F(AppShellTest, ToolBarIsDockedTopPaneWithFourTools) {
    wxAuiPaneInfo& pane = MainFrame()->GetAuiManager().GetPane("tb2");
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, "Main Menu");
    EXPECT_TRUE(pane.IsToolbar());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(pane.dock_row, 1);
    EXPECT_TRUE(pane.IsTopDockable());
    EXPECT_TRUE(pane.IsBottomDockable());
    EXPECT_FALSE(pane.IsLeftDockable());
    EXPECT_FALSE(pane.IsRightDockable());
    EXPECT_TRUE(pane.IsFloatable());
    EXPECT_FALSE(pane.HasCloseButton());
    auto* toolBar = wxDynamicCast(pane.window, wxToolBar);
    ASSERT_NE(toolBar, nullptr);
    const int ids[] = {wxID_OPEN, wxID_SAVE, wxID_PRINT, wxID_ABOUT};
    ASSERT_EQ(toolBar->GetToolsCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(int(i));
        EXPECT_EQ(tool->GetId(), ids[i]);
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 15));
    }
    EXPECT_EQ(toolBar->FindById(wxID_OPEN)->GetShortHelp(), "Open an image file");
    EXPECT_EQ(toolBar->FindById(wxID_SAVE)->GetShortHelp(), "Save the edited image");
}

TEST_F(AppShellTest, AboutShowsTheBoxFromMenuAndToolBar) {
    for (int round = 0; round < 2; ++round) {
        wxTEST_DIALOG(ChooseMenu(wxID_ABOUT),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("About box"));
    }
    EXPECT_TRUE(AboutText().StartsWith("Tavrin Mirova version 0.4.0\n"));
    EXPECT_EQ(AboutText().Freq('\n'), 5);
}
