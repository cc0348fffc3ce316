// Arbitrary bytes through the JPEG XL header check and libjxl's decode, as the decoder helper
// runs them. A picture beyond the pixel limit, a sink asked twice or asked after a refusal, or a
// failure without the format's reason is a finding: the answer is a rule in the header check or
// a guard in the codec.
#include "kernels/codecs/JxlCodec.h"
#include "kernels/loadguard/LoadGuard.h"
#include "kernels/pixels/Parallel.h"

#include "LimitedSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Small: a decode of millions of pixels would cost the fuzzer most of its time.
constexpr std::uint64_t kPixelLimit = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The helper decodes only what the header check allows.
    const loadguard::Verdict verdict = loadguard::CheckImageHeader(data, size, kPixelLimit);
    if (!verdict.allowed || !codecs::jxl::Identifies(data, size))
        return 0;
    // One thread, as each batch worker decodes: the runner's threads only cost time here.
    const kernels::SerialScope serial;
    LimitedSink sink(kPixelLimit);
    const decoder::DecodeOutcome outcome = codecs::jxl::Decode(data, size, kPixelLimit, sink);
    if (outcome.decoded && sink.taken != 1)
        LimitedSink::Finding("decoded without pixels");
    if (!outcome.decoded && outcome.reason.rfind("JPEG XL: ", 0) != 0)
        LimitedSink::Finding("a failure without the format's reason");
    return 0;
}
