// BMP: the size in a device-independent bitmap header, also the one of each image of an icon.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <cstdint>
#include <string>

namespace loadguard::formats {

// A device-independent bitmap header at `at` (a BMP file's, or one image of an icon, which stores
// twice its height: image and mask).
Problem CheckDib(const Fields& f, std::uint64_t at, bool iconHeight, std::uint64_t limit) {
    std::uint32_t headerSize;
    if (!f.U32(at, false, headerSize))
        return std::nullopt;
    std::int64_t width, height;
    if (headerSize == 12) {
        std::uint32_t w, h;
        if (!f.U16(at + 4, false, w) || !f.U16(at + 6, false, h))
            return std::nullopt;
        width = w;
        height = h;
    } else {
        std::uint32_t w, h;
        if (!f.U32(at + 4, false, w) || !f.U32(at + 8, false, h))
            return std::nullopt;
        width = std::int32_t(w);
        height = std::int32_t(h);
        // A negative height only means the rows are stored top-down.
        if (height < 0 && height != INT32_MIN)
            height = -height;
    }
    if (iconHeight)
        height /= 2;
    return SizeProblem(width, height, limit);
}

} // namespace loadguard::formats

namespace loadguard::formats {

namespace {

// Run-length data (8 or 4 bits a pixel) to its end-of-bitmap code, or to its last line.
Problem CheckBmpRuns(const Fields& f, std::uint64_t at, std::uint64_t lines, bool fourBits) {
    Cursor in(f, at);
    std::uint64_t line = 0;
    while (line < lines) {
        std::uint32_t count, value;
        if (!in.Next(count) || !in.Next(value))
            return std::string(kEndsEarly);
        if (count != 0)
            continue; // a run of one value
        if (value == 0) {
            ++line;
        } else if (value == 1) {
            return std::nullopt; // the end of the bitmap
        } else if (value == 2) {
            std::uint32_t dx, dy;
            if (!in.Next(dx) || !in.Next(dy))
                return std::string(kEndsEarly);
            line += dy;
        } else {
            // `value` pixels stored as they are, padded to a whole number of 16-bit words.
            const std::uint64_t bytes = fourBits ? (value + 1) / 2 : value;
            if (!in.Skip((bytes + 1) & ~std::uint64_t(1)))
                return std::string(kEndsEarly);
        }
    }
    return std::nullopt;
}

} // namespace

Problem CheckBmpData(const Fields& f) {
    std::uint32_t dataAt, headerSize, bits, compression = 0;
    std::int64_t width, height;
    if (!f.U32(10, false, dataAt) || !f.U32(14, false, headerSize))
        return std::nullopt;
    if (headerSize == 12) {
        std::uint32_t w, h;
        if (!f.U16(18, false, w) || !f.U16(20, false, h) || !f.U16(24, false, bits))
            return std::nullopt;
        width = w;
        height = h;
    } else {
        std::uint32_t w, h;
        if (!f.U32(18, false, w) || !f.U32(22, false, h) || !f.U16(28, false, bits) ||
            !f.U32(30, false, compression))
            return std::nullopt;
        width = std::int32_t(w);
        height = std::int32_t(h);
        if (height < 0)
            height = -height;
    }
    if (width <= 0 || height <= 0)
        return std::nullopt; // the size check has spoken
    // Uncompressed (plain or with bit fields): every line padded to whole 32-bit words. Other
    // depths and compressions the reader refuses by itself.
    if ((compression == 0 || compression == 3) &&
        (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        const std::uint64_t line = (std::uint64_t(width) * bits + 31) / 32 * 4;
        return std::uint64_t(dataAt) + line * std::uint64_t(height) > f.FileSize()
                   ? Problem(kEndsEarly)
                   : std::nullopt;
    }
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4))
        return CheckBmpRuns(f, dataAt, std::uint64_t(height), compression == 2);
    return std::nullopt;
}

} // namespace loadguard::formats
