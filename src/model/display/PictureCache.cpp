/*
 * Draws the part of a zoomed picture that lies in a given area, keeping the last part built so
 * that repaints reuse it. Reuse needs the same picture generation, zoom, area and backdrop. Draw
 * clips the area to the zoomed picture, asks the caller's PartSource for pixels when the cache is
 * stale, and flattens see-through parts over a checkerboard when asked. An opaque part goes to a
 * cairo DC through a cached RGB24 image surface filled once per build; anything else is drawn from
 * a wxBitmap made once per build. ZoomedPart and the index helpers sample nearest-neighbour by
 * floor(d / zoom).
 */
#include "model/display/PictureCache.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>
#include <wx/dc.h>
#include <wx/graphics.h>

namespace {

// The cairo context a DC draws through, or null when it draws some other way (PostScript,
// another renderer).
cairo_t* CairoOf(wxDC& dc) {
    // The native context is read as a cairo_t only when the renderer is the cairo renderer; any
    // other renderer yields null and the caller falls back to a bitmap.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return nullptr;
    return static_cast<cairo_t*>(gc->GetNativeContext());
}

// Opaque RGB rows into the 32-bit x8r8g8b8 words of a cairo RGB24 surface.
void FillSurface(const wxImage& part, cairo_surface_t* surface) {
    cairo_surface_flush(surface); // waits until the X server has read the previous pixels
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = part.GetWidth(), h = part.GetHeight();
    const unsigned char* src = part.GetData();
    for (int j = 0; j < h; ++j) {
        const unsigned char* __restrict in = src + size_t(j) * w * 3;
        auto* __restrict out = reinterpret_cast<uint32_t*>(data + size_t(j) * stride);
        // Source rows are packed at 3 * w bytes, while destination rows advance by the surface's
        // stride, which may be wider. The top byte is unused by RGB24 and is set to 0xFF.
        for (int i = 0; i < w; ++i)
            out[i] = 0xFF000000u | uint32_t(in[3 * i]) << 16 | uint32_t(in[3 * i + 1]) << 8 |
                     uint32_t(in[3 * i + 2]);
    }
    // Tells cairo the memory was written directly, so it does not draw from data it cached
    // earlier.
    cairo_surface_mark_dirty(surface);
}

} // namespace

void PictureCache::SurfaceRelease::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

PictureCache::~PictureCache() = default;

// Clearing the flag with the surface makes the next draw fill whatever surface replaces it.
void PictureCache::DropSurface() {
    m_Surface.reset();
    m_SurfaceFilled = false;
}

// Rounded up so a partly covered last device pixel still counts: 3 pixels at zoom 0.5 give 2
// device pixels.
wxSize PictureCache::ZoomedSize(int width, int height, float zoom) {
    return wxSize(int(std::ceil(double(width) * zoom)), int(std::ceil(double(height) * zoom)));
}

// Clamped into [0, limit - 1], so positions past either edge repeat the edge pixel; at zoom 2, d =
// 7 gives 3.
int PictureCache::SourceIndex(int d, float zoom, int limit) {
    int s = int(std::floor(double(d) / zoom));
    return std::clamp(s, 0, limit - 1);
}

// Both corners are inclusive (GetRight and GetBottom, and wxRect's two-point constructor keeps
// both). Example: device x 0 to 9 at zoom 2 gives pixels 0 to 4.
wxRect PictureCache::ShownPixels(const wxSize& pictureSize, float zoom, const wxRect& part) {
    const int x0 = SourceIndex(part.x, zoom, pictureSize.x);
    const int y0 = SourceIndex(part.y, zoom, pictureSize.y);
    const int x1 = SourceIndex(part.GetRight(), zoom, pictureSize.x);
    const int y1 = SourceIndex(part.GetBottom(), zoom, pictureSize.y);
    return wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
}

