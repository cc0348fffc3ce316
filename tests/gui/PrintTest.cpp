#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

#include <functional>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/print.h>
#include <wx/printdlg.h>

namespace {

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

// Blocks of 5 x 5 pixels of one colour each, none of them white, so that a scaled copy keeps
// each block's colour exactly around its centre whatever the filter.
wxImage Blocks(int columns, int rows) {
    wxImage image(columns * 5, rows * 5, false);
    for (int y = 0; y < rows * 5; ++y)
        for (int x = 0; x < columns * 5; ++x) {
            const int bx = x / 5, by = y / 5;
            image.SetRGB(x, y, (unsigned char)(40 + bx * 50), (unsigned char)(30 + by * 70),
                         (unsigned char)((bx * 7 + by * 13) % 200));
        }
    return image;
}

// What the printer tells a printout about one page: its printable area in pixels, the whole
// sheet relative to it, and 10 pixels a millimetre.
struct Page {
    wxSize printable;
    wxRect paper;
    wxSize mm; // the sheet's size
};

// One page printed by `printout` into a DC of `device` pixels (the page's own size when
// printing, smaller in a preview).
wxImage PrintPage(wxPrintout* printout, const Page& page, wxSize device) {
    return Render(
        [&](wxDC& dc) {
            printout->SetDC(&dc);
            printout->SetPPIScreen(96, 96);
            printout->SetPPIPrinter(254, 254);
            printout->SetPageSizePixels(page.printable.x, page.printable.y);
            printout->SetPageSizeMM(page.mm.x, page.mm.y);
            printout->SetPaperRectPixels(page.paper);
            printout->OnPreparePrinting();
            printout->OnBeginPrinting();
            ASSERT_TRUE(printout->OnBeginDocument(1, 1));
            ASSERT_TRUE(printout->HasPage(1));
            EXPECT_FALSE(printout->HasPage(2));
            EXPECT_TRUE(printout->OnPrintPage(1));
            printout->OnEndDocument();
            printout->OnEndPrinting();
        },
        device);
}

wxImage PrintPage(tmDocument* doc, const Page& page, wxSize device) {
    std::unique_ptr<wxPrintout> printout(ViewOf(doc)->OnCreatePrintout());
    EXPECT_TRUE(printout);
    if (!printout)
        return wxImage();
    return PrintPage(printout.get(), page, device);
}

// Checks that `page` shows `image` (of 5 x 5 blocks) exactly over `placed` and white around it.
void ExpectPlaced(const wxImage& page, const wxImage& image, const wxRect& placed) {
    ASSERT_TRUE(page.IsOk());
    const double scale = placed.width / double(image.GetWidth());
    EXPECT_NEAR(placed.height / double(image.GetHeight()), scale, 0.02);
    // Every block's centre shows the block's colour.
    for (int by = 0; by < image.GetHeight() / 5; ++by)
        for (int bx = 0; bx < image.GetWidth() / 5; ++bx) {
            const int dx = placed.x + int((bx * 5 + 2.5) * scale);
            const int dy = placed.y + int((by * 5 + 2.5) * scale);
            EXPECT_EQ(At(page, dx, dy), At(image, bx * 5 + 2, by * 5 + 2))
                << "block " << bx << "," << by;
        }
    // The picture reaches the edges of its place and nothing is drawn beyond them.
    const wxRect r = placed;
    for (const wxPoint inside :
         {r.GetTopLeft(), r.GetBottomRight(), r.GetTopRight(), r.GetBottomLeft()})
        EXPECT_NE(At(page, inside.x, inside.y), 0xFFFFFFu) << inside.x << "," << inside.y;
    for (const wxPoint outside :
         {wxPoint(r.x - 1, r.y + r.height / 2), wxPoint(r.GetRight() + 1, r.y + r.height / 2),
          wxPoint(r.x + r.width / 2, r.y - 1), wxPoint(r.x + r.width / 2, r.GetBottom() + 1)})
        if (wxRect(page.GetSize()).Contains(outside)) {
            EXPECT_EQ(At(page, outside.x, outside.y), 0xFFFFFFu) << outside.x << "," << outside.y;
        }
}

} // namespace

using PrintTest = GuiTest;

