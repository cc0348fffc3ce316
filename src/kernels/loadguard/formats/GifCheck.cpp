// GIF: the logical screen, and every frame's header and LZW codes as the toolkit's reader
// decodes them.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace loadguard::formats {

namespace {

std::uint64_t ColourTableBytes(std::uint32_t flags) {
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

// The reader's decoder follows any code it is given into its table, also one that names no
// entry yet, and then reads far outside it. So every code of a frame is checked the way a careful
// decoder would: a literal after each clear, then nothing beyond the next free entry.
//
// The reader stops decoding at the end code or an empty sub-block and then reads whatever bytes
// follow as the next blocks: `at` ends where the reader's would, so the walk sees the blocks the
// reader sees. It writes every pixel it decodes, also past the end of its frame: data that holds
// more pixels than the frame is refused.
Problem CheckLzwCodes(const Fields& f, std::uint64_t& at, std::uint32_t codeSize,
                      std::uint64_t pixels) {
    const std::uint32_t clear = 1u << codeSize, end = clear + 1;
    std::uint32_t width = codeSize + 1, next = clear + 2;
    bool havePrevious = false;
    std::uint32_t previous = 0;
    std::vector<std::uint32_t> length(4097, 1); // pixels each code stands for
    std::uint64_t written = 0;
    std::uint32_t bits = 0, bitCount = 0, left = 0; // left: bytes left in this sub-block
    for (;;) {
        // The next code, reading whole bytes only when its bits are needed.
        while (bitCount < width) {
            if (left == 0) {
                // This reader's decoder takes the end of the file for a block length and then
                // reads with a negative length: a frame must not end with the file.
                std::uint32_t size;
                if (!f.U8(at, size))
                    return std::string("it ends inside its picture data");
                ++at;
                if (size == 0)
                    return std::nullopt; // an empty sub-block ends the frame
                std::uint8_t probe;
                if (f.Read(at + size - 1, &probe, 1) != 1)
                    return std::string("it ends inside its picture data");
                left = size;
            }
            std::uint32_t byte = 0;
            f.U8(at, byte);
            ++at;
            --left;
            bits |= byte << bitCount;
            bitCount += 8;
        }
        const std::uint32_t code = bits & ((1u << width) - 1);
        bits >>= width;
        bitCount -= width;
        if (code == end)
            return std::nullopt;
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            havePrevious = false;
            continue;
        }
        std::uint32_t produced;
        if (!havePrevious) {
            if (code >= clear)
                return "its picture data starts with the code " + std::to_string(code) +
                       ", which names no colour";
            produced = 1;
            havePrevious = true;
        } else {
            if (code > next || (code == next && next >= 4096))
                return "its picture data uses the code " + std::to_string(code) +
                       " before it is defined";
            produced = code == next ? length[previous] + 1 : length[code];
            if (next < 4096) {
                length[next] = length[previous] + 1;
                ++next;
            }
            if (next == (1u << width) && width < 12)
                ++width;
        }
        previous = code;
        written += produced;
        if (written > pixels)
            return "its picture data holds more than the " + std::to_string(pixels) +
                   " pixels of its frame";
    }
}

} // namespace

// The toolkit's reader decodes every frame of the file and keeps them all before it hands one
// over, so every frame is checked, block by block as the reader reads them, and the frames
// together must fit where one picture may.
Problem CheckGif(const Fields& f, std::uint64_t limit) {
    std::uint32_t screenWidth, screenHeight, flags;
    if (!f.U16(6, false, screenWidth) || !f.U16(8, false, screenHeight) || !f.U8(10, flags))
        return std::nullopt;
    if (screenWidth * std::uint64_t(screenHeight) > limit)
        return SizeProblem(screenWidth, screenHeight, limit);
    const bool globalColours = (flags & 0x80) != 0;
    std::uint64_t at = 13 + ColourTableBytes(flags);
    auto skipSubBlocks = [&] {
        std::uint32_t length;
        while (f.U8(at, length)) {
            at += 1 + length;
            if (length == 0)
                return;
        }
    };
    std::uint64_t frames = 0, framePixels = 0;
    for (;;) {
        std::uint32_t kind;
        if (!f.U8(at, kind) || kind == 0x3B)
            return std::nullopt;
        ++at;
        if (kind == 0x21) {
            std::uint32_t label;
            if (!f.U8(at, label))
                return std::nullopt;
            ++at;
            if (label == 0xF9)
                at += 6; // the reader takes the control block as six bytes, whatever they say
            else
                skipSubBlocks();
        } else if (kind == 0x2C) {
            std::uint32_t left, top, width, height, frameFlags, codeSize;
            if (!f.U16(at, false, left) || !f.U16(at + 2, false, top) ||
                !f.U16(at + 4, false, width) || !f.U16(at + 6, false, height) ||
                !f.U8(at + 8, frameFlags))
                return std::string("it ends inside a frame header");
            if (Problem p = SizeProblem(width, height, limit))
                return p;
            // The reader decodes its frames outside its buffers for a frame the screen cannot hold.
            if (left + width > screenWidth || top + height > screenHeight)
                return "its frame of " + Size(width, height) + " pixels at " +
                       std::to_string(left) + ", " + std::to_string(top) +
                       " reaches outside its screen of " + Size(screenWidth, screenHeight);
            // The first frame is the one shown; without a colour table its colours would be
            // whatever the reader's palette memory held.
            if (frames == 0 && !globalColours && !(frameFlags & 0x80))
                return std::string("it has no colour table for its picture");
            ++frames;
            framePixels += std::uint64_t(width) * height;
            if (framePixels > limit)
                return "its " + std::to_string(frames) + " frames hold more than the " +
                       std::to_string(limit / 1000000) +
                       " million pixels this computer can open, and its reader keeps them all";
            at += 9 + ColourTableBytes(frameFlags);
            // The reader takes the end of the file for a code size.
            if (!f.U8(at, codeSize))
                return std::string("it ends inside a frame header");
            if (codeSize < 2 || codeSize > 8)
                return "its LZW code size " + std::to_string(codeSize) + " is outside 2 to 8";
            ++at;
            if (Problem p = CheckLzwCodes(f, at, codeSize, std::uint64_t(width) * height))
                return p;
        }
        // Any other byte starts no block: the reader skips it, and so does this walk.
    }
}

} // namespace loadguard::formats
