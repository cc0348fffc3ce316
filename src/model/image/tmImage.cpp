/*
 * Pastes the RGB rows of the overlapping top-left rectangle through WritableData, so images that
 * shared this one's data are not altered.
 */
#include "model/image/tmImage.h"

#include <algorithm>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(tmImage, wxImage);

short tmImage::PasteBitmap(wxBitmap bitmap) {
    if (!bitmap.IsOk())
        return 0;
    return PasteImage(bitmap.ConvertToImage());
}

short tmImage::PasteImage(const wxImage& source) {
    if (!IsOk() || !source.IsOk())
        return 0;
    // Only the overlap is copied: a 100 x 50 source on an 80 x 80 image copies 80 x 50.
    const int w = std::min(GetWidth(), source.GetWidth());
    const int h = std::min(GetHeight(), source.GetHeight());
    if (w <= 0 || h <= 0)
        return 0;
    unsigned char* dst = WritableData();
    const unsigned char* src = source.GetData();
    const size_t dstStride = size_t(GetWidth()) * 3;
    const size_t srcStride = size_t(source.GetWidth()) * 3;
    // Copies row by row, because the two images' row strides differ.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(w) * 3);
    return 0;
}

unsigned char* tmImage::WritableData() {
    if (!IsOk())
        return nullptr;
    // Copies the data first when it is shared with another image.
    AllocExclusive();
    return GetData();
}
