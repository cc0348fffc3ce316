#pragma once
#include <cstdint>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxImage;

// The zoomed bitmap of the visible part of a picture, kept until the picture, the zoom or the
// visible part changes. Only the visible part is ever converted: a whole 24-megapixel image
// would cost hundreds of milliseconds per paint, and X11 cannot hold a bitmap wider or taller
// than 32767 pixels at all.
class PictureCache {
public:
    // The bitmap covering `area` (device pixels of the zoomed picture, clipped to it); its
    // top-left corner belongs at the returned rectangle's origin. An empty rectangle when
    // nothing of the picture lies in `area`.
    wxRect Get(const wxImage& image, float zoom, std::uint64_t generation, const wxRect& area,
               wxBitmap& bitmap);

    // Number of bitmaps built so far (lets tests see that nothing is rebuilt needlessly).
    std::uint64_t BuildCount() const { return m_Builds; }

    // Device extent of the zoomed picture: pixel x covers [x*zoom, (x+1)*zoom).
    static wxSize ZoomedSize(int width, int height, float zoom);
    // The image pixel shown at device position d.
    static int SourceIndex(int d, float zoom, int limit);

private:
    wxBitmap m_Bitmap;
    wxRect m_Area;
    float m_Zoom = 0;
    std::uint64_t m_Generation = ~std::uint64_t(0);
    std::uint64_t m_Builds = 0;
};
