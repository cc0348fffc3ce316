// The zoom levels and full screen on real document windows.
#include "AddOnCatalogue.h"
#include "EditTestSupport.h"
#include "AddOnCatalogue.h"

#include "addons/adjust/Mirror.h"
#include "addons/edit/Copy.h"
#include "addons/zoom/FullScreen.h"
#include "addons/zoom/Zoom.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <cmath>
#include <wx/aui/aui.h>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/intl.h>
#include <wx/menu.h>

namespace {

class ViewModesTest : public GuiTest {
protected:
    void TearDown() override {
        // Never leave the main window in full screen for the next test.
        if (tmViewFullScreen::s_FullScreen)
            ChooseMenu(MenuIdOf<tmViewFullScreen>());
        GuiTest::TearDown();
    }
    tmDocument* Open(int w, int h, const char* name = "view.png") {
        tmDocument* doc = OpenDocument(WriteTempImage(NumberedImage(w, h), name));
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    static wxSize Area(tmDocument* doc) { return ScrollAreaOf(ViewOf(doc)->m_Canvas); }
    // The image point at the centre of the view (a picture smaller than the view is centred
    // in it).
    static wxPoint2DDouble CentrePoint(tmDocument* doc) {
        const wxRect visible = ViewOf(doc)->m_Canvas->VisibleArea();
        const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
        const double zoom = doc->m_ImageViewer.GetZoom();
        return {(visible.x + visible.width / 2 - origin.x) / zoom,
                (visible.y + visible.height / 2 - origin.y) / zoom};
    }
    // After a zoom, `before` is at the view's centre again (to a pixel at either zoom), unless
    // the view is held at an edge of the scroll area in that direction.
    static void ExpectCentreKept(tmDocument* doc, const wxPoint2DDouble& before, float oldZoom) {
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        const wxRect visible = canvas->VisibleArea();
        const wxSize area = canvas->ScrollArea();
        const wxPoint2DDouble after = CentrePoint(doc);
        const double tolerance = 1.0 / oldZoom + 1.0 / doc->m_ImageViewer.GetZoom();
        if (visible.x > 0 && visible.GetRight() + 1 < area.x)
            EXPECT_NEAR(after.m_x, before.m_x, tolerance);
        else
            EXPECT_TRUE(visible.x == 0 || visible.GetRight() + 1 >= area.x) << visible.x;
        if (visible.y > 0 && visible.GetBottom() + 1 < area.y)
            EXPECT_NEAR(after.m_y, before.m_y, tolerance);
        else
            EXPECT_TRUE(visible.y == 0 || visible.GetBottom() + 1 >= area.y) << visible.y;
    }
    static wxAuiPaneInfo& ToolBarPane() { return MainFrame()->GetAuiManager().GetPane("tb2"); }
    static wxMenuBar* DocumentMenuBar() {
        wxMDIChildFrame* child = MainFrame()->GetActiveChild();
        return child ? child->GetMenuBar() : nullptr;
    }
};

struct ZoomCase {
    int (*id)();
    float factor;
    const char* label;
    bool inPopup;
};

const ZoomCase kZooms[] = {
    {&MenuIdOf<tmView10Procent>, 0.1f, "Zoom 10%", false},
    {&MenuIdOf<tmView25Procent>, 0.25f, "Zoom 25%", false},
    {&MenuIdOf<tmView50Procent>, 0.5f, "Zoom 50%", true},
    {&MenuIdOf<tmView100Procent>, 1.0f, "Zoom 100%", true},
    {&MenuIdOf<tmView200Procent>, 2.0f, "Zoom 200%", true},
    {&MenuIdOf<tmView400Procent>, 4.0f, "Zoom 400%", false},
};

} // namespace

TEST_F(ViewModesTest, ViewMenuAndPopupHoldTheZoomsAndFullScreen) {
    ASSERT_NE(Open(64, 48), nullptr);
    wxMenuBar* bar = ActiveMenuBar();
    wxMenu* popup = MainFrame()->CanvasPopupMenu();
    for (const ZoomCase& z : kZooms) {
        EXPECT_EQ(bar->GetLabel(z.id()), z.label);
        EXPECT_EQ(popup->FindItem(z.id()) != nullptr, z.inPopup) << z.label;
    }
    EXPECT_EQ(bar->GetLabel(MenuIdOf<tmViewFullScreen>()), "Full Screen\tCtrl-F");
    EXPECT_NE(popup->FindItem(MenuIdOf<tmViewFullScreen>()), nullptr);
    // Fit to Window closes the zooms, before the folder steps and Image Information; it is the
    // view's own command, not in the popup.
    wxMenu* view = bar->GetMenu(size_t(bar->FindMenu("View")));
    ASSERT_NE(view, nullptr);
    size_t count = view->GetMenuItemCount();
    EXPECT_EQ(view->FindItemByPosition(count - 1)->GetId(), kImageInformationId);
    EXPECT_TRUE(view->FindItemByPosition(count - 2)->IsSeparator());
    count -= 2;
    EXPECT_EQ(view->FindItemByPosition(count - 1)->GetId(), kPreviousImageId);
    EXPECT_EQ(view->FindItemByPosition(count - 2)->GetId(), kNextImageId);
    EXPECT_TRUE(view->FindItemByPosition(count - 3)->IsSeparator());
    wxMenuItem* fit = view->FindItemByPosition(count - 4);
    EXPECT_EQ(fit->GetId(), kFitToWindowId);
    EXPECT_EQ(fit->GetItemLabel(), "Fit to &Window\tCtrl-0");
    EXPECT_EQ(view->FindItemByPosition(count - 5)->GetId(), kZoomOutId);
    EXPECT_EQ(view->FindItemByPosition(count - 6)->GetId(), kZoomInId);
    EXPECT_TRUE(view->FindItemByPosition(count - 7)->IsSeparator());
    EXPECT_EQ(view->FindItemByPosition(count - 8)->GetId(), MenuIdOf<tmViewFullScreen>());
    EXPECT_EQ(popup->FindItem(kFitToWindowId), nullptr);
    EXPECT_EQ(MainFrame()->GetAddOnHandler()->GetCount(), addoncatalogue::kCount);
}

TEST_F(ViewModesTest, ZoomSetsTheFactorAndTheScrollAreaOfItsDocumentOnly) {
    tmDocument* other = Open(300, 200, "other.png");
    tmDocument* doc = Open(640, 480);
    ASSERT_TRUE(doc && other);
    const wxSize otherArea = Area(other);
    const struct {
        int index;
        wxSize area;
    } expected[] = {{0, {65, 49}},   {1, {161, 121}},  {2, {321, 241}},
                    {3, {641, 481}}, {4, {1281, 961}}, {5, {2561, 1921}}};
    for (const auto& e : expected) {
        const ZoomCase& z = kZooms[e.index];
        SCOPED_TRACE(z.label);
        const wxPoint2DDouble centre = CentrePoint(doc);
        const float before = doc->m_ImageViewer.GetZoom();
        ChooseMenu(z.id());
        EXPECT_EQ(doc->m_ImageViewer.GetZoom(), z.factor);
        EXPECT_EQ(Area(doc), e.area);
        // A zoom keeps the view where it was rather than going back to the top-left corner.
        ExpectCentreKept(doc, centre, before);
        EXPECT_EQ(other->m_ImageViewer.GetZoom(), 1.0f);
        EXPECT_EQ(Area(other), otherArea);
    }
    EXPECT_NE(ViewOf(doc)->m_Canvas->GetViewStart(), wxPoint(0, 0));
    // A change of the image itself still starts from the top-left corner.
    ChooseMenu(MenuIdOf<tmMirrorVertical>());
    EXPECT_EQ(ViewOf(doc)->m_Canvas->GetViewStart(), wxPoint(0, 0));
    ChooseMenu(wxID_UNDO);
    // Back to 100% after 400%: image size plus one pixel; nothing to undo, nothing modified.
    ChooseMenu(MenuIdOf<tmView100Procent>());
    EXPECT_EQ(Area(doc), wxSize(641, 481));
    EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ViewModesTest, PopupCommandsActOnTheDocumentOfTheirCanvas) {
    tmDocument* first = Open(300, 200, "first.png");
    tmDocument* second = Open(640, 480);
    ASSERT_TRUE(first && second);
    // A command chosen in a canvas's popup menu starts at that canvas, whose window is the
    // active one (only the active window's canvas is shown), and travels up through it.
    auto popupCommand = [](tmDocument* doc, int id) {
        ViewOf(doc)->m_Frame->Activate();
        PumpEvents(50);
        wxCommandEvent event(wxEVT_MENU, id);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
        PumpEvents(20);
    };
    popupCommand(first, MenuIdOf<tmView50Procent>());
    EXPECT_EQ(first->m_ImageViewer.GetZoom(), 0.5f);
    EXPECT_EQ(second->m_ImageViewer.GetZoom(), 1.0f);
    EXPECT_EQ(Area(first), wxSize(151, 101));
    popupCommand(second, MenuIdOf<tmView200Procent>());
    EXPECT_EQ(first->m_ImageViewer.GetZoom(), 0.5f);
    EXPECT_EQ(second->m_ImageViewer.GetZoom(), 2.0f);

    // Copy from the first canvas's popup copies the first document's picture.
    first->m_Selection.m_Selected = true;
    first->m_Selection.m_X1 = 1, first->m_Selection.m_Y1 = 2;
    first->m_Selection.m_X2 = 30, first->m_Selection.m_Y2 = 40;
    popupCommand(first, MenuIdOf<tmCopy>());
    EXPECT_TRUE(ShowsNumberedArea(ClipboardImage(), wxRect(1, 2, 30, 39)));
}

TEST_F(ViewModesTest, PopupMenuChosenWithTheMouseZoomsItsOwnDocument) {
    tmDocument* first = Open(300, 200, "first.png");
    tmDocument* second = Open(640, 480);
    ASSERT_TRUE(first && second);
    // Right-click a canvas and pick the popup menu's n-th item (Copy, Paste, Zoom 50%,
    // Zoom 100%, Zoom 200%, Full Screen) from inside the menu's own loop.
    auto pick = [](tmDocument* doc, int item) {
        ViewOf(doc)->m_Frame->Activate();
        PumpEvents(50);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        wxUIActionSimulator sim;
        sim.MouseMove(canvas->ClientToScreen(wxPoint(150, 100)));
        PumpEvents(50);
        wxTheApp->CallAfter([item] {
            wxUIActionSimulator keys;
            for (int i = 0; i < item; ++i)
                keys.Char(WXK_DOWN);
            keys.Char(WXK_RETURN);
        });
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpEvents(100);
    };
    pick(second, 3);
    EXPECT_TRUE(WaitUntil([&] { return second->m_ImageViewer.GetZoom() == 0.5f; }, 3000));
    EXPECT_EQ(Area(second), wxSize(321, 241));
    EXPECT_EQ(first->m_ImageViewer.GetZoom(), 1.0f);

    pick(first, 5);
    EXPECT_TRUE(WaitUntil([&] { return first->m_ImageViewer.GetZoom() == 2.0f; }, 3000));
    EXPECT_EQ(Area(first), wxSize(601, 401));
    EXPECT_EQ(second->m_ImageViewer.GetZoom(), 0.5f);
}

TEST_F(ViewModesTest, FullScreenHidesMenuBarsAndToolBarUntilChosenAgain) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    PumpEvents(50);
    ASSERT_NE(DocumentMenuBar(), nullptr);
    ASSERT_TRUE(DocumentMenuBar()->IsShown());
    ASSERT_TRUE(ToolBarPane().IsShown());
    ASSERT_TRUE(MainFrame()->GetStatusBar()->IsShown());

    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    EXPECT_TRUE(tmViewFullScreen::s_FullScreen);
    EXPECT_TRUE(MainFrame()->IsFullScreen());
    PumpEvents(200); // the MDI parent re-shows menu bars at idle time: they must stay hidden
    EXPECT_FALSE(DocumentMenuBar()->IsShown());
    EXPECT_FALSE(MainFrame()->GetMenuBar()->IsShown());
    EXPECT_FALSE(ToolBarPane().IsShown());
    EXPECT_FALSE(ToolBarPane().window->IsShown());
    EXPECT_FALSE(MainFrame()->GetStatusBar()->IsShown());

    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    EXPECT_FALSE(tmViewFullScreen::s_FullScreen);
    EXPECT_FALSE(MainFrame()->IsFullScreen());
    PumpEvents(200);
    EXPECT_TRUE(DocumentMenuBar()->IsShown());
    EXPECT_FALSE(MainFrame()->GetMenuBar()->IsShown()); // a document window's bar replaces it
    EXPECT_TRUE(ToolBarPane().IsShown());
    EXPECT_TRUE(ToolBarPane().window->IsShown());
    EXPECT_TRUE(MainFrame()->GetStatusBar()->IsShown());
    EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
}

