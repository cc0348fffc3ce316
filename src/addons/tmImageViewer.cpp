#include "addons/tmImageViewer.h"

#include "document/CMirovaView.h"
#include "document/tmCanvas.h"
#include "document/tmDocument.h"

#include <algorithm>
#include <wx/dc.h>

wxIMPLEMENT_DYNAMIC_CLASS(tmImageViewer, wxObject);

namespace {
// X11 refuses drawables with a side beyond this.
constexpr int kMaxBitmapSide = 32767;
} // namespace

void tmImageViewer::Init(tmDocument* document, float zoom) {
    m_Document = document;
    m_Zoom = zoom;
}

short tmImageViewer::SetZoom(float zoom) {
    if (zoom != m_Zoom) {
        m_Zoom = zoom;
        PictureChanged();
    }
    return 0;
}

void tmImageViewer::SetPreviewActive(bool on) {
    if (on)
        m_Preview = m_Document->m_ImageHandler.m_Current;
    m_PreviewOn = on;
    PictureChanged();
}

void tmImageViewer::SetPreviewImage(tmImage image) {
    m_Preview = image;
    PictureChanged();
}

void tmImageViewer::ClearPreviewImage() {
    m_Preview.Destroy();
    PictureChanged();
}

const tmImage& tmImageViewer::GetShownImage() const {
    return m_PreviewOn ? m_Preview : m_Document->m_ImageHandler.m_Current;
}

void tmImageViewer::UpdateScrollArea() {
    if (!m_Document)
        return;
    auto* view = wxDynamicCast(m_Document->GetFirstView(), CMirovaView);
    if (!view || !view->m_Canvas)
        return;
    const tmImage& image = m_Document->m_ImageHandler.m_Current;
    const int w = image.IsOk() ? image.GetWidth() : 0;
    const int h = image.IsOk() ? image.GetHeight() : 0;
    const int W = int(double(w) * double(m_Zoom));
    const int H = int(double(h) * double(m_Zoom));
    view->m_Canvas->SetScrollbars(1, 1, W + 1, H + 1, 0, 0, true);
}

void tmImageViewer::Draw(wxDC& dc) {
    // The drawing replaces any scale the DC had (a printout sets one) by the zoom factor, so
    // one image pixel covers zoom x zoom device pixels: the whole DC is the area to cover.
    Draw(dc, wxRect(dc.GetSize()));
}

void tmImageViewer::Draw(wxDC& dc, const wxRect& area) {
    const tmImage& image = GetShownImage();
    if (!image.IsOk() || m_Zoom <= 0) {
        dc.SetUserScale(m_Zoom, m_Zoom);
        return;
    }

    // The picture is drawn unscaled from the zoomed bitmap of the requested area; the selection
    // and the crosshair are drawn in image coordinates on the zoom-scaled DC.
    wxRect wanted = area;
    wanted.width = std::min(wanted.width, kMaxBitmapSide);
    wanted.height = std::min(wanted.height, kMaxBitmapSide);
    wxBitmap bitmap;
    const wxRect placed = m_Cache.Get(image, m_Zoom, m_PictureGeneration, wanted, bitmap);
    if (!placed.IsEmpty()) {
        dc.SetUserScale(1.0, 1.0);
        dc.DrawBitmap(bitmap, placed.x, placed.y, true);
    }
    dc.SetUserScale(m_Zoom, m_Zoom);

    const tmSelectionHandler& selection = m_Document->m_Selection;
    if (selection.m_Selected) {
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(wxPoint(selection.m_X1, selection.m_Y1),
                                wxPoint(selection.m_X2, selection.m_Y2)));
    }
    if (m_Document->m_Pointer.IsVisible())
        m_Document->m_Pointer.Draw(dc, wxRect(0, 0, image.GetWidth(), image.GetHeight()));
}