TEST_F(PrintTest, PrintedPageFitsTheWholeImageCentredInTheMargins) {
    // A sheet of 40 x 30 mm at 10 pixels a millimetre: 10 mm margins leave 200 x 100 pixels.
    const Page full{{400, 300}, {0, 0, 400, 300}, {40, 30}};
    // A printer that cannot reach the 15 mm at the left nor the 12 mm at the top of the sheet.
    const Page edged{{250, 180}, {-150, -120, 400, 300}, {40, 30}};
    const struct {
        int columns, rows; // of 5 x 5 blocks
        Page page;
        int minimumMM; // the printer's smallest margins, on every side
        wxRect placed; // where the picture must land on the printed area
    } cases[] = {
        {4, 2, full, 0, wxRect(100, 100, 200, 100)}, // wide: fills the margin box
        {2, 4, full, 0, wxRect(175, 100, 50, 100)},  // tall: full height, centred across
        {1, 1, full, 0, wxRect(150, 100, 100, 100)}, // a small square grows to the box
        {4, 2, full, 5, wxRect(100, 100, 200, 100)}, // a smaller minimum changes nothing
        // 12 mm minimum: a box of 160 x 60, the 20 x 10 picture 120 x 60 across its middle.
        {4, 2, full, 12, wxRect(140, 120, 120, 60)},
        // The unprintable edges are the margins there: the box runs from 0,0 to 150,80.
        {2, 4, edged, 0, wxRect(55, 0, 40, 80)},
    };
    wxPageSetupDialogData& setup = DocManager()->GetPageSetupDialogData();
    const wxPoint oldTopLeft = setup.GetMinMarginTopLeft();
    const wxPoint oldBottomRight = setup.GetMinMarginBottomRight();
    for (const auto& c : cases) {
        const wxImage image = Blocks(c.columns, c.rows);
        tmDocument* doc = OpenDocument(WriteTempImage(image, "print.png"));
        ASSERT_NE(doc, nullptr);
        // Zoom, selection and crosshair are the screen's: none of them reaches the paper.
        doc->m_ImageViewer.SetZoom(2.0f);
        doc->m_Selection.m_Selected = true;
        doc->m_Selection.m_X1 = 2;
        doc->m_Selection.m_Y1 = 2;
        doc->m_Selection.m_X2 = c.columns * 5 - 3;
        doc->m_Selection.m_Y2 = c.rows * 5 - 3;
        doc->m_Pointer.SetPosition(c.columns * 5 / 2, c.rows * 5 / 2);
        doc->m_Pointer.SetVisible(true);
        setup.SetMinMarginTopLeft(wxPoint(c.minimumMM, c.minimumMM));
        setup.SetMinMarginBottomRight(wxPoint(c.minimumMM, c.minimumMM));
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " minimum " << c.minimumMM
                                        << " paper at " << c.page.paper.x);
        ExpectPlaced(PrintPage(doc, c.page, c.page.printable), image, c.placed);
        // A preview draws the same page at half the size.
        const wxRect half(c.placed.x / 2, c.placed.y / 2, c.placed.width / 2, c.placed.height / 2);
        ExpectPlaced(PrintPage(doc, c.page, c.page.printable / 2), image, half);
        CloseAllDocuments();
    }
    setup.SetMinMarginTopLeft(oldTopLeft);
    setup.SetMinMarginBottomRight(oldBottomRight);
}

namespace {

// The open preview window, if any.
wxPreviewFrame* OpenPreview() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window); frame && frame->IsShown())
            return frame;
    return nullptr;
}

// The picture's extent on a page: the box around every pixel that is not white.
wxRect Inked(const wxImage& page) {
    int x0 = page.GetWidth(), y0 = page.GetHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x)
            if (At(page, x, y) != 0xFFFFFFu) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? wxRect() : wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
}

} // namespace

