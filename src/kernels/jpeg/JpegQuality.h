#pragma once
// The quality a JPEG was saved with, found from its quantisation tables the way libjpeg makes
// them (jpeg_set_quality: the standard tables scaled by the IJG rule), so that saving it again
// keeps about the size and look it had.
#include <cstdint>

namespace kernels {

// The quality 1 to 100 whose scaled standard luminance table equals `luminance` and, when given,
// whose chrominance table equals `chrominance` (both 64 values in natural order). 100 when no
// quality makes both: custom tables are kept at their best.
int EstimateJpegQuality(const std::uint16_t* luminance, const std::uint16_t* chrominance);

// The table libjpeg makes from `base` at `quality` (1 to 100), values capped at `largest`
// (255 for baseline files, 32767 otherwise).
void ScaledQuantTable(const std::uint16_t* base, int quality, int largest, std::uint16_t* out);

// libjpeg's standard tables, in natural order.
extern const std::uint16_t kStandardLuminance[64];
extern const std::uint16_t kStandardChrominance[64];

} // namespace kernels
