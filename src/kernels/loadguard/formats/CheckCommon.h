#pragma once
// What the checks of every format share: fixed-width fields read from the file, the answer a
// check gives and the one rule on sizes. Internal to loadguard/: only its own files include it.
#include "kernels/loadguard/LoadGuard.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace loadguard::formats {

// Fixed-width fields at absolute offsets; false when the file ends first.
class Fields {
public:
    explicit Fields(const ByteSource& source) : m_Source(source) {}

    std::size_t Read(std::uint64_t at, void* out, std::size_t size) const {
        return m_Source.Read(at, out, size);
    }
    bool Get(std::uint64_t at, void* out, std::size_t size) const {
        return m_Source.Read(at, out, size) == size;
    }
    bool U8(std::uint64_t at, std::uint32_t& v) const {
        std::uint8_t b;
        if (!Get(at, &b, 1))
            return false;
        v = b;
        return true;
    }
    bool U16(std::uint64_t at, bool bigEndian, std::uint32_t& v) const {
        std::uint8_t b[2];
        if (!Get(at, b, 2))
            return false;
        v = bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
        return true;
    }
    bool U32(std::uint64_t at, bool bigEndian, std::uint32_t& v) const {
        std::uint8_t b[4];
        if (!Get(at, b, 4))
            return false;
        v = bigEndian ? std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                            std::uint32_t(b[2]) << 8 | b[3]
                      : std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[1]) << 8 | b[0];
        return true;
    }
    bool StartsWith(const char* magic, std::uint64_t at = 0) const {
        const std::size_t n = std::strlen(magic);
        char buffer[16];
        return n <= sizeof buffer && Get(at, buffer, n) && std::memcmp(buffer, magic, n) == 0;
    }
    std::uint64_t FileSize() const { return m_Source.Size(); }

private:
    const ByteSource& m_Source;
};

// Reads a file front to back a block at a time: walks over whole picture data (RLE runs, LZW
// codes, JPEG scans) cost one read per block rather than one per byte.
class Cursor {
public:
    Cursor(const Fields& f, std::uint64_t at) : m_F(f), m_Start(at) {}

    std::uint64_t At() const { return m_Start + m_Pos; }
    bool Next(std::uint32_t& byte) {
        if (m_Pos == m_Size && !Fill())
            return false;
        byte = m_Block[m_Pos++];
        return true;
    }
    // Moves `n` bytes on; false when that is past the end of the file.
    bool Skip(std::uint64_t n) {
        const std::uint64_t to = At() + n;
        if (to > m_F.FileSize())
            return false;
        if (to - m_Start <= m_Size) {
            m_Pos = std::size_t(to - m_Start);
        } else {
            m_Start = to;
            m_Pos = m_Size = 0;
        }
        return true;
    }
    // Where the next `byte` is within the block, from `At()` on (a fast search for JPEG markers);
    // false when the file ends first, with the cursor then at its end.
    bool Find(std::uint8_t byte) {
        for (;;) {
            if (m_Pos == m_Size && !Fill())
                return false;
            const void* hit = std::memchr(m_Block + m_Pos, byte, m_Size - m_Pos);
            if (hit) {
                m_Pos = std::size_t(static_cast<const std::uint8_t*>(hit) - m_Block);
                return true;
            }
            m_Pos = m_Size;
        }
    }

private:
    bool Fill() {
        m_Start += m_Pos;
        m_Pos = 0;
        m_Size = m_F.Read(m_Start, m_Block, sizeof m_Block);
        return m_Size > 0;
    }
    const Fields& m_F;
    std::uint64_t m_Start;
    std::size_t m_Pos = 0, m_Size = 0;
    std::uint8_t m_Block[16 * 1024];
};

// Why a file is refused, as the end of a sentence (see Verdict::reason); none when it is not.
using Problem = std::optional<std::string>;

inline std::string Size(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The one rule every format shares: a size the program can hold.
inline Problem SizeProblem(std::int64_t width, std::int64_t height, std::uint64_t pixelLimit) {
    if (width < 0 || height < 0)
        return "its header gives a negative size (" + Size(width, height) + ")";
    if (width == 0 || height == 0)
        return "its header gives a size of " + Size(width, height) + " pixels";
    if (width > INT_MAX || height > INT_MAX ||
        std::uint64_t(width) > pixelLimit / std::uint64_t(height))
        return "its size of " + Size(width, height) + " pixels is more than the " +
               std::to_string(pixelLimit / 1000000) + " million pixels this computer can open";
    return std::nullopt;
}

// Printable ASCII, tabs and line ends: the bytes the PNM and XPM readers take as text.
inline bool IsHeaderText(std::uint32_t c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r';
}

} // namespace loadguard::formats