wxImage PictureCache::ZoomedPart(const wxImage& pixels, const wxPoint& origin,
                                 const wxSize& pictureSize, float zoom, const wxRect& part) {
    if (!pixels.IsOk() || part.IsEmpty())
        return wxImage();
    const int w = pixels.GetWidth(), h = pixels.GetHeight();
    const int outW = part.width, outH = part.height;
    // Clamped to the pixels held, so a caller's short piece shows its edge rather than reading
    // outside it.
    auto held = [&](int d, int start, int limit, int size) {
        return std::clamp(SourceIndex(d, zoom, limit) - start, 0, size - 1);
    };
    std::vector<int> columns(static_cast<size_t>(outW));
    for (int i = 0; i < outW; ++i)
        columns[size_t(i)] = held(part.x + i, origin.x, pictureSize.x, w);

    wxImage out(outW, outH, false);
    const unsigned char* src = pixels.GetData();
    const unsigned char* srcAlpha = pixels.HasAlpha() ? pixels.GetAlpha() : nullptr;
    unsigned char* dst = out.GetData();
    unsigned char* dstAlpha = nullptr;
    if (srcAlpha) {
        out.SetAlpha();
        dstAlpha = out.GetAlpha();
    }
    // Column indices never decrease, so at zoom 1 a first-to-last spread of outW - 1 means no
    // column was repeated or clamped. Only then can whole rows be copied.
    const bool straightCopy = zoom == 1.0f && columns.back() - columns.front() == outW - 1;
    for (int j = 0; j < outH; ++j) {
        const int sy = held(part.y + j, origin.y, pictureSize.y, h);
        const unsigned char* srcRow = src + size_t(sy) * w * 3;
        unsigned char* dstRow = dst + size_t(j) * outW * 3;
        if (straightCopy) {
            std::copy_n(srcRow + size_t(columns.front()) * 3, size_t(outW) * 3, dstRow);
        } else {
            for (int i = 0; i < outW; ++i) {
                const unsigned char* p = srcRow + size_t(columns[size_t(i)]) * 3;
                dstRow[3 * i] = p[0];
                dstRow[3 * i + 1] = p[1];
                dstRow[3 * i + 2] = p[2];
            }
        }
        if (srcAlpha) {
            const unsigned char* aRow = srcAlpha + size_t(sy) * w;
            unsigned char* outRow = dstAlpha + size_t(j) * outW;
            for (int i = 0; i < outW; ++i)
                outRow[i] = aRow[columns[size_t(i)]];
        }
    }
    // The mask colour is carried over so that OverCheckerboard and the bitmap still treat those
    // pixels as transparent.
    if (pixels.HasMask())
        out.SetMaskColour(pixels.GetMaskRed(), pixels.GetMaskGreen(), pixels.GetMaskBlue());
    return out;
}

// Blends each pixel over the CheckerGrey of its place in the whole picture, so checks line up
// across separately built parts. Opacity is the alpha, or 255 without alpha, and a mask match
// forces 0. Rounding is (c * a + g * (255 - a) + 127) / 255. For example, c 200, a 128 and g 100
// give 38427 / 255 = 150.
wxImage PictureCache::OverCheckerboard(const wxImage& part, const wxPoint& place) {
    const int w = part.GetWidth(), h = part.GetHeight();
    wxImage out(w, h, false);
    const unsigned char* alpha = part.HasAlpha() ? part.GetAlpha() : nullptr;
    const bool masked = part.HasMask();
    const unsigned char mr = part.GetMaskRed(), mg = part.GetMaskGreen(), mb = part.GetMaskBlue();
    // The row's greys are computed first, so the inner loop reads them from a plain array.
    std::vector<unsigned char> greys(static_cast<size_t>(w));
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i)
            greys[size_t(i)] = CheckerGrey(place.x + i, place.y + j);
        const unsigned char* __restrict in = part.GetData() + size_t(j) * w * 3;
        const unsigned char* __restrict a = alpha ? alpha + size_t(j) * w : nullptr;
        const unsigned char* __restrict grey = greys.data();
        unsigned char* __restrict o = out.GetData() + size_t(j) * w * 3;
        for (int i = 0; i < w; ++i) {
            unsigned opacity = a ? a[i] : 255u;
            if (masked && in[3 * i] == mr && in[3 * i + 1] == mg && in[3 * i + 2] == mb)
                opacity = 0;
            const unsigned under = grey[i] * (255u - opacity);
            for (int c = 0; c < 3; ++c)
                o[3 * i + c] = (unsigned char)((in[3 * i + c] * opacity + under + 127u) / 255u);
        }
    }
    return out;
}

