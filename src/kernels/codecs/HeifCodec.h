#pragma once
// HEIF (HEVC inside, from phones) and AVIF (AV1 inside) through libheif: both are read, and AVIF
// is written. Rows of the codec table (PhotoCodecs.cpp).
#include "kernels/codecs/PhotoCodecs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::heif {

// By the ftyp box's brands, whatever the file's name.
bool IsHeif(const unsigned char* data, std::size_t size);
bool IsAvif(const unsigned char* data, std::size_t size);

decoder::DecodeOutcome DecodeHeif(const unsigned char* data, std::size_t size,
                                  std::uint64_t pixelLimit, decoder::PixelSink& sink);
decoder::DecodeOutcome DecodeAvif(const unsigned char* data, std::size_t size,
                                  std::uint64_t pixelLimit, decoder::PixelSink& sink);

// Lossy 8-bit AV1: 4:2:0, or 4:4:4 at quality 100.
Encoded EncodeAvif(const EncodeRequest& request);

// The library's set-up, once per process before the decoder sandbox closes.
void Prepare();

// An ICC profile for an nclx colour description given by its primaries (the chromaticities of
// red, green, blue and white) and its H.273 transfer code; empty where sRGB describes it or the
// transfer has no ICC curve.
struct NclxColours {
    float red[2], green[2], blue[2], white[2];
    int transfer;
};
std::vector<unsigned char> ProfileForNclx(const NclxColours& nclx);

} // namespace codecs::heif
