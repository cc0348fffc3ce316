#include "kernels/metadata/CameraMetadata.h"

#include "kernels/files/AtomicFileWrite.h"
#include "kernels/metadata/ExifEntryCheck.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <cstdint>
#include <memory>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

struct CameraMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

namespace {

std::vector<Exiv2::byte> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<Exiv2::byte>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

template <class Data, class Key> void SetIfPresent(Data& data, const char* key, long value) {
    const auto it = data.findKey(Key(key));
    if (it != data.end())
        it->setValue(std::to_string(value));
}

constexpr uint16_t kOrientationTag = 0x0112;

// The saved pixels are upright: one orientation, in IFD0, says so. Copies of the tag elsewhere
// (the Exif or GPS directory, other images' directories) go, so no reader finds another value;
// maker notes keep theirs, which only the camera's own software reads.
void MarkUpright(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->tag() == kOrientationTag && !Exiv2::ExifTags::isMakerGroup(it->groupName()))
            it = exif.erase(it);
        else
            ++it;
    }
    exif["Exif.Image.Orientation"] = uint16_t(1);
}

// The metadata as it belongs to the saved picture.
CameraMetadata::Data Adapted(const CameraMetadata::Data& source, int width, int height) {
    CameraMetadata::Data data = source;
    // The thumbnail would show the old picture; IFD1 goes with it, its orientation included.
    Exiv2::ExifThumb(data.exif).erase();
    MarkUpright(data.exif);
    using Exif = Exiv2::ExifKey;
    using Xmp = Exiv2::XmpKey;
    SetIfPresent<Exiv2::ExifData, Exif>(data.exif, "Exif.Photo.PixelXDimension", width);
    SetIfPresent<Exiv2::ExifData, Exif>(data.exif, "Exif.Photo.PixelYDimension", height);
    SetIfPresent<Exiv2::ExifData, Exif>(data.exif, "Exif.Image.ImageWidth", width);
    SetIfPresent<Exiv2::ExifData, Exif>(data.exif, "Exif.Image.ImageLength", height);
    SetIfPresent<Exiv2::XmpData, Xmp>(data.xmp, "Xmp.tiff.Orientation", 1);
    SetIfPresent<Exiv2::XmpData, Xmp>(data.xmp, "Xmp.exif.PixelXDimension", width);
    SetIfPresent<Exiv2::XmpData, Xmp>(data.xmp, "Xmp.exif.PixelYDimension", height);
    SetIfPresent<Exiv2::XmpData, Xmp>(data.xmp, "Xmp.tiff.ImageWidth", width);
    SetIfPresent<Exiv2::XmpData, Xmp>(data.xmp, "Xmp.tiff.ImageLength", height);
    return data;
}

// Maker notes are the part most often too large for a JPEG segment or in a layout the library
// cannot write back; the rest of the EXIF is still worth keeping without them.
void DropMakerNotes(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        if (Exiv2::ExifTags::isMakerGroup(it->groupName()) || it->key() == "Exif.Photo.MakerNote")
            it = exif.erase(it);
        else
            ++it;
    }
}

// Why the library refused to write metadata, gathered over several attempts.
struct Refusals {
    bool tooLarge = false; // for the format's size limits
    bool other = false;
};

// The file's bytes with `data` in them, or nothing when the library refuses.
std::vector<Exiv2::byte> WithMetadata(const Exiv2::byte* file, size_t size,
                                      const CameraMetadata::Data& data, Refusals& refusals) {
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file, long(size));
        if (!image.get())
            return {};
        image->readMetadata();
        image->setExifData(data.exif);
        image->setIptcData(data.iptc);
        image->setXmpData(data.xmp);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        const long written = io.open() == 0 ? io.size() : 0;
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(written);
        io.close();
        if (buffer.size_ == written && written > 0)
            return std::vector<Exiv2::byte>(buffer.pData_, buffer.pData_ + written);
    } catch (const Exiv2::AnyError& e) {
        if (e.code() == Exiv2::kerTooLargeJpegSegment) {
            refusals.tooLarge = true;
            return {};
        }
    } catch (...) {
    }
    refusals.other = true;
    return {};
}

