#include "GuiTestSupport.h"

#include "document/CMirovaView.h"
#include "document/tmCanvas.h"
#include "document/tmDocument.h"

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
