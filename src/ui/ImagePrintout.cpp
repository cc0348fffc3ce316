#include "ui/ImagePrintout.h"

#include "kernels/pixels/Resample.h"
#include "model/image/ImageBuffers.h"
#include "model/image/ImageColours.h"
#include "model/print/PageLayout.h"
#include "model/tmDocument.h"

#include <algorithm>
#include <cmath>
#include <wx/dc.h>

namespace {
// Bitmaps handed to the printer stay well below the 32767-pixel limit of X drawables and keep
// each conversion small.
constexpr int kTile = 2048;
constexpr double kMMPerInch = 25.4;
} // namespace

tmImagePrintout::tmImagePrintout(tmDocument* document, const wxPageSetupDialogData& pageSetup,
                                 const wxString& title)
    : wxPrintout(title), m_Document(document), m_PageSetup(pageSetup) {}

void tmImagePrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
    *minPage = *maxPage = *selFrom = *selTo = 1;
}

wxRect tmImagePrintout::FitCentred(const wxSize& image, const wxRect& box) {
    if (image.x <= 0 || image.y <= 0 || box.IsEmpty())
        return wxRect();
    const double scale = std::min(double(box.width) / image.x, double(box.height) / image.y);
    const int w = std::clamp(int(std::lround(image.x * scale)), 1, box.width);
    const int h = std::clamp(int(std::lround(image.y * scale)), 1, box.height);
    return wxRect(box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h);
}

wxRect tmImagePrintout::PrintableBox() {
    wxDC* dc = GetDC();
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    if (!dc || pageWidth <= 0 || pageHeight <= 0)
        return wxRect();
    print::PageGeometry page;
    page.paper = GetPaperRectPixels();
    page.printable = wxSize(pageWidth, pageHeight);
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    page.pixelsPerMMX = ppiX / kMMPerInch;
    page.pixelsPerMMY = ppiY / kMMPerInch;
    const wxPoint minTopLeft = m_PageSetup.GetMinMarginTopLeft();
    const wxPoint minBottomRight = m_PageSetup.GetMinMarginBottomRight();
    page.minimum = {double(minTopLeft.x), double(minTopLeft.y), double(minBottomRight.x),
                    double(minBottomRight.y)};
    const wxRect area = print::PictureArea(page);
    if (area.IsEmpty())
        return wxRect();
    // A preview draws the page smaller, into a DC of its own size.
    const wxSize device = dc->GetSize();
    const double sx = double(device.x) / pageWidth;
    const double sy = double(device.y) / pageHeight;
    const int x0 = int(std::lround(area.x * sx));
    const int y0 = int(std::lround(area.y * sy));
    const int x1 = int(std::lround((area.x + area.width) * sx));
    const int y1 = int(std::lround((area.y + area.height) * sy));
    return wxRect(x0, y0, x1 - x0, y1 - y0).Intersect(wxRect(device));
}

bool tmImagePrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc || page != 1 || !m_Document)
        return false;
    const wxImage& image = m_Document->m_ImageHandler.m_Current;
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return true; // an empty page, as the window shows no picture
    const wxRect place = FitCentred(image.GetSize(), PrintableBox());
    if (place.IsEmpty())
        return true;

    // The picture is scaled here, once and well, to the very pixels it covers, so the printer
    // or preview never stretches a bitmap itself.
    tmImage scaled = NewImage(place.width, place.height, image.HasAlpha());
    if (!scaled.IsOk() || !kernels::Resample(ReadBuffer(image), WriteBuffer(scaled)))
        return false;
    CopyImageProperties(image, scaled);
    // Printers take what they are sent as sRGB.
    ConvertImageColours(scaled, m_Document->GetColourProfile(), {});

    dc->SetUserScale(1.0, 1.0);
    dc->SetLogicalOrigin(0, 0);
    dc->SetDeviceOrigin(0, 0);
    for (int y = 0; y < place.height; y += kTile)
        for (int x = 0; x < place.width; x += kTile) {
            const wxRect tile(x, y, std::min(kTile, place.width - x),
                              std::min(kTile, place.height - y));
            const wxBitmap bitmap(scaled.GetSubImage(tile));
            dc->DrawBitmap(bitmap, place.x + x, place.y + y, true);
        }
    return true;
}
