#include "CanvasTestSupport.h"

#include "addons/edit/Crop.h"
#include "model/display/SelectionRatio.h"
#include "ui/SelectionCommands.h"

#include <wx/menu.h>
#include <wx/uiaction.h>

namespace {

constexpr int kFourFive = kFirstRatioId + 9;

wxImage Grey(int w, int h) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), 128, 128, 128);
    return image;
}

wxMenuBar* MenuBarOf(tmDocument* doc) {
    CMirovaView* view = ViewOf(doc);
    return view && view->m_Frame ? view->m_Frame->GetMenuBar() : nullptr;
}

struct SelectionRatioTest : GuiTest {
    tmDocument* doc = nullptr;
    tmCanvas* canvas = nullptr;
    wxUIActionSimulator sim;

    void TearDown() override {
        // The choice outlives the windows; the other tests draw free selections.
        ChooseSelectionRatio(DocManager(), 0);
        GuiTest::TearDown();
    }
    tmDocument* Open(const wxString& name, int w = 600, int h = 400) {
        doc = OpenDocument(WriteTempImage(Grey(w, h), name));
        if (!doc)
            return nullptr;
        canvas = ViewOf(doc)->m_Canvas;
        doc->m_ImageViewer.SetZoom(1.0f);
        doc->m_ImageViewer.UpdateScrollArea();
        canvas->Scroll(0, 0);
        canvas->Raise();
        PumpEvents(100);
        return doc;
    }
    // The real pointer to a pixel of the picture (at 100 %, a device pixel is an image pixel).
    void MoveTo(int x, int y) {
        sim.MouseMove(canvas->ClientToScreen(doc->m_ImageViewer.PictureOrigin() + wxPoint(x, y)));
        PumpEvents(40);
    }
    void DragFromTo(wxPoint from, wxPoint to) {
        MoveTo(from.x, from.y);
        sim.MouseDown();
        PumpEvents(40);
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        MoveTo(to.x, to.y);
        sim.MouseUp();
        PumpEvents(40);
    }
    // A pixel of the canvas on the screen, as 0xRRGGBB, at a picture position.
    unsigned ScreenAt(const wxImage& screen, int x, int y) const {
        const wxPoint p = doc->m_ImageViewer.PictureOrigin() + wxPoint(x, y);
        return unsigned(screen.GetRed(p.x, p.y)) << 16 | unsigned(screen.GetGreen(p.x, p.y)) << 8 |
               screen.GetBlue(p.x, p.y);
    }
};

} // namespace

TEST_F(SelectionRatioTest, AFourToFiveDragKeepsTheRatioAndEveryWindowShowsTheChoice) {
    tmDocument* other = Open("other.png");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(Open("front.png"), nullptr);
    wxMenuBar* front = MenuBarOf(doc);
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->FindItem(kFirstRatioId)->IsChecked()); // Free at start

    ChooseMenu(kFourFive);
    for (tmDocument* d : {doc, other}) {
        EXPECT_TRUE(MenuBarOf(d)->FindItem(kFourFive)->IsChecked());
        EXPECT_FALSE(MenuBarOf(d)->FindItem(kFirstRatioId)->IsChecked());
    }

    // Each direction from the press: the selection is 4:5 to the pixel, and the press is its
    // corner.
    const struct {
        wxPoint from, to;
    } drags[] = {{{100, 50}, {180, 170}},
                 {{300, 300}, {200, 150}},
                 {{400, 60}, {330, 200}},
                 {{50, 350}, {250, 300}}};
    for (const auto& d : drags) {
        DragFromTo(d.from, d.to);
        const tmSelectionHandler& s = doc->m_Selection;
        ASSERT_TRUE(s.m_Selected);
        const wxRect r = s.Bounds();
        SCOPED_TRACE(testing::Message() << "drag to " << d.to.x << "," << d.to.y << " made " << r.x
                                        << "," << r.y << " " << r.width << "x" << r.height);
        EXPECT_LE(std::abs(r.width * 5 - r.height * 4), 5); // within a pixel of 4:5
        EXPECT_GT(r.width, 20);
        EXPECT_EQ(d.to.x >= d.from.x ? r.x : r.GetRight(), d.from.x);
        EXPECT_EQ(d.to.y >= d.from.y ? r.y : r.GetBottom(), d.from.y);
        EXPECT_TRUE(wxRect(doc->m_ImageHandler.m_Current.GetSize()).Contains(r));
    }

    // Crop takes the selection as it stands.
    const wxSize kept = doc->m_Selection.Bounds().GetSize();
    ChooseMenu(MenuIdOf<tmCrop>());
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), kept);

    // A window opened later shows the choice too.
    tmDocument* later = OpenDocument(WriteTempImage(Grey(50, 40), "later.png"));
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(MenuBarOf(later)->FindItem(kFourFive)->IsChecked());
}

TEST_F(SelectionRatioTest, SelectAllTakesTheWholePictureByMenuAndByCtrlA) {
    ASSERT_NE(Open("all.png", 320, 210), nullptr);
    ChooseMenu(kSelectAllId);
    EXPECT_TRUE(doc->m_Selection.m_Selected);
    EXPECT_EQ(doc->m_Selection.Bounds(), wxRect(0, 0, 320, 210));

    doc->m_Selection.Hide();
    canvas->SetFocus();
    PumpEvents(50);
    sim.Char('a', wxMOD_CONTROL);
    PumpEvents(100);
    EXPECT_TRUE(doc->m_Selection.m_Selected);
    EXPECT_EQ(doc->m_Selection.Bounds(), wxRect(0, 0, 320, 210));
    ChooseMenu(MenuIdOf<tmCrop>());
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(320, 210));
}