wxRect PictureCache::Draw(wxDC& dc, const wxSize& pictureSize, float zoom, std::uint64_t generation,
                          const wxRect& area, const PartSource& source, const wxPoint& at,
                          Backdrop backdrop) {
    // An empty picture or a nonpositive zoom draws nothing and returns an empty rectangle.
    if (pictureSize.x <= 0 || pictureSize.y <= 0 || zoom <= 0)
        return wxRect();
    const wxRect clipped = area.Intersect(wxRect(ZoomedSize(pictureSize.x, pictureSize.y, zoom)));
    if (clipped.IsEmpty())
        return wxRect();
    // Reuse needs every input that shapes m_Part to match. The generation stands for the picture's
    // content, so the caller must change it whenever the pixels change.
    const bool kept = m_Part.IsOk() && generation == m_Generation && zoom == m_Zoom &&
                      m_Area == clipped && m_Backdrop == backdrop;
    if (!kept) {
        ++m_Builds;
        wxImage part = source(clipped);
        // A source that fails or returns the wrong size empties the cache, so the next call
        // rebuilds instead of reusing an older part.
        if (!part.IsOk() || part.GetSize() != clipped.GetSize()) {
            m_Part = wxImage();
            return wxRect();
        }
        const bool seeThrough = part.HasAlpha() || part.HasMask();
        // Only a see-through part on the checkerboard backdrop is flattened. The result has
        // neither alpha nor mask, so it can take the surface path.
        m_Part = backdrop == Backdrop::kCheckerboard && seeThrough
                     ? OverCheckerboard(part, clipped.GetPosition())
                     : part;
        m_Area = clipped;
        m_Backdrop = backdrop;
        m_Zoom = zoom;
        m_Generation = generation;
        m_SurfaceFilled = false;
        // Both drawable forms are marked stale, but the surface object is kept for reuse when the
        // next part has the same size.
        m_BitmapMade = false;
        m_Bitmap = wxBitmap();
    }
    // `at` moves scroll-area coordinates into the DC's; the returned rectangle stays in
    // scroll-area coordinates.
    const wxPoint place = clipped.GetPosition() + at;
    // The surface is opaque RGB24, so parts with alpha or a mask go to DrawBitmap, which is asked
    // to honour their transparency.
    if (!m_Part.HasAlpha() && !m_Part.HasMask() && DrawFromSurface(dc, place))
        return clipped;
    if (!m_BitmapMade) {
        m_Bitmap = wxBitmap(m_Part, -1);
        m_BitmapMade = true;
    }
    dc.DrawBitmap(m_Bitmap, place.x, place.y, true);
    return clipped;
}

bool PictureCache::DrawFromSurface(wxDC& dc, const wxPoint& at) {
    cairo_t* cr = CairoOf(dc);
    if (!cr)
        return false;
    const int w = m_Part.GetWidth(), h = m_Part.GetHeight();
    // A size change drops the surface, since an image surface has a fixed size.
    if (m_Surface && (cairo_image_surface_get_width(m_Surface.get()) != w ||
                      cairo_image_surface_get_height(m_Surface.get()) != h))
        DropSurface();
    if (!m_Surface) {
        // Made like the DC's target, so on an X window its pixels can reach the server through
        // shared memory rather than the socket.
        m_Surface.reset(
            cairo_surface_create_similar_image(cairo_get_target(cr), CAIRO_FORMAT_RGB24, w, h));
        // On failure the surface is dropped and the bitmap path draws instead; the next draw tries
        // again.
        if (cairo_surface_status(m_Surface.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_image_surface_get_data(m_Surface.get()) == nullptr) {
            DropSurface();
            return false;
        }
    }
    if (!m_SurfaceFilled) {
        FillSurface(m_Part, m_Surface.get());
        m_SurfaceFilled = true;
    }
    cairo_save(cr);
    cairo_set_source_surface(cr, m_Surface.get(), at.x, at.y);
    // Nearest filtering keeps pixels unblurred if the context carries a scale.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Only the part's own rectangle is filled, so nothing outside it is touched.
    cairo_rectangle(cr, at.x, at.y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}
