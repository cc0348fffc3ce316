#pragma once
// The pixel memory the fuzz targets hand the readers: a picture beyond the target's pixel limit,
// or a second picture for one input, is a finding.
#include "kernels/decoder/DecoderHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

class LimitedSink : public decoder::PixelSink {
public:
    explicit LimitedSink(std::uint64_t pixelLimit) : m_Limit(pixelLimit) {}

    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        if (++taken > 1)
            Finding("the sink was asked twice");
        const std::uint64_t pixels = std::uint64_t(info.width) * std::uint64_t(info.height);
        if (info.width <= 0 || info.height <= 0 || pixels > m_Limit) {
            std::fprintf(stderr, "asked for %d x %d pixels\n", info.width, info.height);
            std::abort();
        }
        rgb.resize(pixels * 3);
        alpha.resize(info.alpha ? pixels : 0);
        return {rgb.data(), info.alpha ? alpha.data() : nullptr, info.width, info.height};
    }

    static void Finding(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

    int taken = 0;
    std::vector<std::uint8_t> rgb, alpha;

private:
    std::uint64_t m_Limit;
};
