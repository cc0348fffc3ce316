#include "kernels/colour/PngProfileChunk.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <zlib.h>

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Any Latin-1 name of 1 to 79 characters will do; this is the one most writers use.
constexpr char kProfileName[] = "ICC profile";

std::uint32_t BigEndian32(const unsigned char* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}

void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendChunk(std::vector<unsigned char>& out, const char type[4],
                 const std::vector<unsigned char>& data) {
    PutBigEndian32(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, uInt(4 + data.size()));
    PutBigEndian32(out, std::uint32_t(crc));
}

} // namespace

bool PutPngProfile(std::vector<unsigned char>& png, const std::vector<unsigned char>& icc) {
    if (icc.empty() || png.size() < sizeof kSignature ||
        std::memcmp(png.data(), kSignature, sizeof kSignature) != 0)
        return false;
    std::vector<unsigned char> chunk(kProfileName, kProfileName + sizeof kProfileName);
    chunk.push_back(0); // compression method: deflate
    uLongf packed = compressBound(uLong(icc.size()));
    const std::size_t at = chunk.size();
    chunk.resize(at + packed);
    if (compress2(chunk.data() + at, &packed, icc.data(), uLong(icc.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return false;
    chunk.resize(at + packed);

    std::vector<unsigned char> out(png.begin(), png.begin() + long(sizeof kSignature));
    std::size_t offset = sizeof kSignature;
    bool sawHeader = false, sawEnd = false;
    while (!sawEnd) {
        if (png.size() - offset < 12)
            return false;
        const std::uint32_t length = BigEndian32(png.data() + offset);
        if (length > png.size() - offset - 12)
            return false;
        const std::string type(reinterpret_cast<const char*>(png.data() + offset + 4), 4);
        const std::size_t whole = 12 + std::size_t(length);
        if (!sawHeader && type != "IHDR")
            return false;
        if (type != "iCCP" && type != "sRGB")
            out.insert(out.end(), png.begin() + long(offset), png.begin() + long(offset + whole));
        if (type == "IHDR" && !sawHeader) {
            sawHeader = true;
            AppendChunk(out, "iCCP", chunk);
        }
        sawEnd = type == "IEND";
        offset += whole;
    }
    png.swap(out);
    return true;
}
