// How the canvas shows a picture, read back from the real screen: below 100% each screen pixel
// is the mean of the pixels it covers, from 100% up each pixel is a crisp square, transparent
// parts lie over a grey checkerboard, and a change of the image at the fitted zoom leaves
// nothing of the old picture.
#include "CanvasTestSupport.h"

#include "addons/adjust/Negative.h"
#include "addons/adjust/Rotate90.h"
#include "model/display/PictureCache.h"
#include "TestPaths.h"

#include <cmath>
#include <random>

namespace {

// Black and white pixels alternating in both directions: any pick of single pixels shows 0 or
// 255, any mean of whole neighbourhoods about 128.
wxImage PixelCheckerboard(int w, int h) {
    wxImage img(w, h, false);
    unsigned char* p = img.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3)
            p[0] = p[1] = p[2] = ((x + y) & 1) != 0 ? 255 : 0;
    return img;
}

class SmoothViewTest : public GuiTest {
protected:
    tmDocument* doc = nullptr;
    tmCanvas* canvas = nullptr;

    void Open(const wxImage& image, const char* name) {
        doc = OpenDocument(WriteTempImage(image, name));
        ASSERT_NE(doc, nullptr);
        canvas = ViewOf(doc)->m_Canvas;
        canvas->Raise();
        PumpEvents(100);
    }
    void ShowAt(float zoom) {
        doc->m_ImageViewer.SetZoom(zoom);
        doc->m_ImageViewer.UpdateScrollArea();
        // The crosshair would cover pixels under test.
        doc->m_Pointer.SetVisible(false);
        doc->UpdateAllViews(nullptr, nullptr);
        PumpEvents(60);
    }
    // The picture's pixels on the canvas, in client coordinates, less the scroll bars.
    wxRect PictureOnScreen() const {
        const wxSize size = doc->m_ImageHandler.m_Current.GetSize();
        const float zoom = doc->m_ImageViewer.GetZoom();
        const wxPoint at = doc->m_ImageViewer.PictureOrigin() - canvas->VisibleArea().GetPosition();
        wxRect shown(at, PictureCache::ZoomedSize(size.x, size.y, zoom));
        const wxSize client = canvas->GetClientSize();
        const int scrollBar = 12;
        return shown.Intersect(wxRect(0, 0, client.x - scrollBar, client.y - scrollBar));
    }
    // The position in the zoomed picture of a client position.
    wxPoint PictureDevice(const wxPoint& client) const {
        return client + canvas->VisibleArea().GetPosition() - doc->m_ImageViewer.PictureOrigin();
    }
};

} // namespace

TEST_F(SmoothViewTest, BelowFullSizeEachScreenPixelIsTheMeanOfThoseItCovers) {
    Open(PixelCheckerboard(1203, 901), "pixels.png");
    for (float zoom : {0.25f, 0.14f, 0.33f}) {
        ShowAt(zoom);
        const wxImage screen = ScreenPixelsOf(canvas);
        wxRect inside = PictureOnScreen();
        inside.Deflate(1); // the edges cover part of a pixel pair
        ASSERT_GT(inside.width, 50) << zoom;
        ASSERT_GT(inside.height, 50) << zoom;
        int wrong = 0;
        wxPoint first;
        for (int y = inside.y; y <= inside.GetBottom(); ++y)
            for (int x = inside.x; x <= inside.GetRight(); ++x)
                for (int c = 0; c < 3; ++c) {
                    const int v = screen.GetData()[(size_t(y) * screen.GetWidth() + x) * 3 + c];
                    if (std::abs(v - 128) > 8 && wrong++ == 0)
                        first = wxPoint(x, y);
                }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom << ": first far from grey at " << first.x << ","
                            << first.y;
    }
}

