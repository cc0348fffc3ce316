// TGA: whether a file without a signature is taken for one, its size, its colour map, and its
// pixel data (raw or run-length encoded) to the end.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

namespace {

bool IsMapped(std::uint32_t imageType) {
    return imageType == 1 || imageType == 9;
}

// Whether the reader's pixel loop for this image type and depth writes an alpha byte for every
// pixel (true), never (false), or only when the image has an alpha channel (both: mapped 8 bits).
enum class AlphaWrites { Always, Never, IfPresent, NotDecoded };

AlphaWrites ReaderWritesAlpha(std::uint32_t imageType, std::uint32_t depth) {
    switch (imageType) {
    case 1:
    case 9:
        return depth == 8    ? AlphaWrites::IfPresent
               : depth == 16 ? AlphaWrites::Always
                             : AlphaWrites::NotDecoded;
    case 2:
    case 10:
        return depth == 16 || depth == 32 ? AlphaWrites::Always
               : depth == 24              ? AlphaWrites::Never
                                          : AlphaWrites::NotDecoded;
    case 3:
    case 11:
        return depth == 16  ? AlphaWrites::Always
               : depth == 8 ? AlphaWrites::Never
                            : AlphaWrites::NotDecoded;
    default:
        return AlphaWrites::NotDecoded;
    }
}

// Walks the pixels the reader reads after the colour map: `count` pixels of `pixelBytes` each,
// raw or in run-length packets. A mapped picture's indices (the first two bytes of a pixel, little
// endian) must name entries of its map.
Problem CheckPixels(const Fields& f, std::uint64_t at, std::uint64_t count,
                    std::uint32_t pixelBytes, bool rle, std::uint64_t mapLength) {
    Cursor in(f, at);
    std::uint64_t done = 0;
    auto pixel = [&]() -> Problem {
        std::uint32_t index = 0, byte;
        for (std::uint32_t i = 0; i < pixelBytes; ++i) {
            if (!in.Next(byte))
                return std::string(kEndsEarly);
            if (i < 2)
                index |= byte << (8 * i);
        }
        if (mapLength > 0 && index >= mapLength)
            return "its pixels name colour " + std::to_string(index) + " of a colour map of " +
                   std::to_string(mapLength);
        return std::nullopt;
    };
    if (!rle) {
        if (mapLength == 0) // nothing to look at in the pixels: only their amount counts
            return at + count * pixelBytes > f.FileSize() ? Problem(kEndsEarly) : std::nullopt;
        for (; done < count; ++done)
            if (Problem p = pixel())
                return p;
        return std::nullopt;
    }
    while (done < count) {
        std::uint32_t packet;
        if (!in.Next(packet))
            return std::string(kEndsEarly);
        const std::uint64_t n = (packet & 0x7F) + 1;
        if (n > count - done)
            return std::string("a run of its pixel data reaches past the end of the picture");
        const std::uint64_t stored = (packet & 0x80) ? 1 : n;
        for (std::uint64_t i = 0; i < stored; ++i)
            if (Problem p = pixel())
                return p;
        done += n;
    }
    return std::nullopt;
}

} // namespace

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
    std::uint32_t idLength, mapType, imageType, mapStart, mapLength, mapBits, xOrigin, yOrigin,
        width, height, depth;
    if (!f.U8(0, idLength) || !f.U8(1, mapType) || !f.U8(2, imageType) ||
        !f.U16(3, false, mapStart) || !f.U16(5, false, mapLength) || !f.U8(7, mapBits) ||
        !f.U16(8, false, xOrigin) || !f.U16(10, false, yOrigin) || !f.U16(12, false, width) ||
        !f.U16(14, false, height) || !f.U8(16, depth))
        return std::nullopt;
    // The reader takes the origin off the size.
    if (Problem p =
            SizeProblem(std::int64_t(width) - xOrigin, std::int64_t(height) - yOrigin, limit))
        return p;
    // The reader looks colour-mapped pixels up in a palette it only has when the file has one.
    if (IsMapped(imageType) && (mapType != 1 || mapLength == 0))
        return std::string("its pixels name colours but it has no colour map");
    // The reader reads a colour map whatever the image type and depth, before it looks at them.
    const bool mapped = mapType == 1;
    std::uint64_t mapBytes = 0;
    if (mapped) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return "its colour map entries of " + std::to_string(mapBits) +
                   " bits are not 15, 16, 24 or 32";
        // The reader stores entry i of the map at i + the first entry's index, in room for the
        // map's length only.
        if (mapStart != 0)
            return "its colour map starts at entry " + std::to_string(mapStart) + ", not 0";
        mapBytes = std::uint64_t(mapLength) * (mapBits == 15 ? 2 : mapBits / 8);
    }
    const AlphaWrites writes = ReaderWritesAlpha(imageType, depth);
    if (writes == AlphaWrites::NotDecoded)
        return std::nullopt; // the reader refuses it after its size and colour map, checked above
    // The reader makes room for alpha from the header alone and then writes it as the pixels'
    // depth says: writing where there is no room crashes it, room left unwritten reaches the
    // picture uninitialised.
    const bool hasAlpha = mapped ? (mapBits == 16 || mapBits == 32) : (depth == 16 || depth == 32);
    if ((writes == AlphaWrites::Always && !hasAlpha) || (writes == AlphaWrites::Never && hasAlpha))
        return std::string("its colour map and pixel depth disagree on transparency");
    const std::uint64_t pixels =
        (std::uint64_t(width) - xOrigin) * (std::uint64_t(height) - yOrigin);
    const std::uint64_t dataAt = 18 + std::uint64_t(idLength) + mapBytes;
    return CheckPixels(f, dataAt, pixels, depth / 8, imageType >= 9,
                       IsMapped(imageType) ? mapLength : 0);
}

} // namespace loadguard::formats
