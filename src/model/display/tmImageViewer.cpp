#include "model/display/tmImageViewer.h"

#include "model/display/CanvasOverlay.h"
#include "model/display/ZoomSteps.h"
#include "model/display/tmScrollArea.h"
#include "model/tmDocument.h"

#include <algorithm>
#include <cmath>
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
    m_Fit = Fit::kNone;
    if (zoom != m_Zoom) {
        m_Zoom = zoom;
        PictureChanged();
    }
    return 0;
}

void tmImageViewer::SetPreviewActive(bool on) {
    if (on) {
        m_Preview = m_Document->m_ImageHandler.m_Current;
        m_Effect.Clear();
    }
    m_PreviewOn = on;
    PictureChanged();
}

void tmImageViewer::SetPreviewImage(tmImage image) {
    m_Preview = image;
    m_Effect.Clear();
    PictureChanged();
}

void tmImageViewer::SetPreviewEffect(const tmImage& source, cAddOnBase* addOn,
                                     const tmAddOnCommandExtend& record) {
    m_Effect.Set(source, addOn, record);
    // Nothing keeps an earlier preview image alive beside the effect; when the record cannot
    // even be copied, the picture shows unchanged rather than not at all.
    if (m_Effect.IsSet())
        m_Preview.Destroy();
    else
        m_Preview = source;
    PictureChanged();
}

void tmImageViewer::ClearPreviewImage() {
    m_Preview.Destroy();
    m_Effect.Clear();
    PictureChanged();
}

const tmImage& tmImageViewer::GetShownImage() const {
    if (ShowsEffect())
        return m_Effect.Full();
    return m_PreviewOn ? m_Preview : m_Document->m_ImageHandler.m_Current;
}

wxSize tmImageViewer::GetShownSize() const {
    if (ShowsEffect())
        return m_Effect.GetSize();
    const tmImage& image = GetShownImage();
    return image.IsOk() ? image.GetSize() : wxSize();
}

void tmImageViewer::FitToWindow(Fit fit) {
    m_Fit = fit;
    UpdateScrollArea();
}

void tmImageViewer::WindowResized() {
    if (m_Fit != Fit::kNone)
        UpdateScrollArea();
}

wxPoint tmImageViewer::PictureOrigin() const {
    if (!m_ScrollArea || !m_Document)
        return wxPoint(0, 0);
    const wxSize size = GetShownSize();
    return CentredOrigin(PictureCache::ZoomedSize(size.x, size.y, m_Zoom),
                         m_ScrollArea->VisibleArea().GetSize());
}

tmImageViewer::Placement tmImageViewer::GetPlacement() const {
    Placement placement;
    placement.zoom = m_Zoom;
    placement.fit = m_Fit;
    if (m_ScrollArea)
        placement.start = m_ScrollArea->VisibleArea().GetPosition();
    return placement;
}

void tmImageViewer::SetPlacement(const Placement& placement) {
    if (placement.zoom != m_Zoom) {
        m_Zoom = placement.zoom;
        PictureChanged();
    }
    m_Fit = placement.fit;
    UpdateScrollArea();
    if (m_ScrollArea && m_Fit == Fit::kNone) {
        const wxRect visible = m_ScrollArea->VisibleArea();
        const tmImage& image = m_Document->m_ImageHandler.m_Current;
        const int W = image.IsOk() ? int(double(image.GetWidth()) * double(m_Zoom)) : 0;
        const int H = image.IsOk() ? int(double(image.GetHeight()) * double(m_Zoom)) : 0;
        m_ScrollArea->SetScrollArea(
            wxSize(W + 1, H + 1),
            wxPoint(std::clamp(placement.start.x, 0, std::max(0, W + 1 - visible.width)),
                    std::clamp(placement.start.y, 0, std::max(0, H + 1 - visible.height))));
    }
}

void tmImageViewer::UpdateScrollArea() {
    if (!m_Document || !m_ScrollArea)
        return;
    const tmImage& image = m_Document->m_ImageHandler.m_Current;
    const int w = image.IsOk() ? image.GetWidth() : 0;
    const int h = image.IsOk() ? image.GetHeight() : 0;
    const wxRect visible = m_ScrollArea->VisibleArea();
    if (m_Fit != Fit::kNone && w > 0 && h > 0) {
        const wxSize size(w, h);
        const float zoom = m_Fit == Fit::kWindow ? FitZoom(size, visible.GetSize())
                                                 : OpeningZoom(size, visible.GetSize());
        if (zoom > 0 && zoom != m_Zoom) {
            m_Zoom = zoom;
            PictureChanged();
        }
    }
    const int W = int(double(w) * double(m_Zoom));
    const int H = int(double(h) * double(m_Zoom));

    // A changed image starts from its top-left corner again. A zoom change alone keeps the image
    // point at the anchor (the view's centre unless a caller named another) where it was; a
    // picture smaller than the window was centred in it, which moved that point by as much.
    wxPoint start(0, 0);
    const bool sameImage = m_Sized && m_SizedImage == m_ImageGeneration;
    if (sameImage) {
        if (m_SizedZoom == m_Zoom) {
            start = visible.GetPosition();
        } else {
            const wxPoint anchor =
                m_ZoomAnchor.value_or(wxPoint(visible.width / 2, visible.height / 2));
            const wxPoint origin =
                CentredOrigin(PictureCache::ZoomedSize(w, h, m_SizedZoom), visible.GetSize());
            const double scale = double(m_Zoom) / double(m_SizedZoom);
            start.x = int(std::lround((visible.x + anchor.x - origin.x) * scale)) - anchor.x;
            start.y = int(std::lround((visible.y + anchor.y - origin.y) * scale)) - anchor.y;
        }
        start.x = std::clamp(start.x, 0, std::max(0, W + 1 - visible.width));
        start.y = std::clamp(start.y, 0, std::max(0, H + 1 - visible.height));
    }
    m_ZoomAnchor.reset();
    m_Sized = true;
    m_SizedImage = m_ImageGeneration;
    m_SizedZoom = m_Zoom;
    m_ScrollArea->SetScrollArea(wxSize(W + 1, H + 1), start);
}

