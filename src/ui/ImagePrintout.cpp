#include "ui/ImagePrintout.h"

#include "kernels/pixels/Resample.h"
#include "model/image/ImageBuffers.h"
#include "model/tmDocument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <wx/dc.h>

namespace {
// Bitmaps handed to the printer stay well below the 32767-pixel limit of X drawables and keep
// each conversion small.
constexpr int kTile = 2048;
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

wxRect tmImagePrintout::PrintableBox(const wxSize& image) {
    wxDC* dc = GetDC();
    // The toolkit places the margins in whole logical units; the picture's size is multiplied
    // up so that one logical unit is at most about a device pixel and the box comes out exact.
    const wxSize device = dc->GetSize();
    const std::int64_t shortSide = std::max(1, std::min(image.x, image.y));
    const std::int64_t longSide = std::max(1, std::max(image.x, image.y));
    const std::int64_t wanted = std::max(device.x, device.y) / shortSide + 1;
    const std::int64_t factor = std::clamp<std::int64_t>(wanted, 1, INT_MAX / longSide);
    const wxSize fine(int(image.x * factor), int(image.y * factor));

    int mmWidth = 0, mmHeight = 0;
    GetPageSizeMM(&mmWidth, &mmHeight);
    wxRect logical;
    if (mmWidth > 0 && mmHeight > 0) {
        FitThisSizeToPageMargins(fine, m_PageSetup);
        logical = GetLogicalPageMarginsRect(m_PageSetup);
    } else {
        // Without the paper's size in millimetres the margins cannot be placed.
        FitThisSizeToPage(fine);
        logical = GetLogicalPageRect();
    }
    const wxPoint topLeft(dc->LogicalToDeviceX(logical.x), dc->LogicalToDeviceY(logical.y));
    const wxPoint bottomRight(dc->LogicalToDeviceX(logical.x + logical.width),
                              dc->LogicalToDeviceY(logical.y + logical.height));
    wxRect box(topLeft, wxSize(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
    // Margins smaller than the printer's own unprintable edge would cut the picture.
    return box.Intersect(wxRect(device));
}

bool tmImagePrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc || page != 1 || !m_Document)
        return false;
    const wxImage& image = m_Document->m_ImageHandler.m_Current;
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return true; // an empty page, as the window shows no picture
    const wxRect place = FitCentred(image.GetSize(), PrintableBox(image.GetSize()));
    if (place.IsEmpty())
        return true;

    // The picture is scaled here, once and well, to the very pixels it covers, so the printer
    // or preview never stretches a bitmap itself.
    tmImage scaled = NewImage(place.width, place.height, image.HasAlpha());
    if (!scaled.IsOk() || !kernels::Resample(ReadBuffer(image), WriteBuffer(scaled)))
        return false;
    CopyImageProperties(image, scaled);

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
