#include "kernels/metadata/ExifEntryCheck.h"

#include "kernels/metadata/MetadataLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <set>

namespace {

using Block = std::vector<unsigned char>;

// The directories whose entries are checked, by the library's group names.
enum Directory { kImage, kPhoto, kGps, kIop, kDirectories };
const char* const kGroupNames[kDirectories] = {"Image", "Photo", "GPSInfo", "Iop"};

constexpr uint16_t kMakeTag = 0x010f;
constexpr uint16_t kModelTag = 0x0110;
constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kGpsPointer = 0x8825;
constexpr uint16_t kIopPointer = 0xa005;
constexpr uint16_t kMakerNoteTag = 0x927c;

// Tags that make the block's structure (other directories, image data, the thumbnail) rather
// than hold a value: the library lays them out anew when it writes, so they are not judged alone.
bool Structural(uint16_t tag) {
    switch (tag) {
    case kExifPointer:
    case kGpsPointer:
    case kIopPointer:
    case 0x014a: // SubIFDs
    case 0x0111: // StripOffsets
    case 0x0117: // StripByteCounts
    case 0x0144: // TileOffsets
    case 0x0145: // TileByteCounts
    case 0x0201: // JPEGInterchangeFormat
    case 0x0202: // JPEGInterchangeFormatLength
        return true;
    default:
        return false;
    }
}

struct RawEntry {
    Directory directory;
    int position;  // within its directory, from 0
    size_t record; // offset of its 12-byte record in the block
    uint16_t tag;
};

class TiffReader {
public:
    explicit TiffReader(const Block& block) : m_Block(block) {
        m_Little = block.size() >= 8 && block[0] == 'I' && block[1] == 'I';
    }

    bool Valid() const {
        return m_Block.size() >= 8 &&
               ((m_Block[0] == 'I' && m_Block[1] == 'I') ||
                (m_Block[0] == 'M' && m_Block[1] == 'M')) &&
               U16(2) == 42;
    }
    bool Little() const { return m_Little; }

    uint16_t U16(size_t at) const {
        return m_Little ? uint16_t(m_Block[at] | m_Block[at + 1] << 8)
                        : uint16_t(m_Block[at] << 8 | m_Block[at + 1]);
    }
    uint32_t U32(size_t at) const {
        return m_Little ? uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16
                        : uint32_t(U16(at)) << 16 | uint32_t(U16(at + 2));
    }

    // The entries of the directory at `offset`, and those of the directories it points to.
    void Walk(size_t offset, Directory directory, std::vector<RawEntry>& entries,
              std::set<size_t>& seen) const {
        if (offset < 8 || offset + 2 > m_Block.size() || !seen.insert(offset).second)
            return;
        const size_t count = U16(offset);
        if (offset + 2 + 12 * count > m_Block.size())
            return;
        for (size_t i = 0; i < count; ++i) {
            const size_t record = offset + 2 + 12 * i;
            const uint16_t tag = U16(record);
            entries.push_back({directory, int(i), record, tag});
            const size_t target = U32(record + 8);
            if (directory == kImage && tag == kExifPointer)
                Walk(target, kPhoto, entries, seen);
            else if (directory == kImage && tag == kGpsPointer)
                Walk(target, kGps, entries, seen);
            else if (directory == kPhoto && tag == kIopPointer)
                Walk(target, kIop, entries, seen);
        }
    }

private:
    const Block& m_Block;
    bool m_Little = true;
};

// Copies of the block in which the first directory holds only chosen entries: their records
// are copied, their values stay where they were, so offsets inside a value (a maker note's)
// still lead to the same bytes.
class Isolator {
public:
    Isolator(const Block& block, const TiffReader& reader)
        : m_Scratch(block), m_End(block.size() + block.size() % 2), m_Reader(reader) {}

    // Whether the library complains about the block holding `entry` and the `context` entries
    // of the first directory (the camera's make and model, which a maker note is read by).
    bool Complains(const RawEntry& entry, const std::vector<const RawEntry*>& context) {
        m_Scratch.resize(m_End);
        std::vector<Record> first;
        for (const RawEntry* known : context)
            if (known->tag != entry.tag)
                first.push_back(Copy(known->record));
        if (entry.directory == kImage) {
            first.push_back(Copy(entry.record));
        } else {
            // The chain of pointers down to the entry's own directory, written from the bottom.
            size_t below = AppendDirectory({Copy(entry.record)});
            if (entry.directory == kIop)
                below = AppendDirectory({Pointer(kIopPointer, below)});
            first.push_back(Pointer(entry.directory == kGps ? kGpsPointer : kExifPointer, below));
        }
        std::sort(first.begin(), first.end(),
                  [](const Record& a, const Record& b) { return a.tag < b.tag; });
        const size_t directory = AppendDirectory(first);
        Put32(m_Scratch.data() + 4, uint32_t(directory));

        MetadataComplaints complaints;
        try {
            Exiv2::ExifData parsed;
            Exiv2::ExifParser::decode(parsed, m_Scratch.data(), uint32_t(m_Scratch.size()));
        } catch (...) {
            return true;
        }
        return complaints.Count() > 0;
    }

private:
    struct Record {
        uint16_t tag;
        unsigned char bytes[12];
    };

    Record Copy(size_t at) const {
        Record record{m_Reader.U16(at), {}};
        std::memcpy(record.bytes, m_Scratch.data() + at, 12);
        return record;
    }

    Record Pointer(uint16_t tag, size_t target) const {
        Record record{tag, {}};
        Put16(record.bytes, tag);
        Put16(record.bytes + 2, 4); // LONG
        Put32(record.bytes + 4, 1);
        Put32(record.bytes + 8, uint32_t(target));
        return record;
    }

