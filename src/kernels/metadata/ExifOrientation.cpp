#include "kernels/metadata/ExifOrientation.h"

#include "kernels/metadata/MetadataLibrary.h"

#include <cmath>
#include <exiv2/exiv2.hpp>

namespace {

// The entry's value when it reads as a whole number: an integer of any width, a fraction whose
// quotient is whole (6/1), a whole floating-point value; 0 for anything else. Text is not read:
// a number written as text is no number to a TIFF reader, and other viewers ignore it too.
long WholeValue(const Exiv2::Exifdatum& datum) {
    if (datum.count() != 1)
        return 0;
    switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        return datum.toLong(0);
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = datum.toRational(0);
        const long long n = r.first, d = r.second;
        return d != 0 && n % d == 0 ? long(n / d) : 0;
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        const float value = datum.toFloat(0);
        return std::isfinite(value) && std::fabs(value) < 1e6f && value == std::floor(value)
                   ? long(value)
                   : 0;
    }
    default:
        return 0;
    }
}

int OrientationOf(Exiv2::Image& image) {
    if (image.imageType() != Exiv2::ImageType::jpeg)
        return 1;
    image.readMetadata();
    // The first of the tags that says something usable; a broken copy before it is passed over.
    for (const Exiv2::Exifdatum& datum : image.exifData()) {
        if (datum.key() != "Exif.Image.Orientation")
            continue;
        const long value = WholeValue(datum);
        if (value >= 1 && value <= 8)
            return int(value);
    }
    return 1;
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
