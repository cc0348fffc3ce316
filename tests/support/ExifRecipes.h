#pragma once
// EXIF blocks written byte by byte, for what the metadata library itself will not write: the same
// tag twice, types it does not know, maker notes that do not parse. The block goes into an APP1
// segment of a JPEG made elsewhere.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace exifrecipe {

using Bytes = std::vector<uint8_t>;

// TIFF field types.
enum Type : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
    kSShort = 8,
    kSRational = 10,
    kFloat = 11,
};

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes value; // in the block's byte order; up to 4 bytes stay in the record
};

struct Tiff {
    Tiff(std::vector<Entry> ifd0_, std::vector<Entry> exif_ = {}, std::vector<Entry> ifd1_ = {},
         bool bigEndian_ = false)
        : ifd0(std::move(ifd0_)), exif(std::move(exif_)), ifd1(std::move(ifd1_)),
          bigEndian(bigEndian_) {}
    std::vector<Entry> ifd0, exif, ifd1;
    bool bigEndian;
};

class Writer {
public:
    explicit Writer(bool big) : m_Big(big) {}
    Bytes U16(uint32_t v) const {
        return m_Big ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
    }
    Bytes U32(uint32_t v) const {
        Bytes hi = U16(v >> 16), lo = U16(v & 0xffff);
        Bytes out = m_Big ? hi : lo;
        const Bytes& second = m_Big ? lo : hi;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    void Set(Bytes& b, size_t at, const Bytes& v) const { std::memcpy(&b[at], v.data(), v.size()); }

    // Writes the directory at the end of `b`, values after it; returns where it starts.
    size_t Directory(Bytes& b, const std::vector<Entry>& entries) const {
        if (b.size() % 2)
            b.push_back(0);
        const size_t at = b.size();
        b.resize(at + 2 + 12 * entries.size() + 4, 0);
        Set(b, at, U16(uint32_t(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const size_t record = at + 2 + 12 * i;
            Set(b, record, U16(e.tag));
            Set(b, record + 2, U16(e.type));
            Set(b, record + 4, U32(e.count));
            if (e.value.size() <= 4) {
                Set(b, record + 8, e.value);
            } else {
                if (b.size() % 2)
                    b.push_back(0);
                Set(b, record + 8, U32(uint32_t(b.size())));
                b.insert(b.end(), e.value.begin(), e.value.end());
            }
        }
        return at;
    }

private:
    bool m_Big;
};

inline Entry Short(uint16_t tag, uint16_t v, bool big = false) {
    return {tag, kShort, 1, Writer(big).U16(v)};
}
inline Entry Long(uint16_t tag, uint32_t v, bool big = false) {
    return {tag, kLong, 1, Writer(big).U32(v)};
}
inline Entry Rational(uint16_t tag, uint32_t n, uint32_t d, bool big = false) {
    Bytes v = Writer(big).U32(n);
    const Bytes dv = Writer(big).U32(d);
    v.insert(v.end(), dv.begin(), dv.end());
    return {tag, kRational, 1, v};
}
inline Entry Ascii(uint16_t tag, const std::string& text) {
    Bytes v(text.begin(), text.end());
    v.push_back(0);
    return {tag, kAscii, uint32_t(v.size()), v};
}

// The TIFF structure: IFD0 (with a pointer to the Exif directory when it has entries), then
// IFD1 when it has entries.
inline Bytes Build(const Tiff& tiff) {
    const Writer w(tiff.bigEndian);
    Bytes b =
        tiff.bigEndian ? Bytes{'M', 'M', 0, 42, 0, 0, 0, 8} : Bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
    std::vector<Entry> ifd0 = tiff.ifd0;
    if (!tiff.exif.empty())
        ifd0.push_back(Long(0x8769, 0, tiff.bigEndian));
    const size_t first = w.Directory(b, ifd0);
    const size_t nextPointer = first + 2 + 12 * ifd0.size();
    if (!tiff.exif.empty()) {
        const size_t exif = w.Directory(b, tiff.exif);
        w.Set(b, nextPointer - 4, w.U32(uint32_t(exif)));
    }
    if (!tiff.ifd1.empty()) {
        const size_t ifd1 = w.Directory(b, tiff.ifd1);
        w.Set(b, nextPointer, w.U32(uint32_t(ifd1)));
    }
    return b;
}

// `jpeg` with the block in an APP1 segment right after its start marker.
inline Bytes WithExif(const Bytes& jpeg, const Bytes& tiff) {
    Bytes out = {0xff, 0xd8, 0xff, 0xe1};
    const size_t length = 2 + 6 + tiff.size();
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
    const char id[6] = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), id, id + 6);
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace exifrecipe
