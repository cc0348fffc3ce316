// Full screen as the user sees it: nothing but the picture, fitted on black, a way back that is
// told once and goes by itself, and the window exactly as it was afterwards.
#include "CanvasTestSupport.h"

#include "addons/zoom/FullScreen.h"
#include "addons/zoom/Zoom.h"
#include "model/display/ZoomSteps.h"
#include "ui/FullScreenNotice.h"
#include "ui/NotebookTabs.h"
#include "ui/tmFrame.h"

#include <wx/aui/aui.h>
#include <wx/display.h>
#include <wx/docmdi.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

namespace {

class FullScreenTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Notice().Forget();
    }
    void TearDown() override {
        if (tmViewFullScreen::s_FullScreen)
            ChooseMenu(MenuIdOf<tmViewFullScreen>());
        Notice().Hide();
        GuiTest::TearDown();
    }
    static tmFullScreenNotice& Notice() { return MainFrame()->FullScreenNotice(); }
    static tmDocument* Open(int w, int h, const char* name = "full.png") {
        tmDocument* doc = OpenDocument(WriteTempImage(NumberedImage(w, h), name));
        EXPECT_NE(doc, nullptr);
        if (doc) {
            ViewOf(doc)->m_Canvas->SetFocus();
            PumpEvents(100);
        }
        return doc;
    }
    static wxAuiPaneInfo& ToolBarPane() { return MainFrame()->GetAuiManager().GetPane("tb2"); }
    static wxMenuBar* DocumentMenuBar() {
        wxMDIChildFrame* child = MainFrame()->GetActiveChild();
        return child ? child->GetMenuBar() : nullptr;
    }
    // Waits until the canvas has stopped changing size after the main window did.
    static void Settle(tmCanvas* canvas) {
        wxSize last = canvas->GetClientSize();
        for (int i = 0; i < 20; ++i) {
            PumpEvents(100);
            if (canvas->GetClientSize() == last)
                return;
            last = canvas->GetClientSize();
        }
    }
    static void Enter(tmCanvas* canvas) {
        ChooseMenu(MenuIdOf<tmViewFullScreen>());
        ASSERT_TRUE(tmViewFullScreen::s_FullScreen);
        Settle(canvas);
    }
    static void Leave(tmCanvas* canvas) {
        ChooseMenu(MenuIdOf<tmViewFullScreen>());
        ASSERT_FALSE(tmViewFullScreen::s_FullScreen);
        Settle(canvas);
    }
    static void PressKey(tmCanvas* canvas, int key, int modifiers = wxMOD_NONE) {
        canvas->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator().Char(key, modifiers);
    }
};

} // namespace

