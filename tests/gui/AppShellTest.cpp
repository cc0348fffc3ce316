/*
 * Checks the main window as it starts: its size and centring on the work area, its title, the
 * menus, the docked tool bar's pane settings and tools, and the About box reached both from the
 * menu and by a real mouse click on the tool bar. The tool bar is examined as a mouse meets it:
 * simulated clicks sweep across the bar while a handler bound on the bar catches each tool event.
 * The same About expectation serves both routes, and the second sweep comes only after a document
 * exists, since Save and Print answer clicks only then.
 */
#include "EditTestSupport.h"
#include "GuiTestSupport.h"

#include "app/tmApp.h"
#include "base/Settings.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <wx/aui/aui.h>
#include <wx/docview.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <utility>
#include <vector>

namespace {

// Labels in bar order, so the comparison checks the menus' order as well as their names.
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
    // The client area of the display the frame lies on leaves out task bars; with a work area of
    // 1920 x 1040 the expected size is 1536 x 832.
    const wxRect screen = wxDisplay(frame).GetClientArea();
    // Four fifths of the work area, room for a photo.
    EXPECT_EQ(frame->GetSize(), wxSize(screen.width * 4 / 5, screen.height * 4 / 5));
    const wxRect r = frame->GetRect();
    // Centres are compared within 2 pixels, which absorbs integer halving of odd widths and
    // heights on both sides.
    EXPECT_NEAR(r.x + r.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(r.y + r.height / 2, screen.y + screen.height / 2, 2);

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuTitles(bar), (std::vector<wxString>{"&File", "&Help"}));
    // Each label carries its accelerator after a tab, and separators are expected as "-".
    EXPECT_EQ(MenuLabels(bar->GetMenu(0)),
              (std::vector<wxString>{"&New...\tCtrl-N", "&Open...\tCtrl-O", "-", "E&xit\tAlt-X"}));
    EXPECT_EQ(MenuLabels(bar->GetMenu(1)),
              (std::vector<wxString>{"&Tavrin Mirova Website\tCtrl-U", "-", "&About\tF1"}));
}

TEST_F(AppShellTest, ToolBarIsDockedTopPaneWithFourTools) {
    // Pane looked up by its name; an unknown name yields a pane info that is not Ok, hence the
    // assertion before any field is read.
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
    // Null when the pane's window is not a tool bar, which the next assertion catches before any
    // tool is read.
    auto* toolBar = dynamic_cast<wxToolBar*>(pane.window);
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

namespace {

// The tool bar as a mouse uses it: the tool under each point across the bar, found by real clicks
// while a handler on the bar keeps the commands from running.
std::vector<std::pair<int, int>> ToolsAlongTheBar(wxToolBar* toolBar) {
    std::vector<std::pair<int, int>> hits; // (x, tool id)
    int clicked = wxID_NONE;
    // The handler never calls Skip, so each tool event stops at the bar and only records which
    // tool was hit.
    auto catcher = [&](wxCommandEvent& event) { clicked = event.GetId(); };
    toolBar->Bind(wxEVT_TOOL, catcher);
    wxUIActionSimulator mouse;
    const wxSize size = toolBar->GetClientSize();
    // Probes every 8 pixels from x = 2; on a bar 100 pixels wide that is 12 clicks, at 2, 10, ...,
    // 98.
    for (int x = 2; x < size.x; x += 8) {
        clicked = wxID_NONE;
        mouse.MouseMove(toolBar->ClientToScreen(wxPoint(x, size.y / 2)));
        mouse.MouseClick();
        // Clicks between tools or on disabled tools send no event; after the wait they are simply
        // dropped.
        WaitUntil([&] { return clicked != wxID_NONE; }, 40);
        if (clicked != wxID_NONE)
            hits.push_back({x, clicked});
    }
    // Unbind matches on the same functor object, so the lambda kept in catcher is what removes the
    // handler.
    toolBar->Unbind(wxEVT_TOOL, catcher);
    return hits;
}

} // namespace

TEST_F(AppShellTest, AboutShowsTheBoxFromMenuAndToolBar) {
    const ExpectMessageBox about(AboutText(), "About Tavrin Mirova 0.4.0", wxOK | wxCENTRE);
    wxTEST_DIALOG(ChooseMenu(wxID_ABOUT), about);

    auto* toolBar = dynamic_cast<wxToolBar*>(MainFrame()->GetAuiManager().GetPane("tb2").window);
    ASSERT_NE(toolBar, nullptr);
    // The simulated mouse clicks whatever window lies under the screen point, so the frame is
    // raised and events are pumped first.
    MainFrame()->Raise();
    PumpEvents(100);
    // Left to right, each tool answers clicks over a stretch of its own; Save and Print only
    // once there is a document to save or print.
    auto order = [](const std::vector<std::pair<int, int>>& hits) {
        // Collapses runs of the same tool: hits (2, Open), (10, Open), (26, About) give {Open,
        // About}, so a tool answering in two separate stretches would show up twice.
        std::vector<int> ids;
        for (const auto& hit : hits)
            if (ids.empty() || ids.back() != hit.second)
                ids.push_back(hit.second);
        return ids;
    };
    // With no document, Save and Print are disabled and their stretches yield no hits.
    EXPECT_EQ(order(ToolsAlongTheBar(toolBar)), (std::vector<int>{wxID_OPEN, wxID_ABOUT}));
    ASSERT_NE(NewDocument(), nullptr);
    PumpEvents(200); // the tools' enabled state follows on idle
    const auto hits = ToolsAlongTheBar(toolBar);
    EXPECT_EQ(order(hits), (std::vector<int>{wxID_OPEN, wxID_SAVE, wxID_PRINT, wxID_ABOUT}));
    std::vector<int> aboutXs;
    for (const auto& hit : hits)
        if (hit.second == wxID_ABOUT)
            aboutXs.push_back(hit.first);
    ASSERT_FALSE(aboutXs.empty());

    // A real click on the About tool: the same box.
    const int middle = aboutXs[aboutXs.size() / 2];
    // The click lands on the middle probe that hit About, well inside the tool rather than at its
    // edge.
    wxUIActionSimulator mouse;
    mouse.MouseMove(toolBar->ClientToScreen(wxPoint(middle, toolBar->GetClientSize().y / 2)));
    wxTEST_DIALOG(
        {
            mouse.MouseClick();
            PumpEvents(500);
        },
        about);
    EXPECT_TRUE(AboutText().StartsWith("Tavrin Mirova version 0.4.0\n"));
    // The About text has exactly five line breaks.
    EXPECT_EQ(AboutText().Freq('\n'), 5);
}
