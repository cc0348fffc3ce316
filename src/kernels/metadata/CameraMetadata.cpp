#include "kernels/metadata/CameraMetadata.h"

#include "kernels/files/FileDescriptor.h"
#include "kernels/metadata/ExifEntryCheck.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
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

// Replaces the file at `path` by `bytes` through a sibling file and a rename, so a failure at
// any step leaves the old content in place.
bool ReplaceFileContent(const std::string& path, const Exiv2::byte* bytes, size_t size) {
    struct stat old;
    if (stat(path.c_str(), &old) != 0)
        return false;
    std::string sibling = path + ".meta-XXXXXX";
    FileDescriptor fd(mkstemp(sibling.data()));
    if (fd.get() < 0)
        return false;
    // Owner first (only a privileged user may change it; failing is fine), then permissions.
    if (fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
    }
    bool ok = fchmod(fd.get(), old.st_mode & 07777) == 0;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = write(fd.get(), bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && fsync(fd.get()) == 0;
    ok = fd.Close() == 0 && ok;
    ok = ok && std::rename(sibling.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(sibling.c_str());
    return ok;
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

// The file's bytes with `data` in them, or nothing when the library refuses.
std::vector<Exiv2::byte> WithMetadata(const std::vector<Exiv2::byte>& file,
                                      const CameraMetadata::Data& data) {
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
        if (!image.get())
            return {};
        image->readMetadata();
        image->setExifData(data.exif);
        image->setIptcData(data.iptc);
        image->setXmpData(data.xmp);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return {};
        const long size = io.size();
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(size);
        io.close();
        if (buffer.size_ != size || size <= 0)
            return {};
        return std::vector<Exiv2::byte>(buffer.pData_, buffer.pData_ + size);
    } catch (...) {
        return {};
    }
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

bool CameraMetadata::WriteInto(const std::string& path, int width, int height) const {
    if (!m_Data || width <= 0 || height <= 0)
        return false;
    PrepareMetadataLibrary();
    try {
        const std::vector<Exiv2::byte> file = ReadWholeFile(path);
        if (file.empty() || file.size() > size_t(0x7fffffff))
            return false;
        Data data = Adapted(*m_Data, width, height);
        std::vector<Exiv2::byte> written = WithMetadata(file, data);
        if (written.empty()) {
            DropMakerNotes(data.exif);
            written = WithMetadata(file, data);
        }
        if (written.empty()) {
            data.exif.clear();
            MarkUpright(data.exif);
            written = WithMetadata(file, data);
        }
        return !written.empty() && ReplaceFileContent(path, written.data(), written.size());
    } catch (...) {
        return false;
    }
}
