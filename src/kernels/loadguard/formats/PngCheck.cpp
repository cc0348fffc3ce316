// PNG: the size in the IHDR chunk.
#include "kernels/loadguard/formats/FormatChecks.h"

namespace loadguard::formats {

Problem CheckPng(const Fields& f, std::uint64_t limit) {
    std::uint32_t width, height;
    if (!f.StartsWith("IHDR", 12) || !f.U32(16, true, width) || !f.U32(20, true, height))
        return std::nullopt; // libpng refuses a file without a header by itself
    return SizeProblem(width, height, limit);
}

} // namespace loadguard::formats
