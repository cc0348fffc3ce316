#include "kernels/metadata/PhotoFacts.h"

#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <functional>

namespace {

// Longer texts are cut: a 64 KB "make" from a damaged file would fill the panel.
constexpr size_t kMaxTextBytes = 120;

const Exiv2::Exifdatum* Find(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

// Value `i` of a number entry: rationals with a denominator other than zero and whole numbers.
// Text, floats and the rest are not what the EXIF standard writes for these facts.
bool NumberAt(const Exiv2::Exifdatum& datum, long i, double& value) {
    if (i < 0 || i >= long(datum.count()))
        return false;
    switch (datum.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = datum.toRational(i);
        if (r.second == 0)
            return false;
        value = double(r.first) / double(r.second);
        return std::isfinite(value);
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        value = double(datum.toLong(i));
        return true;
    default:
        return false;
    }
}

bool FirstNumber(const Exiv2::ExifData& exif, const char* key, double& value) {
    const Exiv2::Exifdatum* datum = Find(exif, key);
    return datum && NumberAt(*datum, 0, value);
}

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not a valid one.
size_t Utf8Length(const std::string& s, size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    size_t length = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
        length = 2;
    else if ((c & 0xF0) == 0xE0)
        length = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
        length = 4;
    if (length == 0 || at + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

// A text entry as it can be shown: control characters and broken UTF-8 left out, the padding
// cameras write (spaces, NULs) trimmed, and no longer than kMaxTextBytes.
std::string Text(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Exifdatum* datum = Find(exif, key);
    if (!datum || datum->typeId() != Exiv2::asciiString)
        return {};
    const std::string raw = datum->toString();
    std::string clean;
    for (size_t at = 0; at < raw.size() && clean.size() < kMaxTextBytes;) {
        const size_t length = Utf8Length(raw, at);
        if (length == 0) {
            ++at;
            continue;
        }
        const auto c = static_cast<unsigned char>(raw[at]);
        if (length > 1 || (c >= 0x20 && c != 0x7F))
            clean.append(raw, at, length);
        at += length;
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

// `value` with `decimals` decimals, trailing zeros dropped unless `keepZeros`: 2.8, 8, 0.3.
std::string Decimal(double value, int decimals, bool keepZeros = false) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    std::string s(text, result.ptr);
    if (!keepZeros && s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// "2024:05:01 10:20:30" as "2024-05-01 10:20:30"; other forms as they are written.
std::string DateTaken(const Exiv2::ExifData& exif) {
    std::string date = Text(exif, "Exif.Photo.DateTimeOriginal");
    if (date.empty())
        date = Text(exif, "Exif.Image.DateTime");
    // A camera without a clock writes blanks or zeros in the same shape.
    if (date.find_first_not_of("0: ") == std::string::npos)
        return {};
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') {
        date[4] = '-';
        date[7] = '-';
    }
    return date;
}

std::string Exposure(const Exiv2::ExifData& exif) {
    double t = 0;
    if (!FirstNumber(exif, "Exif.Photo.ExposureTime", t) || t <= 0 || t > 1e6)
        return {};
    if (t < 1) {
        // Shutter speeds are fractions of a second: 1/250 s. One that is not (0.3 s) keeps its
        // decimals.
        const double denominator = 1 / t;
        const double whole = std::round(denominator);
        if (whole >= 2 && std::fabs(denominator - whole) <= 0.01 * whole)
            return "1/" + Decimal(whole, 0) + " s";
        return Decimal(t, t < 0.1 ? 4 : 2) + " s";
    }
    return Decimal(t, 1) + " s";
}

std::string Aperture(const Exiv2::ExifData& exif) {
    double f = 0;
    if (!FirstNumber(exif, "Exif.Photo.FNumber", f)) {
        // The APEX value some cameras write instead: f = 2^(Av / 2).
        double av = 0;
        if (!FirstNumber(exif, "Exif.Photo.ApertureValue", av) || av < 0 || av > 64)
            return {};
        f = std::pow(2.0, av / 2);
    }
    if (f <= 0 || f > 1e4)
        return {};
    return "f/" + Decimal(f, 1);
}

std::string Iso(const Exiv2::ExifData& exif) {
    double iso = 0;
    if (!FirstNumber(exif, "Exif.Photo.ISOSpeedRatings", iso) || iso <= 0 || iso > 1e7)
        return {};
    return Decimal(iso, 0);
}

std::string FocalLength(const Exiv2::ExifData& exif) {
    double mm = 0;
    if (!FirstNumber(exif, "Exif.Photo.FocalLength", mm) || mm <= 0 || mm > 1e5)
        return {};
    return Decimal(mm, 1) + " mm";
}

// Degrees, minutes and seconds as decimal degrees with the hemisphere's letter; empty without
// a readable value or hemisphere, since a position in the wrong hemisphere is worse than none.
std::string Coordinate(const Exiv2::ExifData& exif, const char* key, const char* refKey,
                       char positive, char negative, double limit) {
    const Exiv2::Exifdatum* datum = Find(exif, key);
    const std::string ref = Text(exif, refKey);
    if (!datum || datum->count() < 1 || ref.empty() || (ref[0] != positive && ref[0] != negative))
        return {};
    double degrees = 0;
    double scale = 1;
    for (long i = 0; i < 3 && i < long(datum->count()); ++i, scale *= 60) {
        double part = 0;
        if (!NumberAt(*datum, i, part) || part < 0)
            return {};
        degrees += part / scale;
    }
    if (degrees > limit)
        return {};
    // Six decimals, about 0.1 m, whatever the zeros: positions are read digit by digit.
    return Decimal(degrees, 6, true) + "\u00B0 " + ref[0];
}

std::string Position(const Exiv2::ExifData& exif) {
    const std::string latitude =
        Coordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'N', 'S', 90);
    const std::string longitude = Coordinate(exif, "Exif.GPSInfo.GPSLongitude",
                                             "Exif.GPSInfo.GPSLongitudeRef", 'E', 'W', 180);
    if (latitude.empty() || longitude.empty())
        return {};
    return latitude + ", " + longitude;
}

// One fact; whatever the library throws on it leaves that fact out.
std::string Fact(const std::function<std::string()>& read) {
    try {
        return read();
    } catch (...) {
        return {};
    }
}

} // namespace

bool PhotoFacts::operator==(const PhotoFacts& o) const {
    return dateTaken == o.dateTaken && make == o.make && model == o.model && lens == o.lens &&
           exposure == o.exposure && aperture == o.aperture && iso == o.iso &&
           focalLength == o.focalLength && position == o.position;
}

PhotoFacts ReadPhotoFacts(const Exiv2::ExifData& exif) {
    PrepareMetadataLibrary();
    PhotoFacts facts;
    facts.dateTaken = Fact([&] { return DateTaken(exif); });
    facts.make = Fact([&] { return Text(exif, "Exif.Image.Make"); });
    facts.model = Fact([&] { return Text(exif, "Exif.Image.Model"); });
    facts.lens = Fact([&] { return Text(exif, "Exif.Photo.LensModel"); });
    facts.exposure = Fact([&] { return Exposure(exif); });
    facts.aperture = Fact([&] { return Aperture(exif); });
    facts.iso = Fact([&] { return Iso(exif); });
    facts.focalLength = Fact([&] { return FocalLength(exif); });
    facts.position = Fact([&] { return Position(exif); });
    return facts;
}

PhotoFacts ReadPhotoFacts(const CameraMetadata& metadata) {
    const Exiv2::ExifData* exif = metadata.Exif();
    return exif ? ReadPhotoFacts(*exif) : PhotoFacts{};
}
