// ICO and CUR: every image the directory lists, and whether the file is a whole icon.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <algorithm>
#include <string>

namespace loadguard::formats {

Problem CheckIcon(const Fields& f, std::uint64_t limit) {
    std::uint32_t count;
    if (!f.U16(4, false, count))
        return std::nullopt;
    const std::uint32_t checked = std::min<std::uint32_t>(count, 256);
    for (std::uint32_t i = 0; i < checked; ++i) {
        const std::uint64_t entry = 6 + 16 * std::uint64_t(i);
        // The reader sizes its image from whatever it finds where the directory points, also
        // past the end of the file.
        std::uint32_t offset, headerSize;
        if (!f.U32(entry + 12, false, offset))
            return std::string("its directory of images is incomplete");
        if (!f.U32(offset, false, headerSize))
            return "its image " + std::to_string(i + 1) + " lies outside the file";
        if (f.StartsWith("\x89PNG", offset)) {
            std::uint32_t width, height;
            if (f.U32(offset + 16, true, width) && f.U32(offset + 20, true, height))
                if (Problem p = SizeProblem(width, height, limit))
                    return p;
            continue;
        }
        if (Problem p = CheckDib(f, offset, true, limit))
            return p;
    }
    return std::nullopt;
}

// An icon or cursor whose first image is where its directory says: the icon reader then takes it
// and the TGA reader never sees it (a cursor can look like an uncompressed TGA).
bool PlausibleIcon(const Fields& f) {
    std::uint32_t offset, headerSize, size;
    if (!f.U32(18, false, offset))
        return false;
    if (f.StartsWith("\x89PNG", offset))
        return f.U32(offset + 20, true, size);
    return f.U32(offset, false, headerSize) && headerSize == 40 && f.U32(offset + 36, false, size);
}

} // namespace loadguard::formats
