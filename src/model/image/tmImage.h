#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>

// The program's image: a reference-counted wxImage with the few pixel accessors the effects share.
class tmImage : public wxImage {
public:
    tmImage() = default;
    tmImage(const wxImage& image) : wxImage(image) {}

    // Callers guarantee 0 <= x < width and 0 <= y < height of a valid image.
    unsigned char PixelRed(int x, int y) const { return GetData()[3 * XYToIndex(x, y)]; }
    unsigned char PixelGreen(int x, int y) const { return GetData()[3 * XYToIndex(x, y) + 1]; }
    unsigned char PixelBlue(int x, int y) const { return GetData()[3 * XYToIndex(x, y) + 2]; }

    int RedDiff(int x, int y, int k) const { return int(GetRed(x, y)) - k; }
    int GreenDiff(int x, int y, int k) const { return int(GetGreen(x, y)) - k; }
    int BlueDiff(int x, int y, int k) const { return int(GetBlue(x, y)) - k; }

    // Writes the bitmap over this image from its top-left corner; what falls outside is dropped.
    short PasteBitmap(wxBitmap bitmap);
    // The same with an image already converted from a bitmap.
    short PasteImage(const wxImage& source);

    // Pixel data this image owns alone, ready to be written (unshares first if needed).
    unsigned char* WritableData();

private:
    wxDECLARE_DYNAMIC_CLASS(tmImage);
};
