// The wheel and the keys on the canvas: scrolling by whole lines, horizontal scrolling, zooming
// around the pointer and the keys that page through the picture.
#include "CanvasTestSupport.h"

namespace {

class CanvasScrollTest : public GuiTest {
protected:
    tmDocument* doc = nullptr;
    tmCanvas* canvas = nullptr;

    void SetUp() override {
        GuiTest::SetUp();
        doc = OpenDocument(WriteTempImage(NumberedImage(3000, 2000), "wheel.bmp"));
        ASSERT_NE(doc, nullptr);
        canvas = ViewOf(doc)->m_Canvas;
        // It opens fitted to the window; these tests move it at full size.
        doc->m_ImageViewer.SetZoom(1.0f);
        doc->m_ImageViewer.UpdateScrollArea();
        canvas->Scroll(0, 0);
        canvas->Raise();
        PumpEvents(100);
    }
    wxPoint Start() const { return canvas->GetViewStart(); }
};

// One notch is one wheel action: three lines of 40 pixels.
constexpr int kNotch = 3 * tmCanvas::kLinePixels;

} // namespace

TEST_F(CanvasScrollTest, WheelScrollsWholeLinesEitherWay) {
    const wxPoint at(200, 150);
    canvas->Scroll(400, 300);
    PumpEvents(30);
    const struct {
        int button;
        const char* modifier;
        int clicks;
        wxPoint moved;
    } cases[] = {
        {5, nullptr, 1, {0, kNotch}},      {5, nullptr, 2, {0, 2 * kNotch}},
        {4, nullptr, 1, {0, -kNotch}},     {7, nullptr, 1, {kNotch, 0}},
        {6, nullptr, 2, {-2 * kNotch, 0}}, {5, "shift", 1, {kNotch, 0}},
        {4, "shift", 1, {-kNotch, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " x" << c.clicks << " "
                                        << (c.modifier ? c.modifier : ""));
        const wxPoint before = Start();
        Wheel(canvas, at, c.button, c.clicks, c.modifier);
        EXPECT_EQ(Start() - before, c.moved);
        EXPECT_EQ(doc->m_ImageViewer.GetZoom(), 1.0f);
    }
    // At the top the wheel goes no further.
    canvas->Scroll(400, 0);
    Wheel(canvas, at, 4);
    EXPECT_EQ(Start(), wxPoint(400, 0));
}

TEST_F(CanvasScrollTest, ControlWheelStepsTheZoomAroundThePointer) {
    canvas->Scroll(1000, 600);
    PumpEvents(30);
    const wxPoint at(300, 200);
    const struct {
        int button;
        float zoom;
    } steps[] = {{4, 1.25f}, {4, 1.5f}, {5, 1.25f}, {5, 1.0f}, {5, 0.8f}, {5, 0.7f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "to " << s.zoom);
        const float before = doc->m_ImageViewer.GetZoom();
        const wxPoint2DDouble point((Start().x + at.x) / double(before),
                                    (Start().y + at.y) / double(before));
        Wheel(canvas, at, s.button, 1, "ctrl");
        EXPECT_EQ(doc->m_ImageViewer.GetZoom(), s.zoom);
        // The image point under the pointer stays there (to the pixel, where the view can move
        // that far; at 50% the whole width fits the window).
        const double x = (Start().x + at.x) / double(s.zoom);
        const double y = (Start().y + at.y) / double(s.zoom);
        EXPECT_NEAR(y, point.m_y, 1.0 / s.zoom + 0.01);
        if (s.zoom >= 0.8f) {
            EXPECT_NEAR(x, point.m_x, 1.0 / s.zoom + 0.01);
        }
        EXPECT_EQ(ScrollAreaOf(canvas),
                  wxSize(int(3000 * double(s.zoom)) + 1, int(2000 * double(s.zoom)) + 1));
    }
}

TEST_F(CanvasScrollTest, KeysScrollTheCanvasWithFocus) {
    canvas->SetFocus();
    PumpEvents(30);
    const wxSize client = canvas->GetClientSize();
    const wxSize area = canvas->ScrollArea();
    const wxPoint end(area.x - client.x, area.y - client.y);
    const struct {
        int key;
        wxPoint start;
    } keys[] = {
        {WXK_DOWN, {0, 40}},
        {WXK_RIGHT, {40, 40}},
        {WXK_PAGEDOWN, {40, 40 + client.y - 40}},
        {WXK_UP, {40, client.y - 40}},
        {WXK_LEFT, {0, client.y - 40}},
        {WXK_PAGEUP, {0, 0}},
        {WXK_END, end},
        {WXK_HOME, {0, 0}},
    };
    wxUIActionSimulator sim;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        sim.Char(k.key);
        PumpEvents(60);
        EXPECT_EQ(Start(), k.start);
    }
}
