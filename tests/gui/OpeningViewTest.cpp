// How a picture opens: fitted when it is larger than its window, at 100 % otherwise, centred
// when smaller, and named in the main window's title.
#include "CanvasTestSupport.h"

#include "base/Settings.h"
#include "model/display/ZoomSteps.h"

namespace {

using OpeningViewTest = GuiTest;

// Gives the expected main-window title: an empty tab name gives the application title alone, and
// "a.png" gives "a.png - " followed by that title.
wxString Title(const wxString& tab) {
    return tab.empty() ? wxString(settings::kAppTitle) : tab + " - " + settings::kAppTitle;
}

} // namespace

TEST_F(OpeningViewTest, LargePicturesOpenFittedAndSmallOnesAtFullSizeCentred) {
    // Each case pairs a picture size with whether it is expected to open at 100 %. The first two
    // are larger than the canvas in at least one direction, so they must open fitted below 1.
    const struct {
        wxSize image;
        bool fits;
    } cases[] = {{{4000, 3000}, false}, {{900, 2400}, false}, {{120, 80}, true}, {{300, 7}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y);
        tmDocument* doc =
            OpenDocument(WriteTempImage(NumberedImage(c.image.x, c.image.y), "o.bmp"));
        ASSERT_NE(doc, nullptr);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        // Raising the canvas and pumping events lets sizing and layout settle before the client
        // size and the zoom are read.
        canvas->Raise();
        PumpEvents(150);
        const wxSize client = canvas->GetClientSize();
        const float zoom = doc->m_ImageViewer.GetZoom();
        if (c.fits) {
            EXPECT_EQ(zoom, 1.0f);
        } else {
            EXPECT_LT(zoom, 1.0f);
            // The zoom must equal exactly what FitZoom computes from the picture and the current
            // client size. A rounded or stepped value would fail.
            EXPECT_EQ(zoom, FitZoom(c.image, client));
        }
        // Whole, so nothing scrolls; centred along each side with room to spare.
        const wxSize area = ScrollArea(canvas);
        EXPECT_LE(area.x, client.x);
        EXPECT_LE(area.y, client.y);
        const wxSize zoomed = PictureCache::ZoomedSize(c.image.x, c.image.y, zoom);
        const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
        // For example, a client 800 wide showing a picture 120 wide puts the origin at x = (800 -
        // 120) / 2 = 340. The tolerance of 1 allows for rounding.
        EXPECT_NEAR(origin.x, (client.x - zoomed.x) / 2, 1);
        EXPECT_NEAR(origin.y, (client.y - zoomed.y) / 2, 1);
        // The screen shows exactly that: the picture there, the background around it.
        PointAt(canvas, wxPoint(client.x + 30, 5));
        const std::vector<wxPoint> stale = StalePixels(doc);
        EXPECT_TRUE(stale.empty()) << Describe(stale);
        // And the pointer over the picture's middle names its middle pixel.
        PointAt(canvas, origin + wxPoint(zoomed.x / 2, zoomed.y / 2));
        // One screen pixel covers 1/zoom picture pixels, so the tolerance grows as the zoom
        // shrinks. At zoom 0.25 the middle may be off by up to 5.
        EXPECT_NEAR(doc->m_Pointer.m_X, c.image.x / 2, 1.0 / zoom + 1);
        EXPECT_NEAR(doc->m_Pointer.m_Y, c.image.y / 2, 1.0 / zoom + 1);
        // Closing the document gives every case a fresh one, with nothing left from the previous
        // case.
        CloseAllDocuments();
    }
}

TEST_F(OpeningViewTest, AFittedPictureFollowsTheWindowUntilTheUserZooms) {
    tmDocument* doc = OpenDocument(WriteTempImage(NumberedImage(3000, 2000), "big.bmp"));
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    PumpEvents(100);
    const wxSize before = canvas->GetClientSize();
    const float fitted = doc->m_ImageViewer.GetZoom();
    // Halving the canvas must make a fitted picture fit again, at a zoom smaller than before.
    canvas->SetSize(before.x / 2, before.y / 2);
    PumpEvents(100);
    EXPECT_EQ(doc->m_ImageViewer.GetZoom(), FitZoom({3000, 2000}, canvas->GetClientSize()));
    EXPECT_LT(doc->m_ImageViewer.GetZoom(), fitted);
    // A zoom the user chose stays whatever the window does.
    doc->m_ImageViewer.SetZoom(0.5f);
    canvas->SetSize(before);
    PumpEvents(100);
    EXPECT_EQ(doc->m_ImageViewer.GetZoom(), 0.5f);
}

TEST_F(OpeningViewTest, TheTitleNamesTheActiveImageAndItsUnsavedChanges) {
    tmFrame* frame = MainFrame();
    EXPECT_EQ(frame->GetTitle(), Title(""));
    tmDocument* first = OpenDocument(WriteTempImage(NumberedImage(40, 30), "IMG_0001.JPG.png"));
    ASSERT_NE(first, nullptr);
    PumpEvents(50);
    EXPECT_EQ(frame->GetTitle(), Title("IMG_0001.JPG.png"));
    // The "*" appears as soon as the document is modified, without pumping events.
    first->Modify(true);
    EXPECT_EQ(frame->GetTitle(), Title("IMG_0001.JPG.png*"));
    tmDocument* second = OpenDocument(WriteTempImage(NumberedImage(40, 30), "second.png"));
    ASSERT_NE(second, nullptr);
    PumpEvents(50);
    EXPECT_EQ(frame->GetTitle(), Title("second.png"));
    // Clearing the modified flag lets the second document close without pending changes, and the
    // title falls back to the first document.
    second->Modify(false);
    ViewOf(second)->Close();
    // Closing takes effect through events, so the title is polled for up to 2000 ms before it is
    // checked.
    WaitUntil([&] { return frame->GetTitle() == Title("IMG_0001.JPG.png*"); }, 2000);
    EXPECT_EQ(frame->GetTitle(), Title("IMG_0001.JPG.png*"));
    first->Modify(false);
    EXPECT_EQ(frame->GetTitle(), Title("IMG_0001.JPG.png"));
    CloseAllDocuments();
    WaitUntil([&] { return frame->GetTitle() == Title(""); }, 2000);
    EXPECT_EQ(frame->GetTitle(), Title(""));
}