bool HasMakerNotes(const Exiv2::ExifData& exif) {
    for (const auto& datum : exif)
        if (Exiv2::ExifTags::isMakerGroup(datum.groupName()) ||
            datum.key() == "Exif.Photo.MakerNote")
            return true;
    return false;
}

// The library drops single EXIF entries larger than this, unasked, from EXIF too large for a JPEG.
constexpr long kLargeEntry = 4096;

// What of `wanted` the written file lacks, in the user's words.
std::vector<std::string> Missing(const CameraMetadata::Data& wanted, const Exiv2::byte* file,
                                 size_t size) {
    CameraMetadata::Data written;
    if (size > 0) {
        try {
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file, long(size));
            if (!image.get())
                return {};
            image->readMetadata();
            written.exif = image->exifData();
            written.iptc = image->iptcData();
            written.xmp = image->xmpData();
        } catch (...) {
            // The library writes some metadata it cannot read back (EXIF beyond 64 KB in a PNG
            // text chunk); it is in the file, and nothing can be said to be missing.
            return {};
        }
    }
    std::vector<std::string> missing;
    if (!wanted.exif.empty() && written.exif.empty()) {
        missing.push_back("the EXIF data");
    } else {
        if (HasMakerNotes(wanted.exif) && !HasMakerNotes(written.exif))
            missing.push_back("the EXIF maker notes");
        for (const auto& datum : wanted.exif) {
            if (datum.size() > kLargeEntry && !Exiv2::ExifTags::isMakerGroup(datum.groupName()) &&
                datum.key() != "Exif.Photo.MakerNote" &&
                written.exif.findKey(Exiv2::ExifKey(datum.key())) == written.exif.end())
                missing.push_back("the EXIF entry " + datum.tagName());
        }
    }
    if (!wanted.iptc.empty() && written.iptc.empty())
        missing.push_back("the IPTC data");
    if (!wanted.xmp.empty() && written.xmp.empty())
        missing.push_back("the XMP data");
    return missing;
}

} // namespace

CameraMetadata::CameraMetadata() = default;
CameraMetadata::~CameraMetadata() = default;
CameraMetadata::CameraMetadata(const CameraMetadata&) = default;
CameraMetadata& CameraMetadata::operator=(const CameraMetadata&) = default;

namespace {

// Reads the metadata of the JPEG `image` opens; `exifBlock` gives the file's EXIF block when
// the library found fault somewhere and each entry is then judged on its own.
template <class Open, class ExifBlock>
CameraMetadata::Data* ReadJpegMetadata(Open open, ExifBlock exifBlock, bool jpegOnly = true) {
    PrepareMetadataLibrary();
    try {
        Exiv2::Image::AutoPtr image = open();
        if (!image.get() || (jpegOnly && image->imageType() != Exiv2::ImageType::jpeg))
            return nullptr;
        MetadataComplaints complaints;
        image->readMetadata();
        auto data = std::make_unique<CameraMetadata::Data>();
        data->exif = image->exifData();
        if (complaints.Count() > 0 && !data->exif.empty())
            DropMalformedExifEntries(exifBlock(), data->exif);
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        if (!data->exif.empty() || !data->iptc.empty() || !data->xmp.empty())
            return data.release();
    } catch (...) {
        // Unreadable metadata is as good as none.
    }
    return nullptr;
}

void AppendPart(std::vector<unsigned char>& out, const unsigned char* data, size_t size) {
    const uint32_t length = uint32_t(size);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(length >> shift));
    out.insert(out.end(), data, data + size);
}

// The next part of a serialised block, or false when the block ends or lies.
bool NextPart(const unsigned char*& at, const unsigned char* end, const unsigned char*& part,
              uint32_t& length) {
    if (end - at < 4)
        return false;
    length = 0;
    for (int i = 0; i < 4; ++i)
        length |= uint32_t(at[i]) << (8 * i);
    at += 4;
    if (uint64_t(end - at) < length)
        return false;
    part = at;
    at += length;
    return true;
}

} // namespace