TEST_F(PrintTest, PreviewTurnsThePageWithThePictureAndFitsTheScreen) {
    DocManager()->GetPageSetupDialogData().SetMinMarginTopLeft(wxPoint());
    DocManager()->GetPageSetupDialogData().SetMinMarginBottomRight(wxPoint());
    static_cast<tmDocManager*>(DocManager())->PrintCommands().ForgetChosenOrientation();
    const struct {
        int columns, rows;
        wxPrintOrientation page;
    } cases[] = {{8, 4, wxLANDSCAPE}, {4, 8, wxPORTRAIT}, {6, 6, wxPORTRAIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " blocks");
        const wxImage image = Blocks(c.columns, c.rows);
        tmDocument* doc = OpenDocument(WriteTempImage(image, "preview.png"));
        ASSERT_NE(doc, nullptr);
        ChooseMenu(wxID_PREVIEW);
        wxPreviewFrame* frame = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (frame = OpenPreview()) != nullptr; }));
        PumpEvents(100);
        wxPrintPreviewBase* preview = frame->GetControlBar()->GetPrintPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetPrintDialogData().GetPrintData().GetOrientation(), c.page);
        wxPrintout* printout = preview->GetPrintout();
        ASSERT_NE(printout, nullptr);
        int mmWidth = 0, mmHeight = 0, pxWidth = 0, pxHeight = 0;
        printout->GetPageSizeMM(&mmWidth, &mmHeight);
        printout->GetPageSizePixels(&pxWidth, &pxHeight);
        ASSERT_GT(mmWidth, 0);
        ASSERT_GT(pxWidth, 0);
        EXPECT_EQ(mmWidth > mmHeight, c.page == wxLANDSCAPE) << mmWidth << " x " << mmHeight;

        // Most of the screen, and the whole page in view at the largest zoom that shows it.
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const wxRect placed = frame->GetRect();
        EXPECT_TRUE(screen.Contains(placed));
        EXPECT_GE(placed.width, screen.width * 8 / 10);
        EXPECT_GE(placed.height, screen.height * 8 / 10);
        int screenPPI = 0, printerPPI = 0, unused = 0;
        printout->GetPPIScreen(&screenPPI, &unused);
        printout->GetPPIPrinter(&printerPPI, &unused);
        const double zoom = preview->GetZoom() / 100.0 * screenPPI / printerPPI;
        const wxSize canvas = preview->GetCanvas()->GetClientSize();
        const double widthShare = pxWidth * zoom / canvas.x;
        const double heightShare = pxHeight * zoom / canvas.y;
        EXPECT_LE(std::max(widthShare, heightShare), 1.0);
        // The zoom control's steps lie at most a quarter apart.
        EXPECT_GE(std::max(widthShare, heightShare), 0.75);

        // The page as the preview draws it, at 2 pixels a millimetre: the picture fills the
        // 10 mm margin box one way and is centred the other.
        const wxSize device(mmWidth * 2, mmHeight * 2);
        const wxImage page = Render(
            [&](wxDC& dc) {
                printout->SetDC(&dc);
                EXPECT_TRUE(printout->OnPrintPage(1));
            },
            device);
        const wxRect inked = Inked(page);
        const wxRect box(20, 20, device.x - 40, device.y - 40);
        EXPECT_TRUE(box.Contains(inked))
            << inked.x << "," << inked.y << " " << inked.width << "x" << inked.height;
        const bool fillsAcross = std::abs(inked.width - box.width) <= 2;
        const bool fillsDown = std::abs(inked.height - box.height) <= 2;
        EXPECT_TRUE(fillsAcross || fillsDown);
        EXPECT_NEAR(inked.GetLeft() - box.GetLeft(), box.GetRight() - inked.GetRight(), 2);
        EXPECT_NEAR(inked.GetTop() - box.GetTop(), box.GetBottom() - inked.GetBottom(), 2);
        EXPECT_NEAR(double(inked.width) / inked.height, double(c.columns) / c.rows, 0.02);

        // Close, not Destroy: the preview disables the other windows until it is closed.
        frame->Close(true);
        PumpEvents(30);
        CloseAllDocuments();
    }
}

TEST_F(PrintTest, AnOrientationChosenInPrintSetupHoldsForLaterPrints) {
    tmPrintCommands& commands = static_cast<tmDocManager*>(DocManager())->PrintCommands();
    commands.ForgetChosenOrientation();
    tmDocument* wide = OpenDocument(WriteTempImage(Blocks(8, 4), "wide.png"));
    tmDocument* tall = OpenDocument(WriteTempImage(Blocks(4, 8), "tall.png"));
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    const auto orientation = [&](tmDocument* doc) {
        return commands.PrintDataFor(ViewOf(doc)).GetOrientation();
    };
    // Print Setup opens on the orientation of the picture in front; `turnTo` is what the user
    // picks there and `button` how the dialog closes.
    const auto setup = [&](wxPrintOrientation shown, wxPrintOrientation turnTo, int button) {
        wxTEST_DIALOG(ChooseMenu(wxID_PRINT_SETUP),
                      Drive<wxPageSetupDialogBase>([&](wxPageSetupDialogBase& dialog) {
                          wxPrintData& data = dialog.GetPageSetupDialogData().GetPrintData();
                          EXPECT_EQ(data.GetOrientation(), shown);
                          data.SetOrientation(turnTo);
                          return button;
                      }));
    };
    EXPECT_EQ(orientation(wide), wxLANDSCAPE);
    EXPECT_EQ(orientation(tall), wxPORTRAIT);

    // The tall picture is in front. OK on what it had anyway, or a cancelled turn: no choice.
    setup(wxPORTRAIT, wxPORTRAIT, wxID_OK);
    setup(wxPORTRAIT, wxLANDSCAPE, wxID_CANCEL);
    EXPECT_FALSE(commands.ChosenOrientation());
    EXPECT_EQ(orientation(wide), wxLANDSCAPE);
    EXPECT_EQ(orientation(tall), wxPORTRAIT);

    // Turned to landscape: every picture prints so from now on, and Print Setup shows it.
    setup(wxPORTRAIT, wxLANDSCAPE, wxID_OK);
    EXPECT_EQ(orientation(wide), wxLANDSCAPE);
    EXPECT_EQ(orientation(tall), wxLANDSCAPE);
    setup(wxLANDSCAPE, wxLANDSCAPE, wxID_OK);
    EXPECT_EQ(orientation(tall), wxLANDSCAPE);
    setup(wxLANDSCAPE, wxPORTRAIT, wxID_OK);
    EXPECT_EQ(orientation(wide), wxPORTRAIT);
    EXPECT_EQ(orientation(tall), wxPORTRAIT);
    commands.ForgetChosenOrientation();
}
