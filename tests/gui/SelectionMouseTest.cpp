#include "CanvasTestSupport.h"

#include "addons/edit/Crop.h"

#include <wx/uiaction.h>

namespace {

wxImage Grey(int w, int h) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), 128, 128, 128);
    return image;
}

struct MouseFixture : GuiTest {
    tmDocument* doc = nullptr;
    tmCanvas* canvas = nullptr;
    wxUIActionSimulator sim;

    void Open(int w, int h, float zoom) {
        doc = OpenDocument(WriteTempImage(Grey(w, h), "mouse.png"));
        ASSERT_NE(doc, nullptr);
        canvas = ViewOf(doc)->m_Canvas;
        doc->m_ImageViewer.SetZoom(zoom);
        doc->m_ImageViewer.UpdateScrollArea();
        canvas->Scroll(0, 0); // a zoom keeps the view's centre; these tests start at the corner
        canvas->Raise();
        PumpEvents(100);
    }
    // Moves the real pointer to a pixel of the unscrolled canvas, counted from the picture's
    // top-left corner (a picture smaller than the window is centred in it).
    void MoveTo(int x, int y) {
        const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
        const wxPoint screen = canvas->ClientToScreen(origin + wxPoint(x, y));
        sim.MouseMove(screen);
        PumpEvents(40);
    }
    void Press() {
        sim.MouseDown();
        PumpEvents(40);
    }
    void Release() {
        sim.MouseUp();
        PumpEvents(40);
    }
    void DragFromTo(wxPoint from, wxPoint to) {
        MoveTo(from.x, from.y);
        Press();
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        MoveTo(to.x, to.y);
        Release();
    }
};

} // namespace

using SelectionMouseTest = MouseFixture;

TEST_F(SelectionMouseTest, ADragMapsCanvasPixelsAtTheZoomAndAClickClearsTheSelection) {
    const struct {
        float zoom;
        wxPoint expected;
    } cases[] = {{2.0f, {50, 25}}, {0.5f, {202, 102}}, {1.0f, {101, 51}}};
    for (const auto& c : cases) {
        Open(600, 400, c.zoom);
        DragFromTo({101, 51}, {141, 91});
        const tmSelectionHandler& s = doc->m_Selection;
        EXPECT_TRUE(s.m_Selected) << c.zoom;
        EXPECT_TRUE(s.m_StartNew);
        EXPECT_EQ(wxPoint(s.m_X1, s.m_Y1), c.expected) << c.zoom;
        // A click, inside the selection or beside it, selects nothing: never one pixel.
        for (const wxPoint at : {wxPoint(121, 71), wxPoint(20, 15)}) {
            DragFromTo({101, 51}, {141, 91});
            ASSERT_TRUE(s.m_Selected);
            MoveTo(at.x, at.y);
            Press();
            Release();
            EXPECT_FALSE(s.m_Selected) << c.zoom << " at " << at.x << "," << at.y;
            EXPECT_FALSE(canvas->HasCapture());
        }
        CloseAllDocuments();
    }
}

TEST_F(SelectionMouseTest, APressInsideMovesTheSelectionAndOneOnItsEdgeResizesIt) {
    Open(300, 200, 2.0f);
    DragFromTo({100, 80}, {300, 240}); // pixels 50,40 to 150,120
    const tmSelectionHandler& s = doc->m_Selection;
    ASSERT_EQ(s.Bounds(), wxRect(wxPoint(50, 40), wxPoint(150, 120)));
    const struct {
        wxPoint from, to;
        wxRect expected;
    } steps[] = {
        {{200, 160}, {260, 180}, wxRect(wxPoint(80, 50), wxPoint(180, 130))},   // moved
        {{362, 200}, {400, 200}, wxRect(wxPoint(80, 50), wxPoint(199, 130))},   // right edge
        {{163, 103}, {143, 83}, wxRect(wxPoint(70, 40), wxPoint(199, 130))},    // top-left corner
        {{300, 150}, {900, 900}, wxRect(wxPoint(170, 109), wxPoint(299, 199))}, // held inside
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "from " << step.from.x << "," << step.from.y);
        DragFromTo(step.from, step.to);
        EXPECT_TRUE(s.m_Selected);
        EXPECT_EQ(s.Bounds(), step.expected);
    }
    // A press well outside starts a new one.
    DragFromTo({20, 20}, {60, 50});
    EXPECT_EQ(s.Bounds(), wxRect(wxPoint(10, 10), wxPoint(30, 25)));
}

