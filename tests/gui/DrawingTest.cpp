#include "EditorProcess.h"
#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFileDropTarget.h"
#include "ui/tmFrame.h"

#include <cmath>
#include <fstream>
#include <sys/wait.h>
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
            // As the canvas draws it: a picture smaller than the window lies centred in it.
            const wxPoint origin = doc->m_ImageViewer.PictureOrigin();
            dc.SetDeviceOrigin(-area.x, -area.y);
            ViewOf(doc)->DrawArea(dc, wxRect(area.GetPosition() - origin, area.GetSize()), origin);
        },
        area.GetSize());
}

// From 100% up device pixel d of the zoomed picture shows image pixel floor(d / zoom); below,
// the mean of the image pixels [d / zoom, (d + 1) / zoom) for zooms of one over a power of two,
// within half a level for the rounding of each halving.
void ExpectShows(tmDocument* doc, const wxImage& image, float zoom) {
    const wxImage shown = CanvasPicture(doc);
    // The visible part in the picture's own device pixels.
    wxRect area = ViewOf(doc)->m_Canvas->VisibleArea();
    area.Offset(-doc->m_ImageViewer.PictureOrigin());
    const int right = std::min(int(image.GetWidth() * zoom), area.GetRight() + 1) - 1;
    const int bottom = std::min(int(image.GetHeight() * zoom), area.GetBottom() + 1) - 1;
    for (wxPoint d :
         {wxPoint(area.x, area.y), wxPoint(area.x + 3, area.y + 2), wxPoint(right, area.y + 1),
          wxPoint(area.x + 5, bottom), wxPoint(right, bottom)}) {
        d.x = std::clamp(d.x, 0, right);
        d.y = std::clamp(d.y, 0, bottom);
        const int sx = int(std::floor(d.x / double(zoom)));
        const int sy = int(std::floor(d.y / double(zoom)));
        if (zoom >= 1.0f) {
            EXPECT_EQ(At(shown, d.x - area.x, d.y - area.y), At(image, sx, sy))
                << "device " << d.x << "," << d.y << " zoom " << zoom;
            continue;
        }
        const int side = int(std::lround(1 / zoom));
        double sum[3] = {0, 0, 0};
        for (int y = sy; y < sy + side; ++y)
            for (int x = sx; x < sx + side; ++x) {
                sum[0] += image.GetRed(x, y);
                sum[1] += image.GetGreen(x, y);
                sum[2] += image.GetBlue(x, y);
            }
        const unsigned char got[3] = {shown.GetRed(d.x - area.x, d.y - area.y),
                                      shown.GetGreen(d.x - area.x, d.y - area.y),
                                      shown.GetBlue(d.x - area.x, d.y - area.y)};
        const double rounding = 0.5 * std::log2(side) + 0.01;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], sum[c] / (side * side), rounding)
                << "device " << d.x << "," << d.y << " zoom " << zoom << " channel " << c;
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

TEST_F(DrawingTest, VeryWideAndTallImagesDrawWithoutHugeBitmaps) {
    // X11 ends the process on a drawable with a side beyond 32767 pixels.
    for (const wxSize size : {wxSize(40000, 20), wxSize(20, 40000)}) {
        tmDocument* doc = OpenDocument(WriteTempImage(Pattern(size.x, size.y), "huge.png"));
        ASSERT_NE(doc, nullptr);
        tmCanvas* canvas = ViewOf(doc)->m_Canvas;
        for (float zoom : {1.0f, 0.125f}) {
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
    EditorProcess editor({}, {"LOCPATH=/nonexistent", "LC_ALL=C"});
    ASSERT_TRUE(editor.Started());
    // The same text goes to standard error and into a box; the program ends once it is closed.
    const std::string box = editor.WaitForWindow("^Tavrin-mirova Error$");
    ASSERT_FALSE(box.empty()) << "no error box; standard error: " << editor.StandardError();
    int status = -1;
    // The first key can arrive before the box takes it.
    for (int tries = 0; tries < 10 && status == -1; ++tries) {
        EditorProcess::PressKey(box, "Return");
        status = editor.WaitForExit(1000);
    }
    ASSERT_NE(status, -1) << "still running after its box was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // The start-up refused: the toolkit's entry returns -1.
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(editor.StandardError(),
              "Tavrin Mirova needs the Indonesian locale id_ID.UTF-8, which this system does not "
              "provide.\nGenerate it (as root): sed -i 's/^# *id_ID.UTF-8/id_ID.UTF-8/' "
              "/etc/locale.gen && locale-gen\n(scripts/setup.sh does this for you.)\n");
}
