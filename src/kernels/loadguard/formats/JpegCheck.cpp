// JPEG: the size in the frame header, found by walking the segments in front of it.
#include "kernels/loadguard/formats/FormatChecks.h"

namespace loadguard::formats {

namespace {

bool IsFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

Problem CheckJpeg(const Fields& f, std::uint64_t limit) {
    // Walks the segments up to the frame header; a thumbnail in front may be large.
    std::uint64_t at = 2;
    for (int segment = 0; segment < 4096; ++segment) {
        std::uint32_t byte;
        if (!f.U8(at, byte) || byte != 0xFF)
            return std::nullopt; // libjpeg reports a broken stream itself
        std::uint32_t marker = 0xFF;
        while (marker == 0xFF) {
            if (!f.U8(++at, marker))
                return std::nullopt;
        }
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or scan data before any frame header
        std::uint32_t length;
        if (!f.U16(at, true, length) || length < 2)
            return std::nullopt;
        if (IsFrameMarker(marker)) {
            std::uint32_t height, width;
            if (!f.U16(at + 3, true, height) || !f.U16(at + 5, true, width))
                return std::nullopt;
            return SizeProblem(width, height, limit);
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace loadguard::formats