TEST_F(SmoothViewTest, FromFullSizeUpEachPixelIsACrispSquare) {
    Open(PixelCheckerboard(701, 533), "pixels.png");
    for (float zoom : {1.0f, 2.0f}) {
        ShowAt(zoom);
        const wxImage screen = ScreenPixelsOf(canvas);
        const wxRect shown = PictureOnScreen();
        ASSERT_GT(shown.width, 100) << zoom;
        int wrong = 0;
        for (int y = shown.y; y <= shown.GetBottom(); ++y)
            for (int x = shown.x; x <= shown.GetRight(); ++x) {
                const wxPoint d = PictureDevice(wxPoint(x, y));
                const int ix = int(std::floor(d.x / zoom)), iy = int(std::floor(d.y / zoom));
                const int want = ((ix + iy) & 1) != 0 ? 255 : 0;
                const unsigned char* p = screen.GetData() + (size_t(y) * screen.GetWidth() + x) * 3;
                if (p[0] != want || p[1] != want || p[2] != want)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom;
    }
}

TEST_F(SmoothViewTest, TransparencyShowsTheCheckerboardAndOpaquePixelsTheirColour) {
    // Left third clear, middle third half covered, right third opaque; each a colour of its own.
    const int w = 96, h = 60;
    wxImage image(w, h, false);
    image.SetAlpha();
    const unsigned char colours[3][3] = {{10, 200, 30}, {240, 20, 60}, {30, 140, 220}};
    const unsigned char alphas[3] = {0, 128, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = x * 3 / w;
            image.SetRGB(x, y, colours[band][0], colours[band][1], colours[band][2]);
            image.SetAlpha(x, y, alphas[band]);
        }
    Open(image, "clear.png");
    for (float zoom : {1.0f, 3.0f, 0.5f}) {
        ShowAt(zoom);
        const wxImage screen = ScreenPixelsOf(canvas);
        const wxRect shown = PictureOnScreen();
        int light = 0, dark = 0, wrong = 0;
        for (int y = shown.y; y <= shown.GetBottom(); ++y)
            for (int x = shown.x; x <= shown.GetRight(); ++x) {
                const wxPoint d = PictureDevice(wxPoint(x, y));
                // Device pixels whose area crosses a band's edge are left out below 100%.
                const double left = d.x / double(zoom), right = (d.x + 1) / double(zoom);
                const int band = int(left) * 3 / w;
                if (int(std::ceil(right) - 1) * 3 / w != band)
                    continue;
                const int square = (d.x / 8 + d.y / 8) % 2;
                const int grey =
                    square != 0 ? PictureCache::kCheckerDark : PictureCache::kCheckerLight;
                const unsigned char* p = screen.GetData() + (size_t(y) * screen.GetWidth() + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    const double a = alphas[band] / 255.0;
                    const double want = colours[band][c] * a + grey * (1 - a);
                    if (std::abs(p[c] - want) > (band == 1 ? 1.0 : 0.0))
                        ++wrong;
                }
                if (band == 0)
                    ++(square != 0 ? dark : light);
            }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom;
        // Both greys of the checkerboard show through the clear third, and they differ.
        EXPECT_GT(light, 0) << zoom;
        EXPECT_GT(dark, 0) << zoom;
        EXPECT_NE(int(PictureCache::kCheckerLight), int(PictureCache::kCheckerDark));
    }
    // The view alone: the image keeps its transparency.
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetAlpha(1, 1), 0);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetRed(1, 1), 10);
}

TEST_F(SmoothViewTest, PngSuiteImagesWithAlphaShowTheCheckerboardWhereClear) {
    TM_NEEDS_CORPUS();
    for (const char* name : {"basn6a08.png", "basn4a16.png", "tbrn2c08.png"}) {
        doc = OpenDocument(PngSuiteDir() + "/png/" + name);
        ASSERT_NE(doc, nullptr) << name;
        canvas = ViewOf(doc)->m_Canvas;
        canvas->Raise();
        for (float zoom : {1.0f, 4.0f}) {
            ShowAt(zoom);
            const std::vector<wxPoint> stale = StalePixels(doc);
            EXPECT_TRUE(stale.empty()) << name << " at " << zoom << ":" << Describe(stale);
        }
        CloseAllDocuments();
    }
}

TEST_F(SmoothViewTest, AChangeAndItsUndoAtTheFittedZoomLeaveNothingOld) {
    // Noise larger than the window, so the fit is well below 100% and every pixel differs.
    wxImage image(1900, 1500, false);
    std::mt19937 rng(17);
    for (size_t i = 0; i < size_t(1900) * 1500 * 3; ++i)
        image.GetData()[i] = (unsigned char)(rng() & 255);
    Open(image, "noise.png");
    ChooseMenu(kFitToWindowId);
    PumpEvents(60);
    ASSERT_LT(doc->m_ImageViewer.GetZoom(), 0.5f);
    auto expectClean = [&](const char* step) {
        const std::vector<wxPoint> stale = StalePixels(doc);
        EXPECT_TRUE(stale.empty()) << step << ": stale pixels at" << Describe(stale) << " zoom "
                                   << doc->m_ImageViewer.GetZoom();
    };
    expectClean("fitted");
    for (int id : {MenuIdOf<tmNegativeEffect>(), MenuIdOf<tmRotate90CW>()}) {
        ChooseMenu(id);
        PumpEvents(60);
        expectClean("after a change");
        ChooseMenu(wxID_UNDO);
        PumpEvents(60);
        expectClean("after its undo");
    }
}