TEST_F(FullScreenTest, HidesTabsBarsAndShowsThePictureFittedOnBlackThenGivesAllBack) {
    // Without a window manager the toolkit's full screen moves the window by its own position
    // (off the screen's top-left corner); from the corner the whole canvas stays readable.
    const wxPoint position = MainFrame()->GetPosition();
    MainFrame()->Move(0, 0);
    PumpEvents(100);
    struct MoveBack {
        wxPoint to;
        ~MoveBack() { MainFrame()->Move(to); }
    } moveBack{position};
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    // A zoom and a scroll position of the user's own, to come back to.
    ChooseMenu(MenuIdOf<tmView200Procent>());
    canvas->Scroll(150, 90);
    Settle(canvas);
    const wxPoint start = canvas->GetViewStart();
    ASSERT_NE(start, wxPoint(0, 0));
    const wxSize windowSize = canvas->GetClientSize();
    const wxRect frameRect = MainFrame()->GetScreenRect();
    ASSERT_TRUE(notebooktabs::TabsShown(*MainFrame()));
    ASSERT_FALSE(notebooktabs::TabLabelOnScreen(*ViewOf(doc)->m_Frame).IsEmpty());

    Enter(canvas);
    Notice().Hide(); // it lies over the picture
    PumpEvents(100);
    EXPECT_FALSE(notebooktabs::TabsShown(*MainFrame()));
    EXPECT_TRUE(notebooktabs::TabLabelOnScreen(*ViewOf(doc)->m_Frame).IsEmpty());
    EXPECT_FALSE(ToolBarPane().IsShown());
    EXPECT_FALSE(MainFrame()->GetStatusBar()->IsShown());
    EXPECT_FALSE(DocumentMenuBar()->IsShown());
    // Fitted to the whole canvas, which now fills more of the screen, and centred on black.
    const wxSize full = canvas->GetClientSize();
    EXPECT_GT(full.x * full.y, windowSize.x * windowSize.y);
    EXPECT_EQ(doc->m_ImageViewer.GetZoom(), FitZoom(wxSize(640, 480), full));
    EXPECT_EQ(canvas->GetBackgroundColour(), *wxBLACK);
    const std::vector<wxPoint> stale = StalePixels(doc);
    EXPECT_TRUE(stale.empty()) << "wrong pixels at" << Describe(stale);
    // The band beside or below the fitted picture is black on the screen.
    const wxImage shown = ScreenPixelsOf(canvas);
    const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
    const wxPoint band =
        origin.x > 0 ? wxPoint(origin.x / 2, full.y / 2) : wxPoint(full.x / 2, origin.y / 2);
    ASSERT_TRUE(origin.x > 0 || origin.y > 0);
    EXPECT_EQ(wxColour(shown.GetRed(band.x, band.y), shown.GetGreen(band.x, band.y),
                       shown.GetBlue(band.x, band.y)),
              *wxBLACK);

    Leave(canvas);
    EXPECT_TRUE(notebooktabs::TabsShown(*MainFrame()));
    EXPECT_FALSE(notebooktabs::TabLabelOnScreen(*ViewOf(doc)->m_Frame).IsEmpty());
    EXPECT_TRUE(ToolBarPane().IsShown());
    EXPECT_TRUE(MainFrame()->GetStatusBar()->IsShown());
    EXPECT_TRUE(DocumentMenuBar()->IsShown());
    EXPECT_EQ(MainFrame()->GetScreenRect(), frameRect);
    EXPECT_EQ(doc->m_ImageViewer.GetZoom(), 2.0f);
    EXPECT_EQ(canvas->GetViewStart(), start);
    EXPECT_EQ(canvas->GetBackgroundColour(), tmCanvas::BackgroundColour());
    const std::vector<wxPoint> after = StalePixels(doc);
    EXPECT_TRUE(after.empty()) << "wrong pixels at" << Describe(after);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FullScreenTest, NoticeComesOnlyTheFirstTimeFullyReadableAndGoesByItself) {
    tmDocument* doc = Open(300, 200);
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    // No box ever: the harness fails the test on any modal dialog.
    Enter(canvas);
    ASSERT_TRUE(Notice().IsShown());
    const wxString text = Notice().Text()->GetLabel();
    EXPECT_TRUE(text.Contains("Escape")) << text;
    EXPECT_TRUE(text.Contains("F11")) << text;
    EXPECT_TRUE(text.Contains("Ctrl+F")) << text;
    // The whole text fits in its label, the label in the notice, the notice on the screen.
    const wxSize needed = Notice().Text()->GetBestSize();
    const wxRect label = Notice().Text()->GetRect();
    EXPECT_GE(label.width, needed.x);
    EXPECT_GE(label.height, needed.y);
    EXPECT_TRUE(wxRect(Notice().Window()->GetClientSize()).Contains(label));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(Notice().Window()->GetScreenRect()));

    // It goes by itself on its own timer, after staying for a while; each step driven here.
    EXPECT_TRUE(Notice().Timer().IsRunning());
    Notice().Hide();
    Notice().Forget();
    Notice().ShowOnce(MainFrame());
    Notice().Timer().Stop(); // no real step comes between the ones below
    for (int i = 1; i < tmFullScreenNotice::kWholeTicks + tmFullScreenNotice::kFadeTicks; ++i)
        Notice().Timer().Notify();
    EXPECT_TRUE(Notice().IsShown());
    Notice().Timer().Notify();
    EXPECT_FALSE(Notice().IsShown());
    EXPECT_TRUE(MainFrame()->IsFullScreen());

    // Not again in this run.
    Leave(canvas);
    Enter(canvas);
    EXPECT_FALSE(Notice().IsShown());
    Leave(canvas);
}