CameraMetadata CameraMetadata::ReadFromJpeg(const std::string& path) {
    CameraMetadata metadata;
    Data* data = ReadJpegMetadata([&] { return Exiv2::ImageFactory::open(path, false); },
                                  [&] { return ReadJpegExifBlock(path); });
    metadata.m_Data.reset(data);
    return metadata;
}

CameraMetadata CameraMetadata::ReadFromJpegBytes(const unsigned char* data, size_t size) {
    CameraMetadata metadata;
    if (!data || size == 0 || size > size_t(0x7fffffff))
        return metadata;
    Data* read = ReadJpegMetadata([&] { return Exiv2::ImageFactory::open(data, long(size)); },
                                  [&] { return ReadJpegExifBlock(data, size); });
    metadata.m_Data.reset(read);
    return metadata;
}

CameraMetadata CameraMetadata::ReadFromPhotoBytes(const unsigned char* data, size_t size) {
    CameraMetadata metadata;
    if (!data || size == 0 || size > size_t(0x7fffffff))
        return metadata;
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    if (jpeg)
        return ReadFromJpegBytes(data, size);
    // Outside JPEG no second reading of single entries exists: what the library complains of
    // is dropped as a whole.
    Data* read = ReadJpegMetadata([&] { return Exiv2::ImageFactory::open(data, long(size)); },
                                  [] { return std::vector<unsigned char>(); }, false);
    metadata.m_Data.reset(read);
    return metadata;
}

std::vector<unsigned char> CameraMetadata::ExifForEncoder(int width, int height) const {
    std::vector<unsigned char> out;
    if (!m_Data || m_Data->exif.empty() || width <= 0 || height <= 0)
        return out;
    PrepareMetadataLibrary();
    try {
        Data adapted = Adapted(*m_Data, width, height);
        Exiv2::MemIo io;
        Exiv2::IptcData noIptc;
        Exiv2::XmpData noXmp;
        Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::littleEndian, adapted.exif, noIptc, noXmp);
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf bytes = io.read(long(io.size()));
        out.assign(bytes.pData_, bytes.pData_ + bytes.size_);
    } catch (...) {
        out.clear();
    }
    return out;
}

std::string CameraMetadata::XmpForEncoder(int width, int height) const {
    std::string xmp;
    if (!m_Data || m_Data->xmp.empty() || width <= 0 || height <= 0)
        return xmp;
    PrepareMetadataLibrary();
    try {
        Data adapted = Adapted(*m_Data, width, height);
        if (Exiv2::XmpParser::encode(xmp, adapted.xmp) != 0)
            xmp.clear();
    } catch (...) {
        xmp.clear();
    }
    return xmp;
}

std::vector<unsigned char> CameraMetadata::Serialise() const {
    std::vector<unsigned char> out;
    if (!m_Data)
        return out;
    PrepareMetadataLibrary();
    try {
        // As a TIFF structure: the JPEG form would drop what exceeds a JPEG segment, which the
        // save decides on (and reports) itself.
        Exiv2::Blob exif;
        if (!m_Data->exif.empty()) {
            Exiv2::MemIo io;
            Exiv2::ExifData copy = m_Data->exif;
            Exiv2::IptcData noIptc;
            Exiv2::XmpData noXmp;
            Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::littleEndian, copy, noIptc, noXmp);
            io.seek(0, Exiv2::BasicIo::beg);
            const Exiv2::DataBuf bytes = io.read(long(io.size()));
            exif.assign(bytes.pData_, bytes.pData_ + bytes.size_);
        }
        const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(m_Data->iptc);
        std::string xmp;
        if (!m_Data->xmp.empty() && Exiv2::XmpParser::encode(xmp, m_Data->xmp) != 0)
            xmp.clear();
        AppendPart(out, exif.data(), exif.size());
        AppendPart(out, iptc.pData_, size_t(iptc.size_ > 0 ? iptc.size_ : 0));
        AppendPart(out, reinterpret_cast<const unsigned char*>(xmp.data()), xmp.size());
    } catch (...) {
        out.clear();
    }
    return out;
}

