/*
 * Builds a screen bitmap for just the visible part of a zoomed image by nearest-neighbour
 * sampling, and hands back the previous one while the image generation, zoom and clipped area are
 * unchanged. Get clips the requested area to ZoomedSize, maps each device column to a source
 * column once with SourceIndex, then fills each output row from one source row, copying alpha and
 * the mask colour along. The last bitmap, its key and a build counter are the only state kept
 * between calls.
 */
#include "addons/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <wx/image.h>

// Rounds up so a partly covered device pixel still counts: width 10 at zoom 0.25 gives 2.5, so 3.
wxSize PictureCache::ZoomedSize(int width, int height, float zoom) {
    return wxSize(int(std::ceil(double(width) * zoom)), int(std::ceil(double(height) * zoom)));
}

// Floor of d/zoom, clamped into [0, limit): d=2 at zoom 0.25 gives 8, and d=7 at zoom 3 gives 2;
// the clamp catches float rounding that reaches limit at the far edge.
int PictureCache::SourceIndex(int d, float zoom, int limit) {
    int s = int(std::floor(double(d) / zoom));
    return std::clamp(s, 0, limit - 1);
}

wxRect PictureCache::Get(const wxImage& image, float zoom, std::uint64_t generation,
                         const wxRect& area, wxBitmap& bitmap) {
    // An unusable image or a zoom of zero or less returns an empty rectangle and leaves bitmap as
    // it was.
    if (!image.IsOk() || zoom <= 0)
        return wxRect();
    const wxSize full = ZoomedSize(image.GetWidth(), image.GetHeight(), zoom);
    const wxRect clipped = area.Intersect(wxRect(full));
    if (clipped.IsEmpty())
        return wxRect();
    // A hit needs an existing bitmap and all three keys equal, the zoom compared as an exact
    // float; the cache holds only the last result.
    if (m_Bitmap.IsOk() && generation == m_Generation && zoom == m_Zoom && m_Area == clipped) {
        bitmap = m_Bitmap;
        return clipped;
    }

    const int w = image.GetWidth(), h = image.GetHeight();
    const int outW = clipped.width, outH = clipped.height;
    // Column indexes are worked out once and reused by every row and by the alpha rows.
    std::vector<int> columns(static_cast<size_t>(outW));
    for (int i = 0; i < outW; ++i)
        columns[size_t(i)] = SourceIndex(clipped.x + i, zoom, w);

    // Left uninitialised, since every byte is written below.
    wxImage part(outW, outH, false);
    const unsigned char* src = image.GetData();
    const unsigned char* srcAlpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    unsigned char* dst = part.GetData();
    unsigned char* dstAlpha = nullptr;
    if (srcAlpha) {
        part.SetAlpha();
        dstAlpha = part.GetAlpha();
    }
    // At zoom 1 SourceIndex(d) is d itself, and the clipped area lies inside the image, so a block
    // copy of the row gives the same bytes as the per-column loop.
    const bool straightCopy = zoom == 1.0f;
    for (int j = 0; j < outH; ++j) {
        const int sy = SourceIndex(clipped.y + j, zoom, h);
        const unsigned char* srcRow = src + size_t(sy) * w * 3;
        unsigned char* dstRow = dst + size_t(j) * outW * 3;
        if (straightCopy) {
            std::copy_n(srcRow + size_t(clipped.x) * 3, size_t(outW) * 3, dstRow);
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
    // A mask colour travels with the part, so pixels of that colour stay transparent in the
    // bitmap.
    if (image.HasMask())
        part.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());

    // Depth -1 asks the toolkit for the screen depth.
    m_Bitmap = wxBitmap(part, -1);
    m_Area = clipped;
    m_Zoom = zoom;
    m_Generation = generation;
    // Counts only rebuilds, never cache hits.
    ++m_Builds;
    bitmap = m_Bitmap;
    return clipped;
}
