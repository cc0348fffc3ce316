/*
 * Builds the benchmarks' shared picture on the first call and returns that same image on every
 * later call. Red follows x, green follows y and blue a diagonal ramp, each with noise from a
 * fixed seed, so every run sees identical pixels.
 */
#include "BenchPhoto.h"

#include "model/image/ImageBuffers.h"

#include <random>

const tmImage& BenchPhoto() {
    static const tmImage photo = [] {
        tmImage img = NewImage(kBenchWidth, kBenchHeight, false);
        unsigned char* p = img.GetData();
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> noise(-8, 8);
        auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        for (int y = 0; y < kBenchHeight; ++y)
            for (int x = 0; x < kBenchWidth; ++x, p += 3) {
                // Blocks of 700 x 500 are edges when their column plus row index divides by 3. For
                // example, x=1400 and y=500 give 2+1=3, so red gains 40 and blue loses 50 there.
                const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
                p[0] = clamp(x * 255 / kBenchWidth + noise(rng) + (edge ? 40 : 0));
                p[1] = clamp(y * 255 / kBenchHeight + noise(rng));
                // (x - y) % 200 is negative where y exceeds x, so this term spans -99..99 around
                // 128.
                p[2] = clamp(128 + ((x - y) % 200) / 2 + noise(rng) - (edge ? 50 : 0));
            }
        return img;
    }();
    return photo;
}
