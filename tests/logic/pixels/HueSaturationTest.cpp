// Hue, saturation and lightness against the HSL formulas written out here on their own.
#include "kernels/pixels/HueSaturation.h"
#include "kernels/pixels/Parallel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace kernels;

namespace {

using Rgb = std::array<uint8_t, 3>;

// This is the usual HSL-to-RGB step for one channel. t is wrapped once into [0, 1); the value then
// rises linearly from p to q over the first sixth, stays at q up to one half, falls back to p by
// two thirds, and stays at p after that.
double FromHue(double p, double q, double t) {
    if (t < 0)
        t += 1;
    else if (t >= 1)
        t -= 1;
    if (t < 1 / 6.0)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2 / 3.0)
        return p + (q - p) * (2 / 3.0 - t) * 6;
    return p;
}

// Scales to 0..255, rounds halves up and clamps. For example, v = 0.5 gives 127.5, then
// floor(128.0) = 128.
uint8_t Byte(double v) {
    return uint8_t(std::fmin(255.0, std::fmax(0.0, std::floor(v * 255 + 0.5))));
}

// Converts to HSL, adds hue degrees, scales saturation by 1 + saturation / 100, shifts lightness
// by the given percent, and converts back.
Rgb Formula(Rgb in, int hue, int saturation, int lightness) {
    const double c[3] = {in[0] / 255.0, in[1] / 255.0, in[2] / 255.0};
    const double mx = std::fmax(c[0], std::fmax(c[1], c[2]));
    const double mn = std::fmin(c[0], std::fmin(c[1], c[2]));
    const double d = mx - mn;
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // A grey pixel (d == 0) keeps s = 0, so q = p = l2 and all three channels come out equal
    // whatever hue and saturation are asked.
    if (d != 0) {
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        double sector;
        // The hue sector is measured in units of 60 degrees. When red is the maximum, a negative
        // value is lifted by 6 so the hue stays in [0, 360).
        if (mx == c[0])
            sector = (c[1] - c[2]) / d < 0 ? (c[1] - c[2]) / d + 6 : (c[1] - c[2]) / d;
        else if (mx == c[1])
            sector = (c[2] - c[0]) / d + 2;
        else
            sector = (c[0] - c[1]) / d + 4;
        h = sector * 60;
    }
    h += hue;
    // One wrap is enough for the hue shifts used here: h in [0, 360) plus a shift in [-180, 180]
    // stays within [-180, 540).
    h = h < 0 ? h + 360 : h >= 360 ? h - 360 : h;
    s = std::fmin(1.0, std::fmax(0.0, s * (1 + saturation / 100.0)));
    const double lf = lightness / 100.0;
    // Positive lightness moves l toward 1 by lf of the gap, and negative lightness scales it
    // toward 0. At +100, l2 = 1 gives q = p = 1 (white); at -100, l2 = 0 gives black.
    const double l2 = lightness >= 0 ? l + (1 - l) * lf : l * (1 + lf);
    const double q = l2 < 0.5 ? l2 * (1 + s) : l2 + s - l2 * s;
    const double p = 2 * l2 - q;
    const double k = h / 360;
    // Red samples the hue a third ahead and blue a third behind; green samples it unshifted.
    return {Byte(FromHue(p, q, k + 1 / 3.0)), Byte(FromHue(p, q, k)),
            Byte(FromHue(p, q, k - 1 / 3.0))};
}

Rgb Kernel(Rgb in, int hue, int saturation, int lightness) {
    Rgb out{};
    HueSaturation(in.data(), out.data(), 1, {hue, saturation, lightness});
    return out;
}

} // namespace