TEST_F(SelectionRatioTest, ThirdsShowWhileTheSelectionIsDrawnMovedOrResizedOnly) {
    ASSERT_NE(Open("thirds.png"), nullptr);
    const auto builds = doc->m_ImageViewer.GetCache().BuildCount();
    // Where the thirds of a selection lie, sampled away from the other lines and the
    // crosshair: a black line with a white one beside it, both ways.
    const auto thirdsShown = [&](bool shown) {
        const wxRect r = doc->m_Selection.Bounds();
        const wxImage screen = ScreenPixelsOf(canvas);
        const int x = r.x + r.width / 3, y = r.y + r.height / 3;
        const int acrossY = r.y + r.height / 6, downX = r.x + r.width / 6;
        const unsigned grey = 0x808080;
        EXPECT_EQ(ScreenAt(screen, x, acrossY), shown ? 0x000000u : grey) << "vertical";
        EXPECT_EQ(ScreenAt(screen, x + 1, acrossY), shown ? 0xFFFFFFu : grey) << "beside it";
        EXPECT_EQ(ScreenAt(screen, downX, y), shown ? 0x000000u : grey) << "horizontal";
        EXPECT_EQ(ScreenAt(screen, downX, y + 1), shown ? 0xFFFFFFu : grey) << "beside it";
        // Elsewhere inside, the picture.
        EXPECT_EQ(ScreenAt(screen, x + 5, acrossY + 3), grey);
    };

    // Drawn: the lines show before the button is let go, and go with it.
    MoveTo(90, 60);
    sim.MouseDown();
    PumpEvents(40);
    MoveTo(150, 120);
    MoveTo(210, 180);
    ASSERT_TRUE(doc->m_Selection.m_Selected);
    EXPECT_EQ(doc->m_Selection.Bounds(), wxRect(90, 60, 121, 121));
    {
        SCOPED_TRACE("drawing");
        thirdsShown(true);
    }
    sim.MouseUp();
    PumpEvents(60);
    {
        SCOPED_TRACE("drawn");
        thirdsShown(false);
    }

    // Moved by its inside, then resized by its bottom-right corner.
    for (const auto& [from, to] : {std::pair{wxPoint(150, 130), wxPoint(200, 150)},
                                   std::pair{wxPoint(260, 200), wxPoint(300, 260)}}) {
        MoveTo(from.x, from.y);
        sim.MouseDown();
        PumpEvents(40);
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        MoveTo(to.x, to.y);
        SCOPED_TRACE(testing::Message() << "dragging from " << from.x << "," << from.y);
        thirdsShown(true);
        sim.MouseUp();
        PumpEvents(60);
        thirdsShown(false);
    }
    EXPECT_EQ(doc->m_Selection.Bounds(), wxRect(140, 80, 161, 181));
    // The picture was drawn from the kept bitmap all along.
    EXPECT_EQ(doc->m_ImageViewer.GetCache().BuildCount(), builds);
}

TEST_F(SelectionRatioTest, GripsKeepTheRatioAndMovingKeepsTheSize) {
    ASSERT_NE(Open("grips.png"), nullptr);
    ChooseMenu(kFirstRatioId + 2); // 1:1
    DragFromTo({100, 100}, {200, 160});
    const tmSelectionHandler& s = doc->m_Selection;
    const wxRect drawn = s.Bounds();
    EXPECT_EQ(drawn.GetTopLeft(), wxPoint(100, 100));
    EXPECT_EQ(drawn.width, drawn.height);
    // The right edge: wider, and as much taller about the same middle.
    DragFromTo({drawn.GetRight(), drawn.y + drawn.height / 2},
               {drawn.GetRight() + 40, drawn.y + drawn.height / 2 + 25});
    const wxRect widened = s.Bounds();
    EXPECT_EQ(widened.x, drawn.x);
    EXPECT_EQ(widened.width, drawn.width + 40);
    EXPECT_EQ(widened.height, widened.width);
    EXPECT_NEAR(widened.y + widened.height / 2.0, drawn.y + drawn.height / 2.0, 1.0);
    // The top-left corner, towards the bottom-right one.
    DragFromTo(widened.GetTopLeft(), widened.GetTopLeft() + wxPoint(30, 10));
    const wxRect shrunk = s.Bounds();
    EXPECT_EQ(shrunk.GetBottomRight(), widened.GetBottomRight());
    EXPECT_EQ(shrunk.width, shrunk.height);
    EXPECT_LT(shrunk.width, widened.width);
    // Moved by its inside: the same size elsewhere.
    const wxPoint middle(shrunk.x + shrunk.width / 2, shrunk.y + shrunk.height / 2);
    DragFromTo(middle, middle + wxPoint(-60, 45));
    EXPECT_EQ(s.Bounds(), wxRect(shrunk.GetTopLeft() + wxPoint(-60, 45), shrunk.GetSize()));
}
