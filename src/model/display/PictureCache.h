#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

struct _cairo_surface;
class wxDC;

// The zoomed pixels of the visible part of a picture and the surface they are drawn from, kept
// until the picture, the zoom or the visible part changes. Only the visible part is ever
// converted: a whole 24-megapixel image would cost hundreds of milliseconds per paint, and X11
// cannot hold a bitmap wider or taller than 32767 pixels at all.
//
// On a cairo DC an opaque part is drawn from one image surface that is kept and refilled in
// place when the pixels change (a live preview changes them at every slider step): a new
// surface per change would be allocated and cleared each time before the pixels are even
// copied in. Parts with alpha or a mask colour, and other DCs, go through a toolkit bitmap.
class PictureCache {
public:
    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Gives the zoomed pixels of a device rectangle that lies inside the zoomed picture.
    using PartSource = std::function<wxImage(const wxRect& part)>;

    // What shows through transparent pixels: whatever the DC holds (a printout's paper), or a
    // grey checkerboard of kCheckerSquare device pixels fixed to the picture's top-left corner.
    enum class Backdrop { kNone, kCheckerboard };
    static constexpr int kCheckerSquare = 8;
    static constexpr unsigned char kCheckerLight = 204;
    static constexpr unsigned char kCheckerDark = 153;
    // The checkerboard's grey at device position (x, y) of the zoomed picture.
    static unsigned char CheckerGrey(int x, int y) {
        return ((x / kCheckerSquare + y / kCheckerSquare) & 1) != 0 ? kCheckerDark : kCheckerLight;
    }
    // `part` (alpha or mask colour and all) laid over the checkerboard, as device rectangle
    // at `place` of the zoomed picture: an opaque image.
    static wxImage OverCheckerboard(const wxImage& part, const wxPoint& place);

    // Draws, unscaled at its device position moved by `at`, the part of the zoomed picture that
    // lies in `area` (device pixels of the zoomed picture). The picture has `pictureSize` image
    // pixels; `source` is asked for the part's pixels unless those kept belong to the same picture
    // generation, zoom and part. Returns the rectangle drawn: empty when nothing of the picture
    // lies in `area` or the source gave no pixels.
    // Transparent pixels show `backdrop`.
    wxRect Draw(wxDC& dc, const wxSize& pictureSize, float zoom, std::uint64_t generation,
                const wxRect& area, const PartSource& source, const wxPoint& at = wxPoint(),
                Backdrop backdrop = Backdrop::kNone);

    // Number of parts asked of a source so far (lets tests see that nothing is rebuilt
    // needlessly).
    std::uint64_t BuildCount() const { return m_Builds; }

    // Device extent of the zoomed picture: pixel x covers [x*zoom, (x+1)*zoom).
    static wxSize ZoomedSize(int width, int height, float zoom);
    // The image pixel shown at device position d.
    static int SourceIndex(int d, float zoom, int limit);
    // The picture pixels that the device rectangle `part` of the zoomed picture shows.
    static wxRect ShownPixels(const wxSize& pictureSize, float zoom, const wxRect& part);
    // The pixels of the device rectangle `part` of the zoomed picture, taken from `pixels`, which
    // holds the picture's pixels from `origin` on and must cover ShownPixels(part): pixel (i, j)
    // is picture pixel (SourceIndex(part.x + i), SourceIndex(part.y + j)). Alpha and the mask
    // colour come along.
    static wxImage ZoomedPart(const wxImage& pixels, const wxPoint& origin,
                              const wxSize& pictureSize, float zoom, const wxRect& part);

private:
    // False when the DC draws through something other than cairo or the surface fails.
    bool DrawFromSurface(wxDC& dc, const wxPoint& at);
    void DropSurface();

    wxImage m_Part;
    wxBitmap m_Bitmap;
    struct SurfaceRelease {
        void operator()(_cairo_surface* surface) const;
    };
    std::unique_ptr<_cairo_surface, SurfaceRelease> m_Surface;
    // Whether m_Surface holds m_Part's pixels, and m_Bitmap is made of them.
    bool m_SurfaceFilled = false;
    bool m_BitmapMade = false;
    wxRect m_Area;
    Backdrop m_Backdrop = Backdrop::kNone;
    float m_Zoom = 0;
    std::uint64_t m_Generation = ~std::uint64_t(0);
    std::uint64_t m_Builds = 0;
};