// For example, red turned by -180 becomes h = -180, which wraps to 180, the same cyan as +180. The
// desaturated 200,100,50 has l = 250 / 510, which comes out as 125.
TEST(HueSaturation, NamedColoursComeOutAsPromised) {
    struct Case {
        Rgb in;
        int h, s, l;
        Rgb out;
    } cases[] = {
        {{200, 100, 50}, 0, -100, 0, {125, 125, 125}},
        {{255, 0, 0}, 120, 0, 0, {0, 255, 0}},
        {{255, 0, 0}, 60, 0, 0, {255, 255, 0}},
        {{255, 0, 0}, -120, 0, 0, {0, 0, 255}},
        {{255, 0, 0}, 180, 0, 0, {0, 255, 255}},
        {{255, 0, 0}, -180, 0, 0, {0, 255, 255}},
        {{37, 201, 99}, 0, 0, 100, {255, 255, 255}},
        {{37, 201, 99}, 0, 0, -100, {0, 0, 0}},
        {{128, 128, 128}, 90, 100, 0, {128, 128, 128}}, // grey has no hue to turn or saturate
        {{37, 201, 99}, 33, 0, 0, Formula({37, 201, 99}, 33, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kernel(c.in, c.h, c.s, c.l), c.out)
            << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << " at " << c.h << ","
            << c.s << "," << c.l;
}

TEST(HueSaturation, NothingAskedChangesNoColourAtAll) {
    // The formula itself gives every colour back, so leaving the pixels alone at 0,0,0 is no
    // shortcut that could differ from it.
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; b += 3) {
                const Rgb in{uint8_t(r), uint8_t(g), uint8_t(b)};
                // Every third blue level for every red-green pair, 256 * 256 * 86 colours, must
                // come back unchanged.
                ASSERT_EQ(Formula(in, 0, 0, 0), in) << r << "," << g << "," << b;
            }
    std::vector<uint8_t> pixels(3 * 4096);
    std::mt19937 rng(5);
    for (uint8_t& v : pixels)
        v = uint8_t(rng());
    std::vector<uint8_t> out(pixels.size());
    // The kernel at 0,0,0 must then return random pixels byte for byte.
    HueSaturation(pixels.data(), out.data(), 4096, {0, 0, 0});
    EXPECT_EQ(out, pixels);
}

TEST(HueSaturation, EqualsTheFormulaAtTheEdgesOfEveryRange) {
    const uint8_t levels[] = {0, 1, 2, 63, 127, 128, 129, 200, 254, 255};
    std::vector<uint8_t> src;
    for (uint8_t r : levels)
        for (uint8_t g : levels)
            for (uint8_t b : levels)
                src.insert(src.end(), {r, g, b});
    std::mt19937 rng(11);
    for (int i = 0; i < 100000; ++i)
        src.push_back(uint8_t(rng()));
    // 1000 edge-level bytes plus 100000 random ones make 103000, so one byte is dropped to leave
    // 34333 whole pixels.
    while (src.size() % 3)
        src.pop_back();
    const size_t pixels = src.size() / 3;
    const int settings[][3] = {{-180, -100, -100}, {180, 100, 100}, {-180, 0, 0},   {180, 0, 0},
                               {1, 0, 0},          {-1, 0, 0},      {0, 100, 0},    {0, -100, 0},
                               {0, 1, 0},          {0, 0, 1},       {0, 0, -1},     {0, 0, 100},
                               {0, 0, -100},       {45, 30, -20},   {-90, -60, 75}, {120, 50, 50}};
    for (const auto& set : settings)
        for (int threads : {1, 2}) {
            SetThreadCount(threads);
            std::vector<uint8_t> dst(src.size());
            HueSaturation(src.data(), dst.data(), pixels, {set[0], set[1], set[2]});
            for (size_t i = 0; i < pixels; ++i) {
                const Rgb in{src[3 * i], src[3 * i + 1], src[3 * i + 2]};
                const Rgb got{dst[3 * i], dst[3 * i + 1], dst[3 * i + 2]};
                ASSERT_EQ(got, Formula(in, set[0], set[1], set[2]))
                    << int(in[0]) << "," << int(in[1]) << "," << int(in[2]) << " at " << set[0]
                    << "," << set[1] << "," << set[2];
            }
        }
    SetThreadCount(0);
}

// Passing the same buffer as source and destination must give the same bytes as writing into a
// separate one.
TEST(HueSaturation, InPlaceEqualsIntoAnotherBuffer) {
    std::vector<uint8_t> pixels(3 * 1000);
    std::mt19937 rng(2);
    for (uint8_t& v : pixels)
        v = uint8_t(rng());
    std::vector<uint8_t> apart(pixels.size());
    HueSaturation(pixels.data(), apart.data(), 1000, {-70, 40, -10});
    HueSaturation(pixels.data(), pixels.data(), 1000, {-70, 40, -10});
    EXPECT_EQ(pixels, apart);
}
