#pragma once
// JPEG XL files read and written with libjxl: the bare codestream and the ISO BMFF container.
#include "kernels/codecs/PhotoCodecs.h"

#include <cstddef>
#include <cstdint>

namespace codecs::jxl {

// The codestream signature FF 0A, or the container's signature box "JXL ".
bool Identifies(const unsigned char* data, std::size_t size);

// The first frame, upright (the library applies the codestream's orientation), RGB with the
// alpha channel when there is one, 8 bits per sample.
decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink);

// Lossless at effort 3, in a container when the picture has EXIF or XMP to carry.
Encoded Encode(const EncodeRequest& request);

} // namespace codecs::jxl