TEST_F(ViewModesTest, ControlFOrEscapeLeavesFullScreenEvenWithTheMenuBarsHidden) {
    tmDocument* doc = Open(640, 480);
    ASSERT_NE(doc, nullptr);
    const struct {
        int key;
        int modifiers;
    } keys[] = {{'f', wxMOD_CONTROL}, {WXK_ESCAPE, wxMOD_NONE}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        ChooseMenu(MenuIdOf<tmViewFullScreen>());
        PumpEvents(200);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        wxUIActionSimulator sim;
        sim.MouseMove(canvas->ClientToScreen(wxPoint(100, 100)));
        canvas->SetFocus();
        PumpEvents(50);
        sim.Char(k.key, k.modifiers);
        EXPECT_TRUE(WaitUntil([] { return !tmViewFullScreen::s_FullScreen; }, 3000));
        PumpEvents(200);
        EXPECT_FALSE(MainFrame()->IsFullScreen());
        EXPECT_TRUE(DocumentMenuBar()->IsShown());
        EXPECT_TRUE(ToolBarPane().IsShown());
    }
    // Out of full screen, Escape is no command: the window stays as it is.
    wxUIActionSimulator().Char(WXK_ESCAPE);
    PumpEvents(200);
    EXPECT_FALSE(tmViewFullScreen::s_FullScreen);
    EXPECT_FALSE(MainFrame()->IsFullScreen());
}

