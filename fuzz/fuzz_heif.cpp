// Arbitrary bytes through what the decoder helper does with a HEIF or AVIF file: the header check,
// then libheif's decode, profile and metadata. A picture past the pixel limit or the header
// check's sizes, a failure without a reason that names the format, or a kept profile that is not
// an RGB one is a finding: the answer is a rule in the header check, never a change here.
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/colour/ColourProfile.h"
#include "kernels/loadguard/LoadGuard.h"
#include "kernels/metadata/MetadataLibrary.h"

#include "LimitedSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Small enough that an allowed image never trips the fuzzer's memory limit.
constexpr std::uint64_t kPixelLimit = 16u << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PrepareMetadataLibrary();
    codecs::PrepareCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const codecs::PhotoCodec* codec = codecs::CodecForBytes(data, size);
    if (!codec ||
        (codec->bitmapType != codecs::kTypeHeif && codec->bitmapType != codecs::kTypeAvif))
        return 0;
    if (!loadguard::CheckImageHeader(data, size, kPixelLimit).allowed)
        return 0;
    LimitedSink sink(kPixelLimit);
    const decoder::DecodeOutcome outcome = codec->decode(data, size, kPixelLimit, sink);
    if (!outcome.decoded && outcome.reason.rfind(std::string(codec->name) + ": ", 0) != 0) {
        std::fprintf(stderr, "a refused decode gave the reason \"%s\"\n", outcome.reason.c_str());
        std::abort();
    }
    if (!outcome.colourProfile.empty() &&
        !LooksLikeRgbProfile(outcome.colourProfile.data(), outcome.colourProfile.size())) {
        std::fprintf(stderr, "kept a profile the parent would refuse\n");
        std::abort();
    }
    return 0;
}
