#pragma once
// Camera JPEGs built byte by byte, for metadata a saved copy cannot hold.
//
// A JPEG holds at most 64 KB of EXIF. Camera files stay under that, but a writer may let several
// entries share their bytes, which the metadata library writes out once each: such EXIF read from
// one JPEG no longer fits into the next.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace camerafiles {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

inline void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// EXIF as a little-endian TIFF block: Make "Tester", a maker note of `makerNoteBytes` (none for
// 0) and `sharing` further entries (tags 0xA500 on) that all point at the same `sharedBytes`.
inline Bytes SharedEntryExif(size_t makerNoteBytes, int sharing, size_t sharedBytes) {
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value; // offset of the data, filled in below
    };
    const std::string make = "Tester";
    std::vector<Entry> ifd0 = {{0x010F, 2, uint32_t(make.size() + 1), 0}, {0x8769, 4, 1, 0}};
    std::vector<Entry> photo;
    if (makerNoteBytes > 0)
        photo.push_back({0x927C, 7, uint32_t(makerNoteBytes), 0});
    for (int i = 0; i < sharing; ++i)
        photo.push_back({uint16_t(0xA500 + i), 7, uint32_t(sharedBytes), 0});

    const size_t ifd0At = 8, photoAt = ifd0At + 2 + ifd0.size() * 12 + 4;
    const size_t makeAt = photoAt + 2 + photo.size() * 12 + 4;
    const size_t makerAt = makeAt + make.size() + 1, sharedAt = makerAt + makerNoteBytes;
    Bytes tiff(sharedAt + sharedBytes, 0);
    tiff[0] = 'I';
    tiff[1] = 'I';
    Put16(tiff, 2, 42);
    Put32(tiff, 4, uint32_t(ifd0At));
    ifd0[0].value = uint32_t(makeAt);
    ifd0[1].value = uint32_t(photoAt);
    for (Entry& e : photo)
        e.value = uint32_t(e.tag == 0x927C ? makerAt : sharedAt);
    for (const auto& [at, entries] :
         {std::make_pair(ifd0At, ifd0), std::make_pair(photoAt, photo)}) {
        Put16(tiff, at, uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t e = at + 2 + i * 12;
            Put16(tiff, e, entries[i].tag);
            Put16(tiff, e + 2, entries[i].type);
            Put32(tiff, e + 4, entries[i].count);
            Put32(tiff, e + 8, entries[i].value);
        }
    }
    std::copy(make.begin(), make.end(), tiff.begin() + long(makeAt));
    for (size_t i = 0; i < makerNoteBytes; ++i)
        tiff[makerAt + i] = uint8_t('m' + i % 7);
    for (size_t i = 0; i < sharedBytes; ++i)
        tiff[sharedAt + i] = uint8_t('s' + i % 5);
    return tiff;
}

// Puts `exif` into the JPEG as its first segment after the start marker. False when it does not
// fit into one segment.
inline bool InsertExif(Bytes& jpeg, const Bytes& exif) {
    const std::string header("Exif\0\0", 6);
    const size_t length = 2 + header.size() + exif.size();
    if (length > 0xFFFF || jpeg.size() < 2)
        return false;
    Bytes segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    segment.insert(segment.end(), header.begin(), header.end());
    segment.insert(segment.end(), exif.begin(), exif.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return true;
}

// A maker note that, written again, no longer fits beside the other entries.
inline Bytes OversizedMakerNoteExif() {
    return SharedEntryExif(60000, 10, 1000);
}

} // namespace camerafiles
