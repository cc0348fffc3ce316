// Arbitrary bytes through the camera RAW reader, as the decoder helper calls it: whatever LibRaw
// takes for a RAW file develops within the pixel limit or fails with a reason of its own.
#include "kernels/codecs/RawCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Small enough that an allowed picture never trips the fuzzer's memory limit.
constexpr std::uint64_t kPixelLimit = 4u << 20;

class VectorSink : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        const std::uint64_t pixels = std::uint64_t(info.width) * std::uint64_t(info.height);
        if (info.width <= 0 || info.height <= 0 || pixels > kPixelLimit) {
            std::fprintf(stderr, "asked for %d x %d pixels\n", info.width, info.height);
            std::abort();
        }
        m_Rgb.assign(pixels * 3, 0);
        kernels::ImageBuffer buffer;
        buffer.rgb = m_Rgb.data();
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }

private:
    std::vector<std::uint8_t> m_Rgb;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!codecs::raw::Identifies(data, size))
        return 0;
    VectorSink sink;
    const decoder::DecodeOutcome outcome = codecs::raw::Decode(data, size, kPixelLimit, sink);
    if (!outcome.decoded && outcome.reason.rfind("RAW: ", 0) != 0) {
        std::fprintf(stderr, "failed without a reason: \"%s\"\n", outcome.reason.c_str());
        std::abort();
    }
    return 0;
}
