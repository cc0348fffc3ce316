// The facts shown beside a photo, read from EXIF the metadata library writes itself: complete,
// partial, damaged and from the southern and western hemispheres.
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/PhotoFacts.h"

#include <clocale>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

using Fill = std::function<void(Exiv2::ExifData&)>;

// A complete EXIF set carrying every field the facts are read from; most rows start from it and
// change a few entries, so each row tests only its own changes.
void FullSet(Exiv2::ExifData& exif) {
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark IV";
    exif["Exif.Photo.LensModel"] = "EF24-70mm f/2.8L II USM";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:20:30";
    // Expected back as "1/250 s", while FNumber 28/10 is expected as "f/2.8".
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    Exiv2::URationalValue latitude, longitude;
    // Degrees, minutes and seconds as three rationals: 48 + 51/60 + 30.13/3600 = 48.858369, the
    // latitude FullFacts expects with six decimals.
    latitude.read("48/1 51/1 3013/100"); // 48° 51' 30.13"
    // The fraction can sit in the minutes instead: 2 + 17.70/60 = 2.295, printed as 2.295000.
    longitude.read("2/1 1770/100 0/1");  // 2° 17.70'
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    exif["Exif.GPSInfo.GPSLongitude"] = longitude;
}

// The facts expected from FullSet: the date's colons become dashes and units are added. Each row
// edits a fresh copy of these.
PhotoFacts FullFacts() {
    PhotoFacts f;
    f.dateTaken = "2024-05-01 10:20:30";
    f.make = "Canon";
    f.model = "Canon EOS 5D Mark IV";
    f.lens = "EF24-70mm f/2.8L II USM";
    f.exposure = "1/250 s";
    f.aperture = "f/2.8";
    f.iso = "400";
    f.focalLength = "50 mm";
    f.position = "48.858369\u00B0 N, 2.295000\u00B0 E";
    return f;
}

// Every field is written between bars, so a failing comparison shows which fact differs.
void Print(const PhotoFacts& f, std::ostream* os) {
    *os << "{" << f.dateTaken << " | " << f.make << " | " << f.model << " | " << f.lens << " | "
        << f.exposure << " | " << f.aperture << " | " << f.iso << " | " << f.focalLength << " | "
        << f.position << "}";
}

// Replaces one entry's value by one of another type (what a damaged file gives).
void SetValue(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const char* text) {
    // Value::create gives an empty value of the requested type, read parses the text into it, and
    // setValue stores it under the key, so the entry keeps its key but holds another type.
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    value->read(text);
    exif[key].setValue(value.get());
}

} // namespace

// gtest calls PrintTo to print PhotoFacts in EXPECT_EQ failure messages instead of dumping the
// object's bytes.
void PrintTo(const PhotoFacts& f, std::ostream* os) {
    Print(f, os);
}

