#include "GuiTestSupport.h"

#include "app/tmFileDropTarget.h"
#include "app/tmFrame.h"
#include "document/CMirovaView.h"
#include "document/tmCanvas.h"
#include "document/tmDocument.h"
#include "TestPaths.h"

#include <cmath>
#include <fstream>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/prntbase.h>
#include <wx/print.h>
#include <wx/rawbmp.h>

namespace {

// Every pixel its own colour, so a misplaced pixel shows.
wxImage Pattern(int w, int h) {
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = (unsigned char)(x * 37 + y * 11);
            p[1] = (unsigned char)(y * 53 + x);
            p[2] = (unsigned char)(x ^ y);
        }
    return image;
}

// What a DC received: the bitmap read back as an image.
wxImage Render(const std::function<void(wxDC&)>& draw, wxSize size) {
    wxBitmap target(size, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return target.ConvertToImage();
}

// A pixel as 0xRRGGBB, which prints readably when a check fails.
unsigned At(const wxImage& image, int x, int y) {
    return unsigned(image.GetRed(x, y)) << 16 | unsigned(image.GetGreen(x, y)) << 8 |
           image.GetBlue(x, y);
}

// The canvas's visible picture, drawn through the same path its paint handler takes.
wxImage CanvasPicture(tmDocument* doc) {
    // The real pointer may rest over the canvas; its crosshair is not what is checked here.
    doc->m_Pointer.SetVisible(false);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    const wxRect area = canvas->VisibleArea();
    return Render(
        [&](wxDC& dc) {
            dc.SetDeviceOrigin(-area.x, -area.y);
            ViewOf(doc)->DrawArea(dc, area);
        },
        area.GetSize());
}

// Device pixel d of the zoomed picture shows image pixel floor(d / zoom).
void ExpectShows(tmDocument* doc, const wxImage& image, float zoom) {
    const wxImage shown = CanvasPicture(doc);
    const wxRect area = ViewOf(doc)->m_Canvas->VisibleArea();
    const int right = std::min(int(image.GetWidth() * zoom), area.GetRight() + 1) - 1;
    const int bottom = std::min(int(image.GetHeight() * zoom), area.GetBottom() + 1) - 1;
    for (wxPoint d :
         {wxPoint(area.x, area.y), wxPoint(area.x + 3, area.y + 2), wxPoint(right, area.y + 1),
          wxPoint(area.x + 5, bottom), wxPoint(right, bottom)}) {
        d.x = std::min(d.x, right);
        d.y = std::min(d.y, bottom);
        const int sx = int(std::floor(d.x / double(zoom)));
        const int sy = int(std::floor(d.y / double(zoom)));
        EXPECT_EQ(At(shown, d.x - area.x, d.y - area.y), At(image, sx, sy))
            << "device " << d.x << "," << d.y << " zoom " << zoom;
    }
}

} // namespace

using DrawingTest = GuiTest;

TEST_F(DrawingTest, CanvasShowsTheCurrentPictureAfterEveryKindOfChange) {
    const wxImage original = Pattern(60, 40);
    tmDocument* doc = OpenDocument(WriteTempImage(original, "shown.png"));
    ASSERT_NE(doc, nullptr);
    tmImageViewer& viewer = doc->m_ImageViewer;
    ExpectShows(doc, original, 1.0f);

    // A changed current image of the same size (the cache must not key on size or address).
    wxImage changed = original.Mirror(true);
    doc->m_ImageHandler.SetCurrent(changed);
    ExpectShows(doc, changed, 1.0f);

    // Preview replaces the picture while on, and the current image returns when it goes off.
    viewer.SetPreviewActive(true);
    const wxImage preview = original.Mirror(false);
    viewer.SetPreviewImage(preview);
    ExpectShows(doc, preview, 1.0f);
    viewer.SetPreviewActive(false);
    ExpectShows(doc, changed, 1.0f);

    for (float zoom : {2.0f, 0.5f, 4.0f, 0.25f}) {
        viewer.SetZoom(zoom);
        viewer.UpdateScrollArea();
        ExpectShows(doc, changed, zoom);
    }
}

TEST_F(DrawingTest, RepaintingAnUnchangedPictureReusesTheBitmap) {
    tmDocument* doc = OpenDocument(WriteTempImage(Pattern(300, 200), "cache.png"));
    ASSERT_NE(doc, nullptr);
    CanvasPicture(doc);
    const auto builds = doc->m_ImageViewer.GetCache().BuildCount();
    CanvasPicture(doc);
    ViewOf(doc)->m_Canvas->Refresh();
    ViewOf(doc)->m_Canvas->Update();
    EXPECT_EQ(doc->m_ImageViewer.GetCache().BuildCount(), builds);
    doc->m_ImageHandler.SetCurrent(doc->m_ImageHandler.m_Current.Copy());
    CanvasPicture(doc);
    EXPECT_EQ(doc->m_ImageViewer.GetCache().BuildCount(), builds + 1);
}

