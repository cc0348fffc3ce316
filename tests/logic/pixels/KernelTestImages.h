#pragma once
// Test images for the pixel kernels: random and photo-like pictures as wxImage (so the toolkit's
// own routines can be run on them) and plain views of their pixels.
#include "kernels/pixels/ImageBuffer.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include "SamePicture.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kt {

// Every byte uniformly random; with an alpha plane when asked.
inline wxImage RandomImage(int w, int h, bool alpha, uint32_t seed) {
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    uint8_t* p = img.GetData();
    for (size_t i = 0, n = size_t(w) * h * 3; i < n; ++i)
        p[i] = uint8_t(byte(rng));
    if (alpha) {
        img.SetAlpha();
        uint8_t* a = img.GetAlpha();
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            a[i] = uint8_t(byte(rng));
    }
    return img;
}

// Smooth gradients with a little noise, the colours a photograph has (neighbours alike, some
// saturated areas), so runs of equal pixels and pixels on colour boundaries both occur.
inline wxImage PhotoLikeImage(int w, int h, bool alpha, uint32_t seed) {
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    uint8_t* p = img.GetData();
    auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255) / (w > 1 ? w - 1 : 1);
            const int g = (y * 255) / (h > 1 ? h - 1 : 1);
            const int b = ((x + y) * 97) % 256;
            uint8_t* px = p + (size_t(y) * w + x) * 3;
            px[0] = clamp(r + noise(rng));
            px[1] = clamp(g + noise(rng));
            px[2] = clamp(b + noise(rng));
        }
    }
    if (alpha) {
        img.SetAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.GetAlpha()[size_t(y) * w + x] = clamp(((x ^ y) & 255) + noise(rng));
    }
    return img;
}

// Loads a PngSuite image by file name; false when it is not there.
inline bool LoadPngSuite(const std::string& name, wxImage& img) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxLogNull quiet;
    return img.LoadFile(PngSuiteDir() + "/png/" + name, wxBITMAP_TYPE_PNG);
}

inline kernels::ConstImageBuffer View(const wxImage& img) {
    return {img.GetData(), img.HasAlpha() ? img.GetAlpha() : nullptr, img.GetWidth(),
            img.GetHeight()};
}

// A blank image of the given size that has an alpha plane when `alpha` is set.
inline wxImage BlankLike(int w, int h, bool alpha) {
    wxImage img(w, h, true);
    if (alpha) {
        img.SetAlpha();
        std::fill(img.GetAlpha(), img.GetAlpha() + size_t(w) * h, uint8_t(0));
    }
    return img;
}

inline kernels::ImageBuffer MutableView(wxImage& img) {
    return {img.GetData(), img.HasAlpha() ? img.GetAlpha() : nullptr, img.GetWidth(),
            img.GetHeight()};
}

using testpictures::SamePixels;

} // namespace kt
