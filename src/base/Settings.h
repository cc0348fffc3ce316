#pragma once
// Values a packager may want to change, kept in one place.

#include "base/Version.h"

#include <cstddef>

namespace settings {

inline constexpr const char* kAppTitle = "Tavrin Mirova " TM_VERSION_STRING;
inline constexpr const char* kWebsiteUrl = "https://tavrin-mirova.example.org/";

// How many pictures are decoded at the same time: in the batch, its workers (each loads one file
// at a time); in the editor, kEditorConcurrentDecodes (one opening while another is being saved
// or pasted in). MaxImagePixels() shares the machine's memory among them.
inline constexpr int kEditorConcurrentDecodes = 2;
void SetConcurrentDecodes(int decodes);
int ConcurrentDecodes();

// Largest image (in pixels) the program opens or makes (a resize, for one):
// min(physical memory / (2 x ConcurrentDecodes() x 13 bytes), 2^31 / 4). While a picture is
// decoded and first edited it costs about 13 bytes a pixel: the reader's own copy of the pixels
// (up to 4), the loaded image's colours and alpha (4), and the copy the first change makes of them
// (4), plus a byte of indices or mask; the factor 2 leaves half of memory to everything else. The
// toolkit refuses an image of 2^31 bytes or more (4 bytes a pixel with alpha) outright.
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
