// EXIF blocks as no careful writer makes them, written byte by byte: orientation in odd types and
// more than once. What the picture is turned by on opening, and what a saved copy carries.
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/ExifOrientation.h"

#include "ExifRecipes.h"
#include "TestPaths.h"

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gtest/gtest.h>

using namespace exifrecipe;

namespace {

constexpr uint16_t kOrientation = 0x0112;

// The smallest JPEG the metadata library writes, without any metadata.
Bytes PlainJpeg() {
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, memory);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buffer = io.read(size);
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

std::string WriteFile(const Bytes& bytes, const std::string& name) {
    const std::string path = MakeTempDir("odd-exif") + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The metadata of `tiff` read from a JPEG and written into a fresh one, read back.
Exiv2::ExifData SavedCopy(const Tiff& tiff) {
    const CameraMetadata metadata =
        CameraMetadata::ReadFromJpeg(WriteFile(WithExif(PlainJpeg(), Build(tiff)), "in.jpg"));
    const std::string saved = WriteFile(PlainJpeg(), "saved.jpg");
    EXPECT_TRUE(metadata.WriteInto(saved, 8, 8));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(saved);
    image->readMetadata();
    return image->exifData();
}

std::string Value(const Exiv2::ExifData& exif, const std::string& key) {
    for (const auto& datum : exif)
        if (datum.key() == key)
            return datum.toString();
    return "(missing)";
}

Bytes FloatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Writer(false).U32(bits);
}

} // namespace

TEST(OddExifTest, TurnedByTheFirstWholeOrientationAndSavedWithExactlyOneThatSaysUpright) {
    const Entry make = Ascii(0x010f, "Tester");
    const Entry text6 = Ascii(kOrientation, "6");
    const struct {
        const char* what;
        Tiff tiff;
        int turn;
    } cases[] = {
        {"short 6", {{make, Short(kOrientation, 6)}}, 6},
        {"long 8", {{make, Long(kOrientation, 8)}}, 8},
        {"signed short 3", {{make, {kOrientation, kSShort, 1, Writer(false).U16(3)}}}, 3},
        {"byte 5", {{make, {kOrientation, kByte, 1, {5}}}}, 5},
        {"rational 6/1", {{make, Rational(kOrientation, 6, 1)}}, 6},
        {"rational 12/2", {{make, Rational(kOrientation, 12, 2)}}, 6},
        {"rational 13/2", {{make, Rational(kOrientation, 13, 2)}}, 1},
        {"rational 6/0", {{make, Rational(kOrientation, 6, 0)}}, 1},
        {"float 7", {{make, {kOrientation, kFloat, 1, FloatBytes(7.0f)}}}, 7},
        {"text 6", {{make, text6}}, 1},
        {"6 then 8", {{make, Short(kOrientation, 6), Short(kOrientation, 8)}}, 6},
        {"8 then 6", {{make, Short(kOrientation, 8), Short(kOrientation, 6)}}, 8},
        {"0 then 8", {{make, Short(kOrientation, 0), Short(kOrientation, 8)}}, 8},
        {"text then 3", {{make, text6, Short(kOrientation, 3)}}, 3},
        {"big-endian 6/1",
         {{make, Rational(kOrientation, 6, 1, true)}, {}, {}, /*bigEndian=*/true},
         6},
        {"none", {{make}}, 1},
        {"only in the Exif directory", {{make}, {Short(kOrientation, 6)}}, 1},
        {"3, and 8 in the thumbnail's directory",
         {{make, Short(kOrientation, 3)}, {}, {Short(kOrientation, 8)}},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes jpeg = WithExif(PlainJpeg(), Build(c.tiff));
        EXPECT_EQ(ReadExifOrientation(jpeg.data(), jpeg.size()), c.turn);
        EXPECT_EQ(ReadExifOrientation(WriteFile(jpeg, "o.jpg")), c.turn);

        const Exiv2::ExifData saved = SavedCopy(c.tiff);
        std::vector<std::string> orientations;
        for (const auto& datum : saved)
            if (datum.tag() == kOrientation && !Exiv2::ExifTags::isMakerGroup(datum.groupName()))
                orientations.push_back(datum.key() + " " + datum.typeName() + " " +
                                       datum.toString());
        EXPECT_EQ(orientations, std::vector<std::string>{"Exif.Image.Orientation Short 1"});
        EXPECT_EQ(Value(saved, "Exif.Image.Make"), "Tester");
    }
}