    size_t AppendDirectory(const std::vector<Record>& records) {
        const size_t at = m_Scratch.size();
        m_Scratch.resize(at + 2 + 12 * records.size() + 4, 0);
        Put16(m_Scratch.data() + at, uint16_t(records.size()));
        for (size_t i = 0; i < records.size(); ++i)
            std::memcpy(m_Scratch.data() + at + 2 + 12 * i, records[i].bytes, 12);
        return at;
    }

    void Put16(unsigned char* at, uint16_t value) const {
        at[0] = m_Reader.Little() ? uint8_t(value) : uint8_t(value >> 8);
        at[1] = m_Reader.Little() ? uint8_t(value >> 8) : uint8_t(value);
    }
    void Put32(unsigned char* at, uint32_t value) const {
        Put16(at, uint16_t(m_Reader.Little() ? value : value >> 16));
        Put16(at + 2, uint16_t(m_Reader.Little() ? value >> 16 : value));
    }

    Block m_Scratch;
    size_t m_End;
    const TiffReader& m_Reader;
};

bool FromMakerNote(const Exiv2::Exifdatum& datum) {
    const std::string group = datum.groupName();
    return Exiv2::ExifTags::isMakerGroup(group) || group == "MakerNote" ||
           (group == "Photo" && datum.tag() == kMakerNoteTag);
}

} // namespace

namespace {

// The file as ReadExifBlock walks it: from a stream or from memory.
class StreamIn {
public:
    explicit StreamIn(const std::string& path) : m_In(path, std::ios::binary) {}
    int get() { return m_In.get(); }
    bool read(unsigned char* to, size_t n) {
        return bool(m_In.read(reinterpret_cast<char*>(to), std::streamsize(n)));
    }
    void skip(size_t n) { m_In.seekg(std::streamoff(n), std::ios::cur); }

private:
    std::ifstream m_In;
};

class MemoryIn {
public:
    MemoryIn(const unsigned char* data, size_t size) : m_Data(data), m_Size(data ? size : 0) {}
    int get() { return m_At < m_Size ? m_Data[m_At++] : EOF; }
    bool read(unsigned char* to, size_t n) {
        if (n > m_Size - m_At)
            return false;
        std::memcpy(to, m_Data + m_At, n);
        m_At += n;
        return true;
    }
    void skip(size_t n) { m_At = n > m_Size - m_At ? m_Size : m_At + n; }

private:
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

template <class In> std::vector<unsigned char> ReadExifBlock(In& in) {
    unsigned char head[2];
    if (!in.read(head, 2) || head[0] != 0xff || head[1] != 0xd8)
        return {};
    // Segments up to the first picture data; each marker may be padded with 0xff bytes.
    for (int segments = 0; segments < 4096; ++segments) {
        int byte = in.get();
        if (byte != 0xff)
            return {};
        while ((byte = in.get()) == 0xff) {
        }
        if (byte == EOF || byte == 0xd9 || byte == 0xda)
            return {};
        if (byte == 0x01 || (byte >= 0xd0 && byte <= 0xd7))
            continue; // markers without a length
        unsigned char size[2];
        if (!in.read(size, 2))
            return {};
        const size_t length = size_t(size[0]) << 8 | size[1];
        if (length < 2)
            return {};
        if (byte != 0xe1 || length < 2 + 6) {
            in.skip(length - 2);
            continue;
        }
        Block payload(length - 2);
        if (!in.read(payload.data(), payload.size()))
            return {};
        if (std::memcmp(payload.data(), "Exif\0\0", 6) == 0)
            return Block(payload.begin() + 6, payload.end());
    }
    return {};
}

} // namespace

std::vector<unsigned char> ReadJpegExifBlock(const std::string& path) {
    StreamIn in(path);
    return ReadExifBlock(in);
}

std::vector<unsigned char> ReadJpegExifBlock(const unsigned char* data, size_t size) {
    MemoryIn in(data, size);
    return ReadExifBlock(in);
}

void DropMalformedExifEntries(const std::vector<unsigned char>& block, Exiv2::ExifData& exif) {
    const TiffReader reader(block);
    if (!reader.Valid())
        return;
    std::vector<RawEntry> entries;
    std::set<size_t> seen;
    reader.Walk(reader.U32(4), kImage, entries, seen);

    Isolator isolator(block, reader);
    // The make and model lend their context to the others only once they are clean themselves.
    std::vector<const RawEntry*> context;
    std::vector<const RawEntry*> malformed;
    for (const RawEntry& entry : entries) {
        if (entry.directory != kImage || (entry.tag != kMakeTag && entry.tag != kModelTag))
            continue;
        if (isolator.Complains(entry, {}))
            malformed.push_back(&entry);
        else
            context.push_back(&entry);
    }
    for (const RawEntry& entry : entries) {
        const bool contextEntry =
            entry.directory == kImage && (entry.tag == kMakeTag || entry.tag == kModelTag);
        if (!contextEntry && !Structural(entry.tag) && isolator.Complains(entry, context))
            malformed.push_back(&entry);
    }

    for (const RawEntry* bad : malformed) {
        const bool makerNote = bad->directory == kPhoto && bad->tag == kMakerNoteTag;
        for (auto it = exif.begin(); it != exif.end();) {
            const bool same = it->groupName() == kGroupNames[bad->directory] &&
                              it->tag() == bad->tag && it->idx() == bad->position + 1;
            if (same || (makerNote && FromMakerNote(*it)))
                it = exif.erase(it);
            else
                ++it;
        }
    }
}
