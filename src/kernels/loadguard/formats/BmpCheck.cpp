// BMP: the size in a device-independent bitmap header, also the one of each image of an icon.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <cstdint>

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