TEST_F(SelectionMouseTest, EscapeClearsTheSelection) {
    Open(300, 200, 1.0f);
    DragFromTo({10, 10}, {60, 50});
    ASSERT_TRUE(doc->m_Selection.m_Selected);
    canvas->SetFocus();
    sim.Char(WXK_ESCAPE);
    PumpEvents(60);
    EXPECT_FALSE(doc->m_Selection.m_Selected);
}

TEST_F(SelectionMouseTest, DragUpLeftIsNormalisedOnRelease) {
    Open(200, 100, 1.0f);
    DragFromTo({40, 30}, {10, 5});
    const tmSelectionHandler& s = doc->m_Selection;
    EXPECT_TRUE(s.m_Selected);
    EXPECT_TRUE(s.m_StartNew);
    EXPECT_EQ(wxRect(s.m_X1, s.m_Y1, s.m_X2, s.m_Y2), wxRect(10, 5, 40, 30));
    EXPECT_FALSE(canvas->HasCapture());
}

TEST_F(SelectionMouseTest, CornersBeyondTheImageAreClamped) {
    Open(200, 100, 1.0f);
    // Press beyond the right edge, release below and beyond the window.
    MoveTo(250, 50);
    Press();
    EXPECT_TRUE(canvas->HasCapture());
    const wxSize client = canvas->GetClientSize();
    MoveTo(client.x + 40, client.y + 40);
    Release();
    const tmSelectionHandler& s = doc->m_Selection;
    EXPECT_TRUE(s.m_StartNew);
    EXPECT_EQ(wxRect(s.m_X1, s.m_Y1, s.m_X2, s.m_Y2), wxRect(199, 50, 199, 99));
}

TEST_F(SelectionMouseTest, CrosshairFollowsThePointerInsideTheCanvasOnly) {
    Open(300, 200, 1.0f);
    MoveTo(30, 20);
    MoveTo(31, 21);
    EXPECT_TRUE(doc->m_Pointer.IsVisible());
    EXPECT_EQ(wxPoint(doc->m_Pointer.m_X, doc->m_Pointer.m_Y), wxPoint(31, 21));
    const wxSize client = canvas->GetClientSize();
    MoveTo(client.x + 30, client.y + 30);
    EXPECT_FALSE(doc->m_Pointer.IsVisible());
    MoveTo(60, 70);
    EXPECT_TRUE(doc->m_Pointer.IsVisible());
}

TEST_F(SelectionMouseTest, MovingThePointerDoesNotRebuildThePicture) {
    Open(1500, 1200, 1.0f);
    MoveTo(10, 10);
    PumpEvents(100);
    const auto builds = doc->m_ImageViewer.GetCache().BuildCount();
    for (int i = 0; i < 10; ++i)
        MoveTo(20 + 3 * i, 15 + 2 * i);
    EXPECT_EQ(doc->m_ImageViewer.GetCache().BuildCount(), builds);
}

