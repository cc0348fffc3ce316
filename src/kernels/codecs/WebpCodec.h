#pragma once
// WebP, read and written with libwebp: still pictures lossy or lossless, with or without alpha,
// and the first frame of an animation; the ICCP, EXIF and XMP chunks through WebPMux.
#include "kernels/codecs/PhotoCodecs.h"

#include <cstddef>
#include <cstdint>

namespace codecs::webp {

// The largest side a WebP bitstream can hold.
inline constexpr int kMaxSide = 16383;

bool Identifies(const unsigned char* data, std::size_t size);
decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink);
Encoded Encode(const EncodeRequest& request);

} // namespace codecs::webp
