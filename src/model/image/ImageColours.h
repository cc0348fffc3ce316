#pragma once
// Converting a picture's colours between ICC profiles (empty means sRGB): for what leaves the
// program, which other programs and printers take as sRGB, and for what comes in from them.
#include <cstdint>
#include <vector>
#include <wx/image.h>

// Converts the pixels of `image` in place from `from` to `to`; nothing is done when the two
// describe the same colours or either is no RGB profile. `image` must be a picture of its own
// (made for this copy or printout): its data is written. A mask colour becomes alpha first, so
// the converted colours cannot meet it by chance.
void ConvertImageColours(wxImage& image, const std::vector<std::uint8_t>& from,
                         const std::vector<std::uint8_t>& to);
