// JPEG XL: the size header at the start of the codestream, bare or inside the container's first
// codestream box.
#include "kernels/loadguard/formats/FormatChecks.h"

namespace loadguard::formats {

namespace {

// The codestream's fields are packed from the least significant bit of each byte on.
class BitReader {
public:
    BitReader(const Fields& f, std::uint64_t at, std::uint64_t end)
        : m_F(f), m_At(at), m_End(end) {}

    bool Bits(int count, std::uint64_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++m_Bit) {
            const std::uint64_t byteAt = m_At + m_Bit / 8;
            std::uint32_t byte;
            if (byteAt >= m_End || !m_F.U8(byteAt, byte))
                return false;
            value |= std::uint64_t((byte >> (m_Bit % 8)) & 1) << i;
        }
        return true;
    }
    // A side of the picture: a two-bit selector, then 9, 13, 18 or 30 bits of the side less one.
    bool Side(std::uint64_t& side) {
        static const int kWidths[] = {9, 13, 18, 30};
        std::uint64_t selector;
        if (!Bits(2, selector) || !Bits(kWidths[selector], side))
            return false;
        ++side;
        return true;
    }

private:
    const Fields& m_F;
    std::uint64_t m_At, m_End;
    std::uint64_t m_Bit = 0;
};

Problem CheckSizeHeader(const Fields& f, std::uint64_t at, std::uint64_t end, std::uint64_t limit) {
    std::uint32_t first, second;
    if (end - at < 2 || !f.U8(at, first) || !f.U8(at + 1, second) || first != 0xFF ||
        second != 0x0A)
        return std::string("its codestream does not start with a JPEG XL signature");
    BitReader bits(f, at + 2, end);
    std::uint64_t small, height, ratio, width;
    const Problem cut = std::string("its size header is cut off");
    if (!bits.Bits(1, small))
        return cut;
    if (small) {
        if (!bits.Bits(5, height))
            return cut;
        height = (height + 1) * 8;
    } else if (!bits.Side(height)) {
        return cut;
    }
    if (!bits.Bits(3, ratio))
        return cut;
    if (ratio == 0) {
        if (small) {
            if (!bits.Bits(5, width))
                return cut;
            width = (width + 1) * 8;
        } else if (!bits.Side(width)) {
            return cut;
        }
    } else {
        // The width as a fixed ratio of the height.
        static const std::uint64_t kRatios[8][2] = {{1, 1}, {1, 1},  {12, 10}, {4, 3},
                                                    {3, 2}, {16, 9}, {5, 4},   {2, 1}};
        width = height * kRatios[ratio][0] / kRatios[ratio][1];
    }
    return SizeProblem(std::int64_t(width), std::int64_t(height), limit);
}

} // namespace

bool LooksLikeJxl(const Fields& f) {
    static const unsigned char kContainer[12] = {0,   0,   0,    0x0C, 'J',  'X',
                                                 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    unsigned char start[sizeof kContainer];
    return f.StartsWith("\xFF\x0A") ||
           (f.Get(0, start, sizeof start) && std::memcmp(start, kContainer, sizeof start) == 0);
}

Problem CheckJxl(const Fields& f, std::uint64_t limit) {
    const std::uint64_t fileSize = f.FileSize();
    if (f.StartsWith("\xFF\x0A"))
        return CheckSizeHeader(f, 0, fileSize, limit);
    // The container: boxes of a 32-bit size (1: a 64-bit one follows; 0: up to the file's end)
    // and a type, up to the first one holding the codestream.
    std::uint64_t at = 0;
    while (at < fileSize) {
        std::uint32_t size32;
        char type[4];
        if (!f.U32(at, true, size32) || !f.Get(at + 4, type, 4))
            return std::string("a box header is cut off");
        std::uint64_t size = size32, header = 8;
        if (size32 == 1) {
            std::uint32_t high, low;
            if (!f.U32(at + 8, true, high) || !f.U32(at + 12, true, low))
                return std::string("a box header is cut off");
            size = std::uint64_t(high) << 32 | low;
            header = 16;
        } else if (size32 == 0) {
            size = fileSize - at;
        }
        if (size < header)
            return std::string("a box is smaller than its own header");
        if (size > fileSize - at)
            return std::string("a box claims more bytes than the file has");
        const std::string name(type, 4);
        if (name == "jxlc")
            return CheckSizeHeader(f, at + header, at + size, limit);
        // A partial codestream box starts with its sequence number.
        if (name == "jxlp") {
            if (size < header + 4)
                return std::string("its first codestream box is empty");
            return CheckSizeHeader(f, at + header + 4, at + size, limit);
        }
        at += size;
    }
    return std::string("its container holds no codestream");
}

} // namespace loadguard::formats
