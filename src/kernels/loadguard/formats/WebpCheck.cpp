// WebP: the size in the first chunk's bitstream header (VP8 lossy, VP8L lossless) or the canvas of
// an extended file (VP8X), which must agree with the picture in it.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <cstring>

namespace loadguard::formats {

namespace {

// Where the RIFF chunks start, and how many of them the walk looks at at most: a file of many
// tiny chunks must not make the check slow.
constexpr std::uint64_t kFirstChunk = 12;
constexpr int kMaxChunks = 4096;

struct Chunk {
    char id[4];
    std::uint32_t length = 0;
    std::uint64_t data = 0; // where its data starts
};

bool ChunkAt(const Fields& f, std::uint64_t at, Chunk& chunk) {
    if (!f.Get(at, chunk.id, 4) || !f.U32(at + 4, false, chunk.length))
        return false;
    chunk.data = at + 8;
    return true;
}

bool Is(const Chunk& chunk, const char* id) {
    return std::memcmp(chunk.id, id, 4) == 0;
}

// The size a VP8 (lossy) or VP8L (lossless) bitstream whose data starts at `at` gives.
Problem BitstreamSize(const Fields& f, const Chunk& chunk, std::int64_t& width,
                      std::int64_t& height) {
    if (Is(chunk, "VP8 ")) {
        std::uint32_t tag, w, h;
        if (!f.U8(chunk.data, tag) || !f.U16(chunk.data + 6, false, w) ||
            !f.U16(chunk.data + 8, false, h))
            return std::string("its lossy picture's header is cut short");
        if ((tag & 1) != 0)
            return std::string("its lossy picture does not start with a key frame");
        if (!f.StartsWith("\x9d\x01\x2a", chunk.data + 3))
            return std::string("its lossy picture's header is damaged");
        width = w & 0x3FFF; // the top two bits are a scale the decoder ignores
        height = h & 0x3FFF;
        return std::nullopt;
    }
    std::uint32_t signature, bits;
    if (!f.U8(chunk.data, signature) || !f.U32(chunk.data + 1, false, bits))
        return std::string("its lossless picture's header is cut short");
    if (signature != 0x2F || (bits >> 29) != 0)
        return std::string("its lossless picture's header is damaged");
    width = std::int64_t(bits & 0x3FFF) + 1;
    height = std::int64_t((bits >> 14) & 0x3FFF) + 1;
    return std::nullopt;
}

} // namespace

Problem CheckWebp(const Fields& f, std::uint64_t limit) {
    Chunk first;
    if (!ChunkAt(f, kFirstChunk, first))
        return std::string("its header is cut short");
    std::int64_t width = 0, height = 0;
    if (Is(first, "VP8 ") || Is(first, "VP8L")) {
        if (Problem p = BitstreamSize(f, first, width, height))
            return p;
        return SizeProblem(width, height, limit);
    }
    if (!Is(first, "VP8X"))
        return std::string("its first chunk is not a WebP picture's");
    std::uint32_t flags, w0, w1, h0, h1;
    if (first.length < 10 || !f.U8(first.data, flags) || !f.U16(first.data + 4, false, w0) ||
        !f.U8(first.data + 6, w1) || !f.U16(first.data + 7, false, h0) || !f.U8(first.data + 9, h1))
        return std::string("its extended header is cut short");
    width = std::int64_t(w0 | w1 << 16) + 1;
    height = std::int64_t(h0 | h1 << 16) + 1;
    if (Problem p = SizeProblem(width, height, limit))
        return p;
    const bool animated = (flags & 0x02) != 0;
    // Every picture in the file must fit the canvas: a still one is as large as it, each frame of
    // an animation lies within it.
    std::uint64_t at = first.data + first.length + (first.length & 1);
    for (int n = 0; n < kMaxChunks; ++n) {
        Chunk chunk;
        if (!ChunkAt(f, at, chunk))
            return animated ? Problem() : Problem("it ends before its picture");
        if (!animated && (Is(chunk, "VP8 ") || Is(chunk, "VP8L"))) {
            std::int64_t w = 0, h = 0;
            if (Problem p = BitstreamSize(f, chunk, w, h))
                return p;
            if (w != width || h != height)
                return "its picture of " + Size(w, h) + " pixels does not fill its canvas of " +
                       Size(width, height);
            return std::nullopt;
        }
        if (animated && Is(chunk, "ANMF")) {
            std::uint32_t x0, x1, y0, y1, fw0, fw1, fh0, fh1;
            if (!f.U16(chunk.data, false, x0) || !f.U8(chunk.data + 2, x1) ||
                !f.U16(chunk.data + 3, false, y0) || !f.U8(chunk.data + 5, y1) ||
                !f.U16(chunk.data + 6, false, fw0) || !f.U8(chunk.data + 8, fw1) ||
                !f.U16(chunk.data + 9, false, fh0) || !f.U8(chunk.data + 11, fh1))
                return std::string("an animation frame's header is cut short");
            const std::int64_t x = 2 * std::int64_t(x0 | x1 << 16);
            const std::int64_t y = 2 * std::int64_t(y0 | y1 << 16);
            const std::int64_t w = std::int64_t(fw0 | fw1 << 16) + 1;
            const std::int64_t h = std::int64_t(fh0 | fh1 << 16) + 1;
            if (x + w > width || y + h > height)
                return "an animation frame of " + Size(w, h) +
                       " pixels lies outside its canvas of " + Size(width, height);
        }
        at = chunk.data + chunk.length + (chunk.length & 1);
    }
    return std::nullopt;
}

} // namespace loadguard::formats
