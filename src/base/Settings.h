#pragma once
// Values a packager may want to change, kept in one place.

#include "base/Version.h"

#include <cstddef>

namespace settings {

inline constexpr const char* kAppTitle = "Tavrin Mirova " TM_VERSION_STRING;
inline constexpr const char* kWebsiteUrl = "https://tavrin-mirova.example.org/";

// Largest image (in pixels) the program opens or makes (a resize, for one); beyond it the
// allocation would exhaust the machine's memory long before the toolkit's own limit.
std::size_t MaxImagePixels();

// Memory the undo history may spend on cached intermediate images.
std::size_t UndoCacheBudgetBytes();

// How saved PNG files are compressed. On a 24 MP photo the toolkit's default (zlib level 6)
// takes about 3.3 s of CPU; levels 1 to 3 save a third of that but grow the file by 12 %, and
// 4 to 5 cost as much as 6. zlib's run-length strategy gives a file as small as level 6's in
// about 1.4 s: the PNG row filters already leave runs where a photo is smooth, and its noise
// leaves little for longer matches. With that strategy the level only has to be above 0.
inline constexpr int kPngCompressionLevel = 1;
inline constexpr int kPngCompressionStrategy = 3; // Z_RLE

} // namespace settings
