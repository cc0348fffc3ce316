// TGA: whether a file without a signature is taken for one, its size and its colour map.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

// TGA has no signature: the toolkit takes a file whose colour map type is 0 or 1, whose image
// type is anything but 0, 32 and 33, and whose depth is 8, 16, 24 or 32 bits.
bool LooksLikeTga(const Fields& f) {
    std::uint32_t mapType, imageType, depth;
    if (!f.U8(1, mapType) || !f.U8(2, imageType) || !f.U8(16, depth))
        return false;
    const bool knownDepth = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    return mapType <= 1 && imageType != 0 && imageType != 32 && imageType != 33 && knownDepth;
}

Problem CheckTga(const Fields& f, std::uint64_t limit) {
    std::uint32_t width, height, mapType, imageType, mapLength;
    if (!f.U16(12, false, width) || !f.U16(14, false, height) || !f.U8(1, mapType) ||
        !f.U8(2, imageType) || !f.U16(5, false, mapLength))
        return std::nullopt;
    if (Problem p = SizeProblem(width, height, limit))
        return p;
    // The reader looks colour-mapped pixels up in a palette it only has when the file has one.
    if ((imageType == 1 || imageType == 9) && (mapType != 1 || mapLength == 0))
        return std::string("its pixels name colours but it has no colour map");
    return std::nullopt;
}

} // namespace loadguard::formats
