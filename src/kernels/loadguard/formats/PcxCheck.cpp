// PCX: the size from the window in the header, the length of a line, and the picture data (raw or
// run-length encoded) to the end.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

namespace {

constexpr std::uint64_t kHeaderBytes = 128;
// An 8-bit picture ends with a marker byte and a palette of 256 colours.
constexpr std::uint64_t kPaletteBytes = 769;

// The reader decodes one line of all planes at a time into a buffer of that size and does not
// stop a run at its end: every run must end within its line.
Problem CheckRuns(const Fields& f, std::uint64_t dataEnd, std::uint64_t lineBytes,
                  std::uint64_t lines) {
    Cursor in(f, kHeaderBytes);
    for (std::uint64_t line = 0; line < lines; ++line) {
        for (std::uint64_t left = lineBytes; left > 0;) {
            std::uint32_t byte, value;
            if (in.At() >= dataEnd || !in.Next(byte))
                return std::string(kEndsEarly);
            std::uint64_t count = 1;
            if ((byte & 0xC0) == 0xC0) {
                count = byte & 0x3F;
                if (in.At() >= dataEnd || !in.Next(value))
                    return std::string(kEndsEarly);
            }
            if (count > left)
                return "a run of its picture data reaches past the end of line " +
                       std::to_string(line + 1);
            left -= count;
        }
    }
    return std::nullopt;
}

} // namespace

Problem CheckPcx(const Fields& f, std::uint64_t limit) {
    std::uint32_t version, encoding, bits, xMin, yMin, xMax, yMax, planes, lineBytes;
    if (!f.U8(1, version) || !f.U8(2, encoding) || !f.U8(3, bits) || !f.U16(4, false, xMin) ||
        !f.U16(6, false, yMin) || !f.U16(8, false, xMax) || !f.U16(10, false, yMax) ||
        !f.U8(65, planes) || !f.U16(66, false, lineBytes))
        return std::string("its header is incomplete");
    const std::int64_t width = std::int64_t(xMax) - xMin + 1,
                       height = std::int64_t(yMax) - yMin + 1;
    if (Problem p = SizeProblem(width, height, limit))
        return p;
    // The reader takes 8 bits in 1 plane (with a palette) or 3 planes, from version 5 on, and
    // refuses anything else before reading pixels.
    if (version < 5 || bits != 8 || (planes != 1 && planes != 3))
        return std::nullopt;
    // It reads a line's `width` pixels of every plane from the line's bytes.
    if (lineBytes < std::uint64_t(width))
        return "its lines of " + std::to_string(lineBytes) +
               " bytes are shorter than its width of " + std::to_string(width) + " pixels";
    const std::uint64_t size = f.FileSize();
    const std::uint64_t trailer = planes == 1 ? kPaletteBytes : 0;
    if (size < kHeaderBytes + trailer)
        return std::string(kEndsEarly);
    const std::uint64_t dataEnd = size - trailer;
    const std::uint64_t line = std::uint64_t(lineBytes) * planes;
    if (encoding == 0)
        return kHeaderBytes + line * std::uint64_t(height) > dataEnd ? Problem(kEndsEarly)
                                                                     : std::nullopt;
    return CheckRuns(f, dataEnd, line, std::uint64_t(height));
}

} // namespace loadguard::formats
