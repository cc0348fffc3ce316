#include "kernels/jpeg/JpegQuality.h"

#include <algorithm>

namespace kernels {

// Annex K of the JPEG standard, as libjpeg's jcparam.c holds them.
const std::uint16_t kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const std::uint16_t kStandardChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

void ScaledQuantTable(const std::uint16_t* base, int quality, int largest, std::uint16_t* out) {
    quality = std::clamp(quality, 1, 100);
    // jpeg_quality_scaling: a percentage of the standard table.
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    for (int i = 0; i < 64; ++i) {
        const long value = (long(base[i]) * scale + 50) / 100;
        out[i] = std::uint16_t(std::clamp<long>(value, 1, largest));
    }
}

namespace {

bool Matches(const std::uint16_t* table, const std::uint16_t* base, int quality) {
    // Baseline files cap the values at 255; others at 32767. Either may have made the file.
    for (const int largest : {255, 32767}) {
        std::uint16_t scaled[64];
        ScaledQuantTable(base, quality, largest, scaled);
        if (std::equal(scaled, scaled + 64, table))
            return true;
    }
    return false;
}

} // namespace

int EstimateJpegQuality(const std::uint16_t* luminance, const std::uint16_t* chrominance) {
    if (!luminance)
        return 100;
    // From the top: at high qualities several scales can round to the same table, and the
    // highest of them loses nothing.
    for (int quality = 100; quality >= 1; --quality)
        if (Matches(luminance, kStandardLuminance, quality) &&
            (!chrominance || Matches(chrominance, kStandardChrominance, quality)))
            return quality;
    return 100;
}

} // namespace kernels
