// Reading the EXIF orientation and carrying camera metadata into saved files, on small JPEG and
// PNG files made by the metadata library itself.
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/ExifOrientation.h"

#include "TestPaths.h"

#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <vector>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A blank picture of the given type with metadata that `fill` adds.
Bytes MakeFile(int type, const std::function<void(Exiv2::Image&)>& fill) {
    // The file lives in a MemIo; ImageFactory::create with a type puts a blank picture of that
    // type into it before fill adds metadata.
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(type, memory);
    fill(*image);
    // Without writeMetadata the bytes would hold only the blank picture, not what fill set.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Opened and rewound to byte 0, so read(size) returns the complete file.
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buffer = io.read(size);
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

// Each test JPEG gets a Make entry, so it carries an EXIF block even when set adds no orientation,
// as in the "none" case.
Bytes JpegWithOrientation(const std::function<void(Exiv2::ExifData&)>& set) {
    return MakeFile(Exiv2::ImageType::jpeg, [&](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Tester";
        set(exif);
        image.setExifData(exif);
    });
}

std::string WriteFile(const Bytes& bytes, const std::string& name) {
    // The temporary ofstream is destroyed at the end of its statement, which closes and flushes
    // the file before the path is returned.
    const std::string path = MakeTempDir("metadata") + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads raw bytes without skipping whitespace, so the result can be
    // compared byte for byte with what was written.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything a camera writes that a saved copy should keep, with a sideways orientation.
Bytes CameraJpeg() {
    // A blank JPEG serves as the EXIF thumbnail, so the test can check that a saved copy drops it.
    const Bytes thumbnail = MakeFile(Exiv2::ImageType::jpeg, [](Exiv2::Image&) {});
    return MakeFile(Exiv2::ImageType::jpeg, [&](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Tester";
        exif["Exif.Image.Model"] = "Camera 1";
        // Orientation 6 in both EXIF and XMP and the 4000×3000 dimensions are values a saved copy
        // must replace; make, model, date, title and keyword must survive.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:20:30";
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
        image.setExifData(exif);
        Exiv2::XmpData xmp;
        xmp["Xmp.dc.title"] = "lang=\"x-default\" Harbour";
        xmp["Xmp.tiff.Orientation"] = "6";
        image.setXmpData(xmp);
        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Keywords"] = "boats";
        image.setIptcData(iptc);
    });
}

// Holds copies of the three metadata sets, so they outlive the Image that ReadBack opens and
// destroys.
struct Read {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
};

Read ReadBack(const std::string& path) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    // readMetadata must run before the three accessors, or they return empty sets.
    image->readMetadata();
    return {image->exifData(), image->xmpData(), image->iptcData()};
}

// Returns the text of the first entry with the key, or "(missing)", which no expected value
// equals, so an absent key fails with a readable message.
template <class Data> std::string Text(const Data& data, const char* key) {
    for (const auto& datum : data)
        if (datum.key() == key)
            return datum.toString();
    return "(missing)";
}

} // namespace

// Values 1 to 8 come back as stored, whether short, long or rational; values out of that range,
// ASCII text and a two-value entry all read as 1.
TEST(ExifOrientationTest, ReadsTheEightValuesAndTakesAnythingElseAsUpright) {
    const struct {
        const char* what;
        std::function<void(Exiv2::ExifData&)> set;
        int expected;
    } cases[] = {
        {"none", [](Exiv2::ExifData&) {}, 1},
        {"1", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(1); }, 1},
        {"3", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(3); }, 3},
        {"6", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(6); }, 6},
        {"8", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(8); }, 8},
        {"5 as a long", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint32_t(5); }, 5},
        {"0", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(0); }, 1},
        {"9", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(9); }, 1},
        {"65535", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(65535); }, 1},
        {"text",
         [](Exiv2::ExifData& e) {
             // Added through add with an AsciiValue, so the entry keeps its text type; the text
             // "6" is expected to read as 1.
             const Exiv2::AsciiValue six("6");
             e.add(Exiv2::ExifKey("Exif.Image.Orientation"), &six);
         },
         1},
        {"fraction",
         [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = Exiv2::URational(6, 1); }, 6},
        {"two values",
         [](Exiv2::ExifData& e) {
             // Two shorts under one key: an orientation counts only as a single value.
             Exiv2::UShortValue twice;
             twice.read("6 6");
             e.add(Exiv2::ExifKey("Exif.Image.Orientation"), &twice);
         },
         1},
    };
    for (const auto& c : cases) {
        const Bytes jpeg = JpegWithOrientation(c.set);
        // Each case is read from the bytes in memory and again from a file written from them, and
        // both must give the same result.
        EXPECT_EQ(ReadExifOrientation(jpeg.data(), jpeg.size()), c.expected) << c.what;
        EXPECT_EQ(ReadExifOrientation(WriteFile(jpeg, "o.jpg")), c.expected) << c.what;
    }
}

TEST(ExifOrientationTest, OtherFormatsBrokenDataAndMissingFilesAreUpright) {
    // A PNG carrying orientation 6 still reads as 1, as do plain text, a null buffer of size 0, a
    // missing file and an empty path.
    const Bytes png = MakeFile(Exiv2::ImageType::png, [](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(6);
        image.setExifData(exif);
    });
    EXPECT_EQ(ReadExifOrientation(png.data(), png.size()), 1);
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(ReadExifOrientation(text.data(), text.size()), 1);
    EXPECT_EQ(ReadExifOrientation(nullptr, 0), 1);
    EXPECT_EQ(ReadExifOrientation(MakeTempDir("metadata") + "/missing.jpg"), 1);
    EXPECT_EQ(ReadExifOrientation(std::string()), 1);
}

