// TIFF: the width and height tags of the first image directory.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <algorithm>
#include <optional>

namespace loadguard::formats {

Problem CheckTiff(const Fields& f, bool bigEndian, std::uint64_t limit) {
    std::uint32_t directory, entries;
    if (!f.U32(4, bigEndian, directory) || !f.U16(directory, bigEndian, entries))
        return std::nullopt; // libtiff reports a missing directory itself
    std::optional<std::int64_t> width, height;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(entries, 4096); ++i) {
        const std::uint64_t entry = std::uint64_t(directory) + 2 + 12 * std::uint64_t(i);
        std::uint32_t tag, type, value;
        if (!f.U16(entry, bigEndian, tag) || !f.U16(entry + 2, bigEndian, type))
            break;
        if (tag != 256 && tag != 257)
            continue;
        if (type == 3) { // SHORT, left-justified in the value field
            if (!f.U16(entry + 8, bigEndian, value))
                break;
        } else if (!f.U32(entry + 8, bigEndian, value)) {
            break;
        }
        (tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        return std::nullopt;
    return SizeProblem(*width, *height, limit);
}

} // namespace loadguard::formats