TEST_F(SelectionMouseTest, DragSelectsAndCropsExactlyAtEveryZoomScrolledOrNot) {
    const wxImage numbered = NumberedImage(4000, 3000);
    doc = OpenDocument(WriteTempImage(numbered, "exact.bmp"));
    ASSERT_NE(doc, nullptr);
    canvas = ViewOf(doc)->m_Canvas;
    canvas->Raise();
    const struct {
        float zoom;
        wxPoint scroll;
        wxPoint from, to;
    } cases[] = {
        {0.1f, {0, 0}, {20, 15}, {220, 165}},     {0.25f, {0, 0}, {30, 20}, {230, 170}},
        {0.5f, {150, 200}, {230, 170}, {30, 20}}, {0.5f, {300, 200}, {40, 30}, {240, 180}},
        {1.0f, {1000, 700}, {5, 7}, {205, 157}},  {2.0f, {3001, 2003}, {100, 50}, {300, 200}},
        {4.0f, {0, 0}, {13, 17}, {213, 167}},     {4.0f, {9003, 7001}, {213, 167}, {13, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "zoom " << c.zoom << " scrolled to " << c.scroll.x << "," << c.scroll.y);
        doc->m_ImageViewer.SetZoom(c.zoom);
        doc->m_ImageViewer.UpdateScrollArea();
        canvas->Scroll(c.scroll.x, c.scroll.y);
        PumpEvents(50);
        ASSERT_EQ(canvas->GetViewStart(), c.scroll);

        DragFromTo(c.from, c.to);
        // Dragging inside the window never scrolls it.
        EXPECT_EQ(canvas->GetViewStart(), c.scroll);
        auto pixel = [&](wxPoint client) {
            return wxPoint(int(std::floor((client.x + c.scroll.x) / double(c.zoom))),
                           int(std::floor((client.y + c.scroll.y) / double(c.zoom))));
        };
        const wxRect expected(pixel(c.from), pixel(c.to));
        const tmSelectionHandler& s = doc->m_Selection;
        EXPECT_EQ(wxRect(wxPoint(s.m_X1, s.m_Y1), wxPoint(s.m_X2, s.m_Y2)), expected);

        // The outline is on the screen at every zoom: each edge's middle pixel is red. The
        // pointer leaves first, taking the crosshair that lies along two of the edges.
        MoveTo(canvas->GetClientSize().x + 40, 10);
        const wxImage screen = ScreenPixelsOf(canvas);
        wxRect outline = overlay::DeviceSpan(expected, c.zoom);
        outline.Offset(doc->m_ImageViewer.PictureOrigin() - c.scroll);
        for (const wxPoint p : {wxPoint(outline.x + outline.width / 2, outline.y),
                                wxPoint(outline.x + outline.width / 2, outline.GetBottom()),
                                wxPoint(outline.x, outline.y + outline.height / 2),
                                wxPoint(outline.GetRight(), outline.y + outline.height / 2)})
            EXPECT_EQ(wxColour(screen.GetRed(p.x, p.y), screen.GetGreen(p.x, p.y),
                               screen.GetBlue(p.x, p.y))
                          .GetAsString(wxC2S_HTML_SYNTAX),
                      "#FF0000")
                << "outline at " << p.x << "," << p.y;

        ChooseMenu(MenuIdOf<tmCrop>());
        EXPECT_TRUE(ShowsNumberedArea(doc->m_ImageHandler.m_Current, expected));
        ChooseMenu(wxID_UNDO);
        ASSERT_EQ(doc->m_ImageHandler.m_Current.GetSize(), numbered.GetSize());
    }
}

TEST_F(SelectionMouseTest, DraggingBeyondTheWindowScrollsOnlyAsFarAsThePointer) {
    // Taller than the window even at 25 %, so that the pixel under the pointer is on the image.
    Open(2000, 4000, 0.25f);
    const wxSize client = canvas->GetClientSize();
    MoveTo(100, 100);
    Press();
    // 30 pixels below the window: each motion event there scrolls by those 31 screen pixels (a
    // move may arrive as more than one event), never by the thousands of image pixels below.
    MoveTo(100, client.y + 30);
    const int moved = canvas->GetViewStart().y;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(moved % 31, 0) << moved;
    EXPECT_LE(moved, 3 * 31);
    // The release, still below the window, takes the pixel under the pointer at that moment.
    Release();
    EXPECT_EQ(doc->m_Selection.m_Y2, int(std::floor((client.y + 30 + moved) / 0.25)));
}