TEST_F(DrawingTest, PrintedPageShowsTheImageAtTheZoomScale) {
    const wxImage image = Pattern(20, 10);
    tmDocument* doc = OpenDocument(WriteTempImage(image, "print.png"));
    ASSERT_NE(doc, nullptr);
    doc->m_ImageViewer.SetZoom(2.0f);
    std::unique_ptr<wxPrintout> printout(ViewOf(doc)->OnCreatePrintout());
    ASSERT_TRUE(printout);
    const wxImage page = Render(
        [&](wxDC& dc) {
            printout->SetDC(&dc);
            printout->SetPPIScreen(96, 96);
            printout->SetPPIPrinter(300, 300);
            printout->SetPageSizePixels(400, 300);
            printout->SetPaperRectPixels(wxRect(0, 0, 400, 300));
            printout->OnPreparePrinting();
            printout->OnBeginPrinting();
            ASSERT_TRUE(printout->OnBeginDocument(1, 1));
            ASSERT_TRUE(printout->HasPage(1));
            printout->OnPrintPage(1);
            printout->OnEndDocument();
            printout->OnEndPrinting();
        },
        wxSize(400, 300));
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(7, 3), wxPoint(19, 9)})
        for (const wxPoint d : {wxPoint(0, 0), wxPoint(1, 1)})
            EXPECT_EQ(At(page, 2 * p.x + d.x, 2 * p.y + d.y), At(image, p.x, p.y))
                << p.x << "," << p.y;
    EXPECT_EQ(At(page, 41, 21), 0xFFFFFFu); // nothing beyond the zoomed image
}

TEST_F(DrawingTest, VeryWideAndTallImagesDrawWithoutHugeBitmaps) {
    // X11 ends the process on a drawable with a side beyond 32767 pixels.
    for (const wxSize size : {wxSize(40000, 20), wxSize(20, 40000)}) {
        tmDocument* doc = OpenDocument(WriteTempImage(Pattern(size.x, size.y), "huge.png"));
        ASSERT_NE(doc, nullptr);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        for (float zoom : {1.0f, 0.1f}) {
            doc->m_ImageViewer.SetZoom(zoom);
            doc->m_ImageViewer.UpdateScrollArea();
            canvas->Scroll(canvas->ScrollArea().x, canvas->ScrollArea().y); // the far end
            canvas->Refresh();
            canvas->Update();
            PumpEvents(20);
            ExpectShows(doc, doc->m_ImageHandler.m_Current, zoom);
        }
        // Print Preview as the menu command shows it: a preview frame rendering page 1.
        auto* preview =
            new wxPrintPreview(ViewOf(doc)->OnCreatePrintout(), ViewOf(doc)->OnCreatePrintout());
        ASSERT_TRUE(preview->IsOk());
        auto* frame = new wxPreviewFrame(preview, MainFrame(), "Print Preview");
        frame->Initialize();
        frame->Show();
        PumpEvents(100);
        EXPECT_TRUE(preview->RenderPage(1));
        // Close, not Destroy: the preview disables the other windows until it is closed.
        frame->Close(true);
        PumpEvents(30);
        CloseAllDocuments();
    }
}

TEST_F(DrawingTest, DroppedFilesOpenInOrderAndOthersAreSkippedSilently) {
    const wxString dir = MakeTempDir("drop");
    const wxString first = WriteTempImage(Pattern(5, 5), "first.png");
    const wxString second = WriteTempImage(Pattern(6, 6), "second.bmp");
    std::ofstream((dir + "/notes.txt").utf8_string()) << "text";
    wxArrayString files;
    for (const wxString& f : {dir, dir + "/notes.txt", first, dir + "/gone.png", second})
        files.Add(f);
    tmFileDropTarget target(MainFrame());
    EXPECT_TRUE(target.OnDropFiles(0, 0, files));
    PumpEvents(50);
    wxList& docs = DocManager()->GetDocuments();
    ASSERT_EQ(docs.GetCount(), 2u);
    EXPECT_EQ(static_cast<wxDocument*>(docs[0])->GetFilename(), first);
    EXPECT_EQ(static_cast<wxDocument*>(docs[1])->GetFilename(), second);
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(DrawingTest, WithoutTheLocaleTheProgramSaysWhatIsMissing) {
    const wxString out = MakeTempDir("locale") + "/stderr.txt";
    const wxString command = wxString::Format(
        "LOCPATH=/nonexistent LC_ALL=C timeout 30 '%s' 2>'%s'", TM_EDITOR_PATH, out);
    const int status = system(command.utf8_str());
    EXPECT_NE(status, 0);
    std::ifstream in(out.utf8_string());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("id_ID.UTF-8"), std::string::npos) << text;
    EXPECT_NE(text.find("locale-gen"), std::string::npos) << text;
}
