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
    // Moves the real pointer to a canvas pixel of the unscrolled canvas.
    void MoveTo(int x, int y) {
        const wxPoint screen = canvas->ClientToScreen(wxPoint(x, y));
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

TEST_F(SelectionMouseTest, ClickMapsCanvasPixelsToImagePixelsAtTheZoom) {
    const struct {
        float zoom;
        wxPoint expected;
    } cases[] = {{2.0f, {50, 25}}, {0.5f, {202, 102}}, {1.0f, {101, 51}}};
    for (const auto& c : cases) {
        Open(600, 400, c.zoom);
        MoveTo(101, 51);
        Press();
        Release();
        const tmSelectionHandler& s = doc->m_Selection;
        EXPECT_TRUE(s.m_Selected) << c.zoom;
        EXPECT_TRUE(s.m_StartNew);
        EXPECT_EQ(wxPoint(s.m_X1, s.m_Y1), c.expected) << c.zoom;
        EXPECT_EQ(wxPoint(s.m_X2, s.m_Y2), c.expected) << c.zoom;
        CloseAllDocuments();
    }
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
    EXPECT_EQ(doc->m_Selection.m_X1, 199);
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
        {0.1f, {0, 0}, {20, 15}, {220, 165}},      {0.25f, {0, 0}, {30, 20}, {230, 170}},
        {0.25f, {150, 200}, {230, 170}, {30, 20}}, {0.5f, {300, 200}, {40, 30}, {240, 180}},
        {1.0f, {1000, 700}, {5, 7}, {205, 157}},   {2.0f, {3001, 2003}, {100, 50}, {300, 200}},
        {4.0f, {0, 0}, {13, 17}, {213, 167}},      {4.0f, {9003, 7001}, {213, 167}, {13, 17}},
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
        outline.Offset(-c.scroll.x, -c.scroll.y);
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
    Open(4000, 3000, 0.25f);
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