TEST(ExifOrientationTest, CutAndDamagedFilesNeverFailTheRead) {
    const Bytes whole = CameraJpeg();
    ASSERT_EQ(ReadExifOrientation(whole.data(), whole.size()), 6);
    // Every prefix in steps of 7 bytes, starting with the empty one, must still give a value in
    // 1..8.
    for (size_t length = 0; length < whole.size(); length += 7) {
        const int value = ReadExifOrientation(whole.data(), length);
        EXPECT_TRUE(value >= 1 && value <= 8) << length;
    }
    // The fixed seed makes the 300 damaged copies the same on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = whole;
        // Four bytes are overwritten per round: the position is rng() % size, and the new byte is
        // the low 8 bits of the next draw.
        for (int hit = 0; hit < 4; ++hit)
            damaged[rng() % damaged.size()] = uint8_t(rng());
        const int value = ReadExifOrientation(damaged.data(), damaged.size());
        EXPECT_TRUE(value >= 1 && value <= 8) << round;
    }
}

TEST(CameraMetadataTest, SavedJpegAndPngKeepTheMetadataUprightAndResized) {
    // The camera JPEG is read from disk once and then written into a blank JPEG and a blank PNG.
    const std::string source = WriteFile(CameraJpeg(), "camera.jpg");
    const CameraMetadata metadata = CameraMetadata::ReadFromJpeg(source);
    ASSERT_FALSE(metadata.Empty());
    for (int type : {Exiv2::ImageType::jpeg, Exiv2::ImageType::png}) {
        const std::string saved =
            WriteFile(MakeFile(type, [](Exiv2::Image&) {}),
                      type == Exiv2::ImageType::jpeg ? "saved.jpg" : "saved.png");
        // The target's mode is set to 0640 first and checked after writing, so WriteInto must keep
        // the file's permissions.
        chmod(saved.c_str(), 0640);
        // 300 and 400 are the new picture's width and height, expected back in PixelXDimension and
        // PixelYDimension.
        ASSERT_TRUE(metadata.WriteInto(saved, 300, 400)) << type;
        const Read back = ReadBack(saved);
        EXPECT_EQ(Text(back.exif, "Exif.Image.Make"), "Tester") << type;
        EXPECT_EQ(Text(back.exif, "Exif.Image.Model"), "Camera 1") << type;
        EXPECT_EQ(Text(back.exif, "Exif.Photo.DateTimeOriginal"), "2024:05:01 10:20:30");
        // Orientation becomes 1 in both EXIF and XMP, because the saved pixels are expected to be
        // upright already.
        EXPECT_EQ(Text(back.exif, "Exif.Image.Orientation"), "1") << type;
        EXPECT_EQ(Text(back.exif, "Exif.Photo.PixelXDimension"), "300") << type;
        EXPECT_EQ(Text(back.exif, "Exif.Photo.PixelYDimension"), "400") << type;
        // A copy of size 0 means the saved file carries no thumbnail.
        EXPECT_EQ(Exiv2::ExifThumbC(back.exif).copy().size_, 0) << "thumbnail of the old picture";
        EXPECT_EQ(Text(back.xmp, "Xmp.tiff.Orientation"), "1") << type;
        EXPECT_EQ(Text(back.xmp, "Xmp.dc.title"), "lang=\"x-default\" Harbour") << type;
        EXPECT_EQ(Text(back.iptc, "Iptc.Application2.Keywords"), "boats") << type;
        struct stat st;
        ASSERT_EQ(stat(saved.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        // The app's own orientation reader must also see the saved file as upright.
        EXPECT_EQ(ReadExifOrientation(saved), 1);
    }
}

TEST(CameraMetadataTest, NothingToCarryOrNowhereToPutItLeavesFilesAlone) {
    // Sources without metadata, or not JPEG, give nothing to carry.
    EXPECT_TRUE(CameraMetadata::ReadFromJpeg(
                    WriteFile(MakeFile(Exiv2::ImageType::jpeg, [](Exiv2::Image&) {}), "bare.jpg"))
                    .Empty());
    // Two bytes named .jpg and a path that does not exist also give empty metadata.
    EXPECT_TRUE(CameraMetadata::ReadFromJpeg(WriteFile({'x', 'y'}, "text.jpg")).Empty());
    EXPECT_TRUE(CameraMetadata::ReadFromJpeg(MakeTempDir("metadata") + "/gone.jpg").Empty());
    // Empty metadata has nothing to carry, and WriteInto returns false.
    EXPECT_FALSE(CameraMetadata().WriteInto(WriteFile({'x'}, "a.jpg"), 10, 10));

    // A target that is no picture, or missing, is left as it was.
    const CameraMetadata metadata = CameraMetadata::ReadFromJpeg(WriteFile(CameraJpeg(), "c.jpg"));
    ASSERT_FALSE(metadata.Empty());
    const Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const std::string notImage = WriteFile(text, "notes.png");
    EXPECT_FALSE(metadata.WriteInto(notImage, 10, 10));
    // The failed write must leave the text file's bytes exactly as they were.
    EXPECT_EQ(ReadFile(notImage), text);
    // A missing target also makes WriteInto return false.
    EXPECT_FALSE(metadata.WriteInto(MakeTempDir("metadata") + "/missing.png", 10, 10));
}