CameraMetadata CameraMetadata::FromSerialised(const unsigned char* data, size_t size) {
    CameraMetadata metadata;
    if (!data || size == 0)
        return metadata;
    PrepareMetadataLibrary();
    const unsigned char* at = data;
    const unsigned char* end = data + size;
    const unsigned char* parts[3];
    uint32_t lengths[3];
    for (int i = 0; i < 3; ++i)
        if (!NextPart(at, end, parts[i], lengths[i]))
            return metadata;
    if (at != end)
        return metadata;
    auto read = std::make_shared<Data>();
    // Each part on its own: one that does not parse costs only itself.
    try {
        if (lengths[0] > 0) {
            Exiv2::IptcData ignoredIptc;
            Exiv2::XmpData ignoredXmp;
            Exiv2::TiffParser::decode(read->exif, ignoredIptc, ignoredXmp, parts[0], lengths[0]);
        }
    } catch (...) {
        read->exif.clear();
    }
    try {
        if (lengths[1] > 0 && Exiv2::IptcParser::decode(read->iptc, parts[1], lengths[1]) != 0)
            read->iptc.clear();
    } catch (...) {
        read->iptc.clear();
    }
    try {
        if (lengths[2] > 0 &&
            Exiv2::XmpParser::decode(
                read->xmp, std::string(reinterpret_cast<const char*>(parts[2]), lengths[2])) != 0)
            read->xmp.clear();
    } catch (...) {
        read->xmp.clear();
    }
    if (!read->exif.empty() || !read->iptc.empty() || !read->xmp.empty())
        metadata.m_Data = std::move(read);
    return metadata;
}

bool CameraMetadata::Empty() const {
    return !m_Data;
}

const Exiv2::ExifData* CameraMetadata::Exif() const {
    return m_Data && !m_Data->exif.empty() ? &m_Data->exif : nullptr;
}

CarriedMetadata CameraMetadata::CarryInto(const unsigned char* file, size_t size, int width,
                                          int height) const {
    CarriedMetadata carried;
    if (!m_Data || !file || size == 0 || size > size_t(0x7fffffff) || width <= 0 || height <= 0)
        return carried;
    PrepareMetadataLibrary();
    try {
        const Data wanted = Adapted(*m_Data, width, height);
        Refusals refusals;
        std::vector<Exiv2::byte> written = WithMetadata(file, size, wanted, refusals);
        if (written.empty()) {
            // Something will not go in: add one kind at a time, so that what the format refuses
            // costs only itself.
            Data kept;
            auto keepIfItFits = [&](const Data& more) {
                std::vector<Exiv2::byte> attempt = WithMetadata(file, size, more, refusals);
                if (attempt.empty())
                    return false;
                kept = more;
                written = std::move(attempt);
                return true;
            };
            Data more = kept;
            more.exif = wanted.exif;
            if (!more.exif.empty() && !keepIfItFits(more)) {
                DropMakerNotes(more.exif);
                if (!more.exif.empty())
                    keepIfItFits(more);
            }
            more = kept;
            more.iptc = wanted.iptc;
            if (!more.iptc.empty())
                keepIfItFits(more);
            more = kept;
            more.xmp = wanted.xmp;
            if (!more.xmp.empty())
                keepIfItFits(more);
        }
        carried.leftOut = Missing(wanted, written.data(), written.size());
        // Entries the library drops by itself, without refusing, are dropped for their size.
        if (!carried.leftOut.empty())
            carried.why = refusals.other && !refusals.tooLarge
                              ? "the metadata library could not write it"
                              : "too large for this file format";
        carried.file.assign(written.begin(), written.end());
    } catch (...) {
        return CarriedMetadata{};
    }
    return carried;
}

bool CameraMetadata::WriteInto(const std::string& path, int width, int height) const {
    if (!m_Data || width <= 0 || height <= 0)
        return false;
    try {
        const std::vector<Exiv2::byte> file = ReadWholeFile(path);
        struct stat old;
        if (file.empty() || stat(path.c_str(), &old) != 0)
            return false;
        const CarriedMetadata carried = CarryInto(file.data(), file.size(), width, height);
        if (carried.file.empty())
            return false;
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        AtomicWriteOptions options;
        options.like = &old;
        return WriteFileAtomically(folder, name, carried.file.data(), carried.file.size(), options)
            .Ok();
    } catch (...) {
        return false;
    }
}
