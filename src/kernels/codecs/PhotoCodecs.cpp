/*
 * Holds the one table of photo codecs. Lookups by content or by bitmap type scan it in order and
 * return the first row that matches. It also forwards the one-time library set-up and picks how
 * many threads each codec's library may use.
 */
#include "kernels/codecs/PhotoCodecs.h"

#include "kernels/codecs/HeifCodec.h"
#include "kernels/codecs/JxlCodec.h"
#include "kernels/codecs/RawCodec.h"
#include "kernels/codecs/WebpCodec.h"
#include "kernels/pixels/Parallel.h"

namespace codecs {

// A function-local static, built once on the first call; the returned reference stays valid for
// the rest of the process.
const std::vector<PhotoCodec>& AllCodecs() {
    // One row per format, each from its own file pair beside this one. RAW comes first.
    static const std::vector<PhotoCodec> kCodecs = {
        {"RAW", kTypeRaw, "dng;cr2;cr3;nef;arw;orf;raf;rw2;pef", "image/x-adobe-dng",
         raw::Identifies, raw::Decode, nullptr},
        {"HEIF", kTypeHeif, "heic;heif", "image/heic", heif::IsHeif, heif::DecodeHeif, nullptr},
        {"AVIF", kTypeAvif, "avif", "image/avif", heif::IsAvif, heif::DecodeAvif, heif::EncodeAvif},
        {"WebP", kTypeWebp, "webp", "image/webp", webp::Identifies, webp::Decode, webp::Encode},
        {"JPEG XL", kTypeJxl, "jxl", "image/jxl", jxl::Identifies, jxl::Decode, jxl::Encode},
    };
    return kCodecs;
}

const PhotoCodec* CodecForBytes(const unsigned char* data, std::size_t size) {
    if (!data)
        return nullptr;
    // Returns the first row whose test accepts the bytes, so an earlier row wins when two tests
    // could match.
    for (const PhotoCodec& codec : AllCodecs())
        if (codec.identifies(data, size))
            return &codec;
    return nullptr;
}

const PhotoCodec* CodecForType(std::uint32_t bitmapType) {
    for (const PhotoCodec& codec : AllCodecs())
        if (codec.bitmapType == bitmapType)
            return &codec;
    return nullptr;
}

void PrepareCodecs() {
    // Only libheif has set-up here; the other libraries need none before a decode.
    heif::Prepare();
}

int CodecThreads() {
    return kernels::SerialHere() ? 1 : kernels::ThreadCount();
}

} // namespace codecs
