#pragma once
// Pictures and comparisons shared by the batch tests.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "SamePicture.h"

#include <random>

namespace batchtest {

// Smooth gradients with noise and hard edges, like a small photograph; optionally with alpha.
inline wxImage PhotoLike(int w, int h, bool alpha, unsigned seed = 11) {
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-15, 15);
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    unsigned char* p = img.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            const bool edge = ((x / 5) + (y / 3)) % 4 == 0;
            p[0] = clamp(x * 255 / w + noise(rng) + (edge ? 50 : 0));
            p[1] = clamp(y * 255 / h + noise(rng));
            p[2] = clamp(140 + (x - y) % 80 + noise(rng) - (edge ? 60 : 0));
        }
    if (alpha) {
        img.SetAlpha();
        for (int i = 0; i < w * h; ++i)
            img.GetAlpha()[i] = (unsigned char)((i * 29 + noise(rng)) & 255);
    }
    return img;
}
using testpictures::SamePixels;

} // namespace batchtest
