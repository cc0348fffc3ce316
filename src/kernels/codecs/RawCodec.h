#pragma once
// Camera RAW files (DNG, CR2, CR3, NEF, ARW, ORF, RAF, RW2, PEF), developed with LibRaw into
// 8-bit sRGB with the camera's white balance, upright. The program writes no RAW files.
#include "kernels/decoder/DecoderHelper.h"

#include <cstddef>
#include <cstdint>

namespace codecs::raw {

// Whether LibRaw takes the bytes for a camera RAW. Most RAW files are TIFF containers, so a
// TIFF header alone is not enough: an ordinary TIFF is left to the TIFF reader.
bool Identifies(const unsigned char* data, std::size_t size);

// Develops the file into the sink; refuses a picture over `pixelLimit` before anything is
// unpacked.
decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink);

} // namespace codecs::raw
