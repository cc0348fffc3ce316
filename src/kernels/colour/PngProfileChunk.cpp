#include "kernels/colour/PngProfileChunk.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <zlib.h>

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Any Latin-1 name of 1 to 79 characters will do; this is the one most writers use.
constexpr char kProfileName[] = "ICC profile";

std::uint32_t BigEndian32(const unsigned char* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}

void PutBigEndian32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A whole chunk: length, type, data, CRC of type and data.
std::vector<unsigned char> MakeChunk(const char type[4], const std::vector<unsigned char>& data) {
    std::vector<unsigned char> chunk(12 + data.size());
    PutBigEndian32(chunk.data(), std::uint32_t(data.size()));
    std::memcpy(chunk.data() + 4, type, 4);
    if (!data.empty())
        std::memcpy(chunk.data() + 8, data.data(), data.size());
    const uLong crc = crc32(0L, chunk.data() + 4, uInt(4 + data.size()));
    PutBigEndian32(chunk.data() + 8 + data.size(), std::uint32_t(crc));
    return chunk;
}

} // namespace

bool PutPngProfile(std::vector<unsigned char>& png, const std::vector<unsigned char>& icc) {
    if (icc.empty() || png.size() < sizeof kSignature ||
        std::memcmp(png.data(), kSignature, sizeof kSignature) != 0)
        return false;
    // The whole file is checked before anything changes; only the chunk headers are read.
    std::vector<std::pair<std::size_t, std::size_t>> dropped; // offset, bytes
    std::size_t headerEnd = 0;
    for (std::size_t offset = sizeof kSignature;;) {
        if (png.size() - offset < 12)
            return false;
        const std::uint32_t length = BigEndian32(png.data() + offset);
        if (length > png.size() - offset - 12)
            return false;
        const std::string type(reinterpret_cast<const char*>(png.data() + offset + 4), 4);
        const std::size_t whole = 12 + std::size_t(length);
        if (headerEnd == 0 && type != "IHDR")
            return false;
        if (headerEnd == 0)
            headerEnd = offset + whole;
        else if (type == "iCCP" || type == "sRGB")
            dropped.emplace_back(offset, whole);
        offset += whole;
        if (type == "IEND")
            break;
    }

    std::vector<unsigned char> data(kProfileName, kProfileName + sizeof kProfileName);
    data.push_back(0); // compression method: deflate
    uLongf packed = compressBound(uLong(icc.size()));
    const std::size_t at = data.size();
    data.resize(at + packed);
    if (compress2(data.data() + at, &packed, icc.data(), uLong(icc.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return false;
    data.resize(at + packed);
    const std::vector<unsigned char> chunk = MakeChunk("iCCP", data);

    // In place: an encoder's buffer usually has room, and a photo's PNG is tens of megabytes.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        png.erase(png.begin() + long(it->first), png.begin() + long(it->first + it->second));
    png.insert(png.begin() + long(headerEnd), chunk.begin(), chunk.end());
    return true;
}