void tmImageViewer::ZoomAround(float zoom, const wxPoint& clientAnchor) {
    if (zoom == m_Zoom)
        return;
    m_ZoomAnchor = clientAnchor;
    SetZoom(zoom);
    UpdateScrollArea();
}

void tmImageViewer::Draw(wxDC& dc) {
    // The drawing replaces any scale the DC had (a printout sets one) by the zoom factor, so
    // one image pixel covers zoom x zoom device pixels: the whole DC is the area to cover.
    DrawPicture(dc, wxRect(dc.GetSize()), wxPoint(), PictureCache::Backdrop::kNone);
}

void tmImageViewer::Draw(wxDC& dc, const wxRect& area, const wxPoint& at) {
    DrawPicture(dc, area, at, PictureCache::Backdrop::kCheckerboard);
}

wxImage tmImageViewer::ShownPart(const wxRect& part, bool forScreen) {
    // The one place where the RGB rows of the picture on view are made (alpha beside them):
    // whatever changes how the picture's colours reach the screen acts on this part.
    wxImage shown = ShowsEffect() ? m_Effect.ZoomedPart(m_Zoom, part)
                                  : m_Reduced.ZoomedPart(GetShownImage(), m_Zoom, part);
    const colour::RgbTransform* toScreen =
        forScreen && m_Document ? m_ToScreen.For(m_Document->GetColourProfile()) : nullptr;
    if (toScreen && shown.IsOk()) {
        // A mask colour would no longer match once converted: it becomes alpha first. The part
        // is a picture of its own, made just now, so converting it in place touches nothing else.
        if (shown.HasMask())
            shown.InitAlpha();
        const std::size_t stride = std::size_t(shown.GetWidth()) * 3;
        toScreen->ApplyRows(shown.GetData(), stride, shown.GetData(), stride, shown.GetWidth(),
                            shown.GetHeight());
    }
    return shown;
}

void tmImageViewer::DrawPicture(wxDC& dc, const wxRect& area, const wxPoint& at,
                                PictureCache::Backdrop backdrop) {
    const wxSize size = GetShownSize();
    if (size.x <= 0 || size.y <= 0 || m_Zoom <= 0) {
        dc.SetUserScale(m_Zoom, m_Zoom);
        return;
    }

    // The picture is drawn unscaled from the zoomed pixels of the requested area.
    wxRect wanted = area;
    wanted.width = std::min(wanted.width, kMaxBitmapSide);
    wanted.height = std::min(wanted.height, kMaxBitmapSide);
    dc.SetUserScale(1.0, 1.0);
    // Only the screen's view is converted to the screen's colours; the kept picture is made
    // again when those change.
    const bool forScreen = backdrop == PictureCache::Backdrop::kCheckerboard;
    if (forScreen && m_DrawnForScreen != ScreenColourGeneration()) {
        m_DrawnForScreen = ScreenColourGeneration();
        PictureChanged();
    }
    m_Cache.Draw(
        dc, size, m_Zoom, m_PictureGeneration, wanted,
        [&](const wxRect& part) { return ShownPart(part, forScreen); }, at, backdrop);
    // The outline and the crosshair are laid out in device pixels (see CanvasOverlay) and only
    // over the area asked for: a crosshair across a 24-megapixel picture at 400% is long.
    dc.SetUserScale(1.0, 1.0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const overlay::Shape& shape :
         overlay::Shapes(m_Document->m_Selection, m_Document->m_Pointer, size, m_Zoom, area)) {
        switch (shape.colour) {
        case overlay::Colour::kRed:
            dc.SetBrush(*wxRED_BRUSH);
            break;
        case overlay::Colour::kWhite:
            dc.SetBrush(*wxWHITE_BRUSH);
            break;
        case overlay::Colour::kBlack:
            dc.SetBrush(*wxBLACK_BRUSH);
            break;
        }
        dc.DrawRectangle(shape.rect.x + at.x, shape.rect.y + at.y, shape.rect.width,
                         shape.rect.height);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetUserScale(m_Zoom, m_Zoom);
}