TEST(PhotoFactsTest, ReadsEachFactAsTheUserReadsIt) {
    // Each row fills an empty ExifData and describes its result as edits to FullFacts, so a row
    // states only what it changes.
    struct Row {
        const char* what;
        Fill fill;
        std::function<void(PhotoFacts&)> expect; // changes to the full set's facts
    } rows[] = {
        {"the full set", FullSet, [](PhotoFacts&) {}},
        {"nothing at all", [](Exiv2::ExifData&) {}, [](PhotoFacts& f) { f = PhotoFacts{}; }},
        {"missing fields are left out",
         [](Exiv2::ExifData& exif) {
             // Losing only the longitude must drop the whole position, not leave the latitude
             // alone.
             FullSet(exif);
             for (const char* key :
                  {"Exif.Photo.LensModel", "Exif.Photo.FNumber", "Exif.GPSInfo.GPSLongitude"})
                 exif.erase(exif.findKey(Exiv2::ExifKey(key)));
         },
         [](PhotoFacts& f) {
             f.lens.clear();
             f.aperture.clear();
             f.position.clear();
         }},
        {"south and west",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             // 33 + 51/60 + 22.16/3600 = 33.856156 and 151 + 12/60 + 54.92/3600 = 151.215256; the
             // references only change the suffixes to S and W, and the numbers stay positive.
             exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
             exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
             Exiv2::URationalValue latitude, longitude;
             latitude.read("33/1 51/1 2216/100");
             longitude.read("151/1 12/1 5492/100");
             exif["Exif.GPSInfo.GPSLatitude"] = latitude;
             exif["Exif.GPSInfo.GPSLongitude"] = longitude;
         },
         [](PhotoFacts& f) { f.position = "33.856156\u00B0 S, 151.215256\u00B0 W"; }},
        {"a position without its hemisphere is no position",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             // Both coordinates are still present, yet without GPSLongitudeRef the position is
             // expected empty.
             exif.erase(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitudeRef")));
         },
         [](PhotoFacts& f) { f.position.clear(); }},
        {"rationals over zero and a value of the wrong type",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             // A zero denominator and 0/0 are expected to leave exposure and aperture empty.
             exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0);
             exif["Exif.Photo.FNumber"] = Exiv2::URational(0, 0);
             // FocalLength as ASCII text and Make as an unsigned short are entries of the wrong
             // type; both facts are expected empty.
             SetValue(exif, "Exif.Photo.FocalLength", Exiv2::asciiString, "fifty");
             SetValue(exif, "Exif.Image.Make", Exiv2::unsignedShort, "7");
             Exiv2::URationalValue latitude;
             // A zero denominator in the minutes alone empties the whole position.
             latitude.read("48/1 51/0 30/1");
             exif["Exif.GPSInfo.GPSLatitude"] = latitude;
         },
         [](PhotoFacts& f) {
             f.exposure.clear();
             f.aperture.clear();
             f.focalLength.clear();
             f.make.clear();
             f.position.clear();
         }},
        {"long and fractional exposures, an APEX aperture, a fractional focal length",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             exif["Exif.Photo.ExposureTime"] = Exiv2::URational(3, 10);
             // With FNumber gone, ApertureValue is read as APEX: f-number = 2^(6/2) = 8, expected
             // as "f/8".
             exif.erase(exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")));
             exif["Exif.Photo.ApertureValue"] = Exiv2::URational(6, 1); // f/8
             // 43/10 mm is expected as "4.3 mm", and the 3/10 s exposure as "0.3 s" rather than a
             // fraction.
             exif["Exif.Photo.FocalLength"] = Exiv2::URational(43, 10);
         },
         [](PhotoFacts& f) {
             f.exposure = "0.3 s";
             f.aperture = "f/8";
             f.focalLength = "4.3 mm";
         }},
        {"seconds and a reduced fraction",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             // 25/10 s is expected as "2.5 s" and FNumber 56/10 as "f/5.6".
             exif["Exif.Photo.ExposureTime"] = Exiv2::URational(25, 10);
             exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
         },
         [](PhotoFacts& f) {
             f.exposure = "2.5 s";
             f.aperture = "f/5.6";
         }},
        {"padding, control characters and broken UTF-8 in texts; a date of zeros",
         [](Exiv2::ExifData& exif) {
             FullSet(exif);
             // Leading and trailing spaces, the control byte and the invalid UTF-8 byte are all
             // expected gone, leaving "Canon"; the all-zero date gives no date, and the
             // 5000-character model is cut to 120 characters.
             exif["Exif.Image.Make"] = std::string("  Can\x01on\xff   ");
             exif["Exif.Photo.DateTimeOriginal"] = "0000:00:00 00:00:00";
             exif["Exif.Image.Model"] = std::string(5000, 'M');
         },
         [](PhotoFacts& f) {
             f.make = "Canon";
             f.dateTaken.clear();
             f.model = std::string(120, 'M');
         }},
    };
    // Each row gets a fresh ExifData, so no entry carries over from one row to the next; row.what
    // names the row in a failure.
    for (const Row& row : rows) {
        Exiv2::ExifData exif;
        row.fill(exif);
        PhotoFacts expected = FullFacts();
        row.expect(expected);
        EXPECT_EQ(ReadPhotoFacts(exif), expected) << row.what;
    }
}

TEST(PhotoFactsTest, DecimalsKeepTheirPointUnderADecimalCommaLocale) {
    // setlocale(LC_ALL, nullptr) returns the name in a buffer that a later setlocale call may
    // overwrite, so it is copied into a string before switching.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // id_ID.UTF-8 writes decimals with a comma; where the system lacks it the test is skipped.
    if (!std::setlocale(LC_ALL, "id_ID.UTF-8"))
        GTEST_SKIP() << "no id_ID.UTF-8 locale";
    Exiv2::ExifData exif;
    FullSet(exif);
    const PhotoFacts facts = ReadPhotoFacts(exif);
    // Restored right after the read, so only ReadPhotoFacts runs under the comma locale and later
    // tests see the original one.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(facts, FullFacts());
}

TEST(PhotoFactsTest, ReadsTheMetadataAJpegCarried) {
    // Through the same read the document's metadata comes from.
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    // The JPEG starts blank in memory; writeMetadata then embeds FullSet's EXIF into it.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, memory);
    Exiv2::ExifData exif;
    FullSet(exif);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Opened and rewound to byte 0, so read(size) returns the whole written file.
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(size);
    // The facts must still equal FullFacts after the EXIF has been through real JPEG bytes and
    // CameraMetadata.
    const CameraMetadata metadata = CameraMetadata::ReadFromJpegBytes(bytes.pData_, size_t(size));
    ASSERT_FALSE(metadata.Empty());
    EXPECT_EQ(ReadPhotoFacts(metadata), FullFacts());
    // An empty CameraMetadata must give facts equal to a default-constructed PhotoFacts.
    EXPECT_EQ(ReadPhotoFacts(CameraMetadata()), PhotoFacts{});
}