TEST_F(ViewModesTest, FitToWindowShowsTheWholeImageAtTheLargestZoom) {
    const wxSize sizes[] = {{3000, 2000}, {200, 1500}, {60, 40}};
    for (const wxSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        tmDocument* doc = Open(size.x, size.y, "fit.bmp");
        ASSERT_NE(doc, nullptr);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        // The shortcut, as a user presses it.
        canvas->SetFocus();
        PumpEvents(30);
        wxUIActionSimulator().Char('0', wxMOD_CONTROL);
        EXPECT_TRUE(WaitUntil([&] { return doc->m_ImageViewer.GetZoom() != 1.0f; }, 3000));
        const float zoom = doc->m_ImageViewer.GetZoom();
        const wxSize window = canvas->GetSize();
        EXPECT_LE(Area(doc).x, window.x);
        EXPECT_LE(Area(doc).y, window.y);
        // A hair more and it would not fit in one direction.
        const double more = zoom * 1.002;
        EXPECT_TRUE(int(size.x * more) + 1 > window.x || int(size.y * more) + 1 > window.y);
        PumpEvents(50);
        EXPECT_EQ(canvas->GetViewStart(), wxPoint(0, 0));
        EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
        CloseAllDocuments();
    }
}

TEST_F(ViewModesTest, PlainPlusMinusAndOneKeysZoomTheCanvasStepByStep) {
    tmDocument* doc = Open(300, 200);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_ImageViewer.GetZoom(), 1.0f);
    ViewOf(doc)->m_Canvas->SetFocus();
    PumpEvents(30);
    // Each key as a user types it, without Ctrl; a step is at most a quarter more.
    const struct {
        int key;
        float zoom;
    } keys[] = {{'+', 1.25f}, {'+', 1.5f}, {'-', 1.25f}, {'1', 1.0f}, {'-', 0.8f},
                {'-', 0.7f},  {'1', 1.0f}, {'1', 1.0f},  {'-', 0.8f}};
    wxUIActionSimulator sim;
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::Message() << char(k.key) << " to " << k.zoom);
        const float before = doc->m_ImageViewer.GetZoom();
        sim.Char(k.key);
        if (before != k.zoom) {
            EXPECT_TRUE(WaitUntil([&] { return doc->m_ImageViewer.GetZoom() != before; }, 3000));
        }
        PumpEvents(30);
        EXPECT_EQ(doc->m_ImageViewer.GetZoom(), k.zoom);
        // The canvas was sized for it: the zoomed picture and a pixel.
        EXPECT_NEAR(Area(doc).x, 300 * k.zoom + 1, 1);
        EXPECT_NEAR(Area(doc).y, 200 * k.zoom + 1, 1);
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ViewModesTest, FullScreenEnteredFromOneWindowIsLeftFromAnother) {
    tmDocument* first = Open(300, 200, "first.png");
    tmDocument* second = Open(640, 480);
    ASSERT_TRUE(first && second);
    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    ViewOf(first)->m_Frame->Activate(); // switching windows in full screen shows no menu bar
    PumpEvents(200);
    for (wxMenuBar* bar : {ViewOf(first)->m_Frame->GetMenuBar(),
                           ViewOf(second)->m_Frame->GetMenuBar(), MainFrame()->GetMenuBar()})
        EXPECT_FALSE(bar->IsShown());
    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    PumpEvents(200);
    EXPECT_FALSE(MainFrame()->IsFullScreen());
    EXPECT_TRUE(DocumentMenuBar()->IsShown());
}
