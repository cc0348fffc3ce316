// Arbitrary bytes through the camera RAW reader, as the decoder helper calls it: whatever LibRaw
// takes for a RAW file develops within the pixel limit or fails with a reason of its own.
#include "kernels/codecs/RawCodec.h"

#include "LimitedSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Small enough that an allowed picture never trips the fuzzer's memory limit.
constexpr std::uint64_t kPixelLimit = 4u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!codecs::raw::Identifies(data, size))
        return 0;
    LimitedSink sink(kPixelLimit);
    const decoder::DecodeOutcome outcome = codecs::raw::Decode(data, size, kPixelLimit, sink);
    if (!outcome.decoded && outcome.reason.rfind("RAW: ", 0) != 0) {
        std::fprintf(stderr, "failed without a reason: \"%s\"\n", outcome.reason.c_str());
        std::abort();
    }
    return 0;
}
