#pragma once
// The colour profile of a PNG file written as its iCCP chunk. The metadata library writes that
// chunk with an empty profile name, which libpng refuses ("iCCP: bad keyword") and then ignores
// the profile, so PNG files get theirs here.
#include <vector>

// Puts `icc` into the PNG file `png` (one this program encoded) as its iCCP chunk, right after
// IHDR; any iCCP or sRGB chunk it had goes, since a file may hold only one of them. False, `png`
// untouched, when `png` is not a well-formed PNG or `icc` is empty.
bool PutPngProfile(std::vector<unsigned char>& png, const std::vector<unsigned char>& icc);