TEST_F(FullScreenTest, NoticeGoesWithFullScreenLeftEarly) {
    tmDocument* doc = Open(300, 200);
    ASSERT_NE(doc, nullptr);
    Enter(ViewOf(doc)->m_Canvas);
    ASSERT_TRUE(Notice().IsShown());
    Leave(ViewOf(doc)->m_Canvas);
    EXPECT_FALSE(Notice().IsShown());
    EXPECT_FALSE(Notice().Timer().IsRunning());
}

TEST_F(FullScreenTest, KeysEnterAndLeaveAsTheUserPressesThem) {
    tmDocument* doc = Open(300, 200);
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    const struct {
        int key;
        int modifiers;
        bool fullScreen;
    } presses[] = {{WXK_F11, wxMOD_NONE, true}, {WXK_F11, wxMOD_NONE, false},
                   {WXK_F11, wxMOD_NONE, true}, {WXK_ESCAPE, wxMOD_NONE, false},
                   {'f', wxMOD_CONTROL, true},  {WXK_F11, wxMOD_NONE, false},
                   {'f', wxMOD_CONTROL, true},  {'f', wxMOD_CONTROL, false}};
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << p.key << " to " << p.fullScreen);
        PressKey(canvas, p.key, p.modifiers);
        EXPECT_TRUE(
            WaitUntil([&] { return tmViewFullScreen::s_FullScreen == p.fullScreen; }, 3000));
        EXPECT_EQ(MainFrame()->IsFullScreen(), p.fullScreen);
        Settle(canvas);
        EXPECT_EQ(notebooktabs::TabsShown(*MainFrame()), !p.fullScreen);
    }
}

TEST_F(FullScreenTest, EscapeLeavesFullScreenFirstAndClearsTheSelectionOnlyAfter) {
    tmDocument* doc = Open(300, 200);
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    doc->m_Selection.m_Selected = true;
    doc->m_Selection.m_X1 = 10, doc->m_Selection.m_Y1 = 10;
    doc->m_Selection.m_X2 = 50, doc->m_Selection.m_Y2 = 40;
    Enter(canvas);
    PressKey(canvas, WXK_ESCAPE);
    EXPECT_TRUE(WaitUntil([] { return !tmViewFullScreen::s_FullScreen; }, 3000));
    Settle(canvas);
    EXPECT_TRUE(doc->m_Selection.m_Selected);
    // The next Escape is the canvas's own.
    PressKey(canvas, WXK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !doc->m_Selection.m_Selected; }, 3000));
    EXPECT_FALSE(MainFrame()->IsFullScreen());
}

TEST_F(FullScreenTest, APictureOpenedInFullScreenIsOnBlackAndGoesBackToGrey) {
    tmDocument* first = Open(300, 200, "first.png");
    ASSERT_NE(first, nullptr);
    Enter(ViewOf(first)->m_Canvas);
    tmDocument* second = Open(200, 100, "second.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ViewOf(second)->m_Canvas->GetBackgroundColour(), *wxBLACK);
    Leave(ViewOf(second)->m_Canvas);
    for (tmDocument* doc : {first, second})
        EXPECT_EQ(ViewOf(doc)->m_Canvas->GetBackgroundColour(), tmCanvas::BackgroundColour());
}
