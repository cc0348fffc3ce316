#include "kernels/metadata/ExifOrientation.h"

#include "kernels/metadata/MetadataLibrary.h"

#include <exiv2/exiv2.hpp>

namespace {

int OrientationOf(Exiv2::Image& image) {
    if (image.imageType() != Exiv2::ImageType::jpeg)
        return 1;
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() != 1)
        return 1;
    switch (it->typeId()) {
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        break;
    default:
        return 1; // text or fractions where a small number belongs
    }
    const long value = it->toLong(0);
    return value >= 1 && value <= 8 ? int(value) : 1;
}

template <class Open> int ReadGuarded(Open open) {
    PrepareMetadataLibrary();
    try {
        Exiv2::Image::AutoPtr image = open();
        return image.get() ? OrientationOf(*image) : 1;
    } catch (...) {
        // Broken metadata never stops a picture from opening; it is simply taken as upright.
        return 1;
    }
}

} // namespace

int ReadExifOrientation(const unsigned char* data, size_t size) {
    if (!data || size == 0 || size > size_t(0x7fffffff))
        return 1;
    return ReadGuarded([&] { return Exiv2::ImageFactory::open(data, long(size)); });
}

int ReadExifOrientation(const std::string& path) {
    if (path.empty())
        return 1;
    return ReadGuarded([&] { return Exiv2::ImageFactory::open(path, false); });
}
