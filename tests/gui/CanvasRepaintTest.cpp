// Nothing stale stays on the screen: every change of the pointer, the zoom, the image or the
// window's size repaints all it touched. Checked on the screen itself.
#include "CanvasTestSupport.h"

#include "addons/adjust/Rotate90.h"
#include "addons/edit/Crop.h"
#include "addons/zoom/Zoom.h"

#include <wx/docmdi.h>

namespace {

class CanvasRepaintTest : public GuiTest {
protected:
    tmDocument* doc = nullptr;
    tmCanvas* canvas = nullptr;

    void Open(int w, int h) {
        doc = OpenDocument(WriteTempImage(NumberedImage(w, h), "repaint.png"));
        ASSERT_NE(doc, nullptr);
        canvas = ViewOf(doc)->m_Canvas;
        canvas->Raise();
        PumpEvents(100);
    }
    void ExpectClean(const char* step) {
        const std::vector<wxPoint> stale = StalePixels(doc);
        EXPECT_TRUE(stale.empty()) << step << ": stale pixels at" << Describe(stale);
    }
    // The crosshair is where the pointer is, at the zoom now in force (held to the image).
    void ExpectCrosshairAt(const wxPoint& client) {
        EXPECT_TRUE(doc->m_Pointer.IsVisible());
        const wxPoint logical =
            canvas->CalcUnscrolledPosition(client) - doc->m_ImageViewer.PictureOrigin();
        const float zoom = doc->m_ImageViewer.GetZoom();
        const wxSize size = doc->m_ImageHandler.m_Current.GetSize();
        EXPECT_EQ(wxPoint(doc->m_Pointer.m_X, doc->m_Pointer.m_Y),
                  wxPoint(std::clamp(int(std::floor(logical.x / double(zoom))), 0, size.x - 1),
                          std::clamp(int(std::floor(logical.y / double(zoom))), 0, size.y - 1)));
    }
};

} // namespace

TEST_F(CanvasRepaintTest, PointerZoomUndoAndLeavingLeaveNoTrace) {
    Open(300, 200);
    // The picture is centred in the window: the points lie on it.
    const wxPoint o = doc->m_ImageViewer.PictureOrigin();
    const wxPoint a = o + wxPoint(120, 80), b = o + wxPoint(170, 110);
    PointAt(canvas, a);
    PointAt(canvas, b);
    ExpectCrosshairAt(b);
    ExpectClean("after moving the pointer");

    for (int id : {MenuIdOf<tmView200Procent>(), MenuIdOf<tmView50Procent>(), kFitToWindowId,
                   MenuIdOf<tmView100Procent>()}) {
        ChooseMenu(id);
        ExpectCrosshairAt(b);
        ExpectClean("after a zoom");
        PointAt(canvas, a);
        ExpectCrosshairAt(a);
        ExpectClean("after moving the pointer at that zoom");
        PointAt(canvas, b);
    }

    // A drag, a change that turns the image and one that cuts it, and their undo.
    wxUIActionSimulator sim;
    PointAt(canvas, o + wxPoint(20, 30));
    sim.MouseDown();
    PumpEvents(40);
    PointAt(canvas, o + wxPoint(90, 70));
    sim.MouseUp();
    PumpEvents(40);
    PointAt(canvas, b);
    ExpectClean("after a drag");
    for (int id : {MenuIdOf<tmRotate90CW>(), MenuIdOf<tmCrop>()}) {
        ChooseMenu(id);
        ExpectClean("after a change");
        ChooseMenu(wxID_UNDO);
        ExpectCrosshairAt(b);
        ExpectClean("after its undo");
    }

    PointAt(canvas, wxPoint(canvas->GetClientSize().x + 50, 40));
    EXPECT_FALSE(doc->m_Pointer.IsVisible());
    ExpectClean("after the pointer left");
}

// The pointer can come back into the canvas without a motion, when a window that covered it
// closes: the crosshair shows at the pointer, not where it last left.
TEST_F(CanvasRepaintTest, ThePointerComingInWithoutMovingShowsTheCrosshairWhereItIs) {
    Open(300, 200);
    const wxPoint o = doc->m_ImageViewer.PictureOrigin();
    PointAt(canvas, o + wxPoint(30, 20));
    PointAt(canvas, wxPoint(canvas->GetClientSize().x + 50, 40));
    ASSERT_FALSE(doc->m_Pointer.IsVisible());

    const wxPoint back = o + wxPoint(200, 150);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetPosition(back);
    enter.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(enter);
    PumpEvents(40);
    ExpectCrosshairAt(back);
}

TEST_F(CanvasRepaintTest, ResizingTheWindowLeavesNoOldEdges) {
    Open(300, 200);
    doc->m_Selection.m_Selected = true;
    doc->m_Selection.m_X1 = 10, doc->m_Selection.m_Y1 = 20;
    doc->m_Selection.m_X2 = 250, doc->m_Selection.m_Y2 = 150;
    PointAt(canvas, wxPoint(100, 100));
    ExpectClean("before the resize");
    tmFrame* frame = MainFrame();
    const wxSize normal = frame->GetSize();
    // Smaller than the picture and back: edges of the outline and crosshair that lay along the
    // window's border must not remain.
    for (const wxSize size : {wxSize(400, 330), normal, wxSize(500, 380), normal}) {
        frame->SetSize(size);
        PumpEvents(200);
        PointAt(canvas, wxPoint(100, 100));
        ExpectClean("after resizing the main window");
    }
}

TEST_F(CanvasRepaintTest, ALargePictureFittedOrScrolledLeavesNoTrace) {
    Open(2400, 1600);
    for (int id : {kFitToWindowId, MenuIdOf<tmView50Procent>()}) {
        ChooseMenu(id);
        canvas->Scroll(37, 23);
        for (const wxPoint p : {wxPoint(150, 200), wxPoint(400, 350), wxPoint(500, 300)}) {
            PointAt(canvas, p);
            ExpectCrosshairAt(p);
            ExpectClean("after moving the pointer");
        }
        Wheel(canvas, wxPoint(300, 200), 5);
        ExpectCrosshairAt(wxPoint(300, 200));
        ExpectClean("after the wheel");
    }
}
