// Arbitrary bytes through the WebP header check and, where it lets them through, the WebP reader
// (libwebp uninstrumented, our code around it instrumented). A picture beyond the pixel limit, one
// taken into memory of the wrong size, or a failure without a reason "WebP: ..." is a finding:
// the answer is a rule in the header check, never a change here.
#include "kernels/codecs/WebpCodec.h"
#include "kernels/loadguard/LoadGuard.h"
#include "kernels/metadata/MetadataLibrary.h"

#include "LimitedSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint64_t kPixelLimit = 16u << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PrepareMetadataLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!codecs::webp::Identifies(data, size))
        return 0;
    if (!loadguard::CheckImageHeader(data, size, kPixelLimit).allowed)
        return 0;
    LimitedSink sink(kPixelLimit);
    const decoder::DecodeOutcome outcome = codecs::webp::Decode(data, size, kPixelLimit, sink);
    if (!outcome.decoded && outcome.reason.rfind("WebP: ", 0) != 0) {
        std::fprintf(stderr, "failed without a reason: \"%s\"\n", outcome.reason.c_str());
        std::abort();
    }
    return 0;
}
