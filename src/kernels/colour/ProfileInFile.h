#pragma once
// The colour profile inside an encoded picture file (JPEG APP2 segments, PNG iCCP, TIFF), read
// and written with the photo-metadata library.
#include <cstddef>
#include <vector>

// The RGB profile the file at `data` carries (see UsableRgbProfile); empty when it has none, it
// is of another colour space, too large or unreadable, or the format carries none. Untrusted
// bytes: for the decoder helper. Never throws.
std::vector<unsigned char> ReadColourProfile(const unsigned char* data, std::size_t size);

// The JPEG, PNG or TIFF file `file` with `icc` put into it in place of any profile it had; an empty
// `icc` leaves it as it is. A PNG file is changed in place (PngProfileChunk.h). False, `file`
// untouched, when the library cannot write it. Never throws.
bool EmbedColourProfile(std::vector<unsigned char>& file, const std::vector<unsigned char>& icc);

// The JPEG file `file` with exactly `icc` as its profile: the one it had is replaced, or removed
// when `icc` is empty (a file whose own profile was not kept, for one). False, `file` untouched,
// when the library cannot write it. Never throws.
bool ReplaceJpegColourProfile(std::vector<unsigned char>& file,
                              const std::vector<unsigned char>& icc);
