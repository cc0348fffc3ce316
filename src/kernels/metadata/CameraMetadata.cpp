#include "kernels/metadata/CameraMetadata.h"

#include "kernels/files/AtomicFileWrite.h"
#include "kernels/metadata/ExifEntryCheck.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <cstdint>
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

CameraMetadata CameraMetadata::ReadFromJpeg(const std::string& path) {
    PrepareMetadataLibrary();
    CameraMetadata metadata;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return metadata;
        MetadataComplaints complaints;
        image->readMetadata();
        auto data = std::make_shared<Data>();
        data->exif = image->exifData();
        // Only when the library found fault somewhere is each entry judged on its own.
        if (complaints.Count() > 0 && !data->exif.empty())
            DropMalformedExifEntries(ReadJpegExifBlock(path), data->exif);
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        if (!data->exif.empty() || !data->iptc.empty() || !data->xmp.empty())
            metadata.m_Data = std::move(data);
    } catch (...) {
        // Unreadable metadata is as good as none.
    }
    return metadata;
}

bool CameraMetadata::Empty() const {
    return !m_Data;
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
