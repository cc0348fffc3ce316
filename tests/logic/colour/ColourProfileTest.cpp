// Reading, checking, naming and writing colour profiles, on profiles lcms2 makes and small JPEG
// and PNG files the metadata library makes.
#include "kernels/colour/ColourProfile.h"
#include "kernels/colour/ProfileInFile.h"

#include "ColourProfiles.h"

#include <algorithm>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a blank image of the given Exiv2 type in memory, lets fill set its metadata, writes it,
// then reads the whole memory stream back as bytes.
Bytes MakeFile(int type, const std::function<void(Exiv2::Image&)>& fill) {
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(type, memory);
    fill(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Opened and rewound so the read starts at byte 0 whatever position writeMetadata left.
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buffer = io.read(size);
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

// A file whose profile is put in by the library, unchecked, whatever it holds.
Bytes FileWithProfile(int type, const Bytes& icc) {
    return MakeFile(type, [&](Exiv2::Image& image) {
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image.setIccProfile(profile, false);
    });
}

TEST(ColourProfile, AnRgbProfileIsKeptWhole) {
    const Bytes adobe = testprofiles::AdobeRgb();
    ASSERT_FALSE(adobe.empty());
    EXPECT_TRUE(LooksLikeRgbProfile(adobe.data(), adobe.size()));
    EXPECT_EQ(UsableRgbProfile(adobe.data(), adobe.size()), adobe);
}

TEST(ColourProfile, ProfilesThatDoNotDescribeRgbPixelsAreDropped) {
    const Bytes adobe = testprofiles::AdobeRgb();
    // Half the profile, so its header's size field claims twice what is there.
    Bytes truncated(adobe.begin(), adobe.begin() + long(adobe.size() / 2));
    Bytes longer = adobe;
    // Adds 16 zero bytes past the size the header states.
    longer.resize(adobe.size() + 16, 0);
    Bytes garbage = adobe;
    // Keeps the 128-byte header and overwrites the tag table and all tag data.
    for (size_t i = 128; i < garbage.size(); ++i)
        garbage[i] = 0xA5;
    // A valid directory whose colour curve points past its own data.
    Bytes brokenCurve = adobe;
    // The tag count is big-endian at byte 128; each 12-byte entry from byte 132 holds a signature,
    // an offset and a size.
    const uint32_t tags = uint32_t(adobe[128]) << 24 | uint32_t(adobe[129]) << 16 |
                          uint32_t(adobe[130]) << 8 | adobe[131];
    for (uint32_t t = 0; t < tags; ++t) {
        unsigned char* entry = brokenCurve.data() + 132 + 12 * t;
        // entry[8] is the high byte of the curve's size, so the size becomes at least 0x7F000000
        // bytes.
        if (std::equal(entry, entry + 4, "rTRC"))
            entry[8] = 0x7F; // its length
    }
    // Zeros one step past the limit, its own length written big-endian in bytes 0 to 3 and the
    // rest of Adobe RGB's header copied, so the stated size agrees with the length and only
    // exceeds the limit.
    Bytes oversized(kMaxColourProfileBytes + 4, 0);
    const auto size = uint32_t(oversized.size());
    oversized[0] = uint8_t(size >> 24), oversized[1] = uint8_t(size >> 16);
    oversized[2] = uint8_t(size >> 8), oversized[3] = uint8_t(size);
    std::copy(adobe.begin() + 4, adobe.begin() + 128, oversized.begin() + 4);
    const struct {
        const char* what;
        Bytes icc;
    } cases[] = {
        {"grey", testprofiles::Grey()},
        {"truncated", truncated},
        {"longer than it says", longer},
        {"garbage tags", garbage},
        {"broken red curve", brokenCurve},
        {"beyond the limit", oversized},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must give an empty result rather than the bytes passed in.
        EXPECT_TRUE(UsableRgbProfile(c.icc.data(), c.icc.size()).empty());
    }
}

TEST(ColourProfile, NamesAreTheProfilesDescriptions) {
    // No profile is named sRGB; a description loses all whitespace, tabs inside included, so "
    // Wide\tGamut \n" becomes WideGamut; an empty description and 200 bytes that are no profile
    // both give Unnamed profile.
    EXPECT_EQ(ColourProfileName({}), "sRGB");
    EXPECT_EQ(ColourProfileName(testprofiles::AdobeRgb()), "Adobe RGB (1998)");
    EXPECT_EQ(ColourProfileName(testprofiles::AdobeRgb("  Wide\tGamut \n")), "WideGamut");
    EXPECT_EQ(ColourProfileName(testprofiles::AdobeRgb("")), "Unnamed profile");
    EXPECT_EQ(ColourProfileName(Bytes(200, 7)), "Unnamed profile");
}

TEST(ColourProfile, ReadFromJpegAndPngFiles) {
    const Bytes adobe = testprofiles::AdobeRgb();
    const Bytes grey = testprofiles::Grey();
    for (const int type : {int(Exiv2::ImageType::jpeg), int(Exiv2::ImageType::png)}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ReadColourProfile(FileWithProfile(type, adobe).data(),
                                    FileWithProfile(type, adobe).size()),
                  adobe);
        // A grey profile in the file reads as none, as does a file with no profile at all.
        const Bytes withGrey = FileWithProfile(type, grey);
        EXPECT_TRUE(ReadColourProfile(withGrey.data(), withGrey.size()).empty());
        const Bytes without = MakeFile(type, [](Exiv2::Image&) {});
        EXPECT_TRUE(ReadColourProfile(without.data(), without.size()).empty());
    }
}

TEST(ColourProfile, WrittenIntoJpegAndPngReplacingAnyOther) {
    const Bytes adobe = testprofiles::AdobeRgb();
    const Bytes other = testprofiles::AdobeRgb("Other RGB");
    for (const int type : {int(Exiv2::ImageType::jpeg), int(Exiv2::ImageType::png)}) {
        SCOPED_TRACE(type);
        Bytes file = MakeFile(type, [](Exiv2::Image& image) {
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = "Tester";
            image.setExifData(exif);
        });
        const Bytes plain = file;
        // An empty profile leaves the file byte for byte as it was and still reports success.
        ASSERT_TRUE(EmbedColourProfile(file, {}));
        EXPECT_EQ(file, plain);
        // Embedding twice: the second profile must replace the first rather than sit beside it.
        ASSERT_TRUE(EmbedColourProfile(file, other));
        ASSERT_TRUE(EmbedColourProfile(file, adobe));
        EXPECT_EQ(ReadColourProfile(file.data(), file.size()), adobe);
        // What the file held besides stays.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
        image->readMetadata();
        EXPECT_EQ(image->exifData()["Exif.Image.Make"].toString(), "Tester");
    }
}

TEST(ColourProfile, LargeProfileSpansSeveralJpegSegments) {
    // A JPEG segment holds under 64 KB: a profile with a large tag must be split and joined.
    const Bytes large = testprofiles::LargeSrgb();
    // Over 150,000 bytes needs at least three segments of under 64 KB each.
    ASSERT_GT(large.size(), 150000u);
    Bytes file = MakeFile(Exiv2::ImageType::jpeg, [](Exiv2::Image&) {});
    ASSERT_TRUE(EmbedColourProfile(file, large));
    EXPECT_EQ(ReadColourProfile(file.data(), file.size()), large);
}

TEST(ColourProfile, OtherFormatsAndNonsenseCarryNone) {
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    EXPECT_TRUE(ReadColourProfile(gif.data(), gif.size()).empty());
    // An APP2 marker whose length field 0xFFFF runs far past the 9 bytes present.
    const Bytes brokenJpeg = {0xFF, 0xD8, 0xFF, 0xE2, 0xFF, 0xFF, 'I', 'C', 'C'};
    EXPECT_TRUE(ReadColourProfile(brokenJpeg.data(), brokenJpeg.size()).empty());
    EXPECT_TRUE(ReadColourProfile(nullptr, 0).empty());
    Bytes notAPicture = gif;
    // A GIF cannot take a profile here: the embed fails and must leave the bytes unchanged.
    EXPECT_FALSE(EmbedColourProfile(notAPicture, testprofiles::AdobeRgb()));
    EXPECT_EQ(notAPicture, gif);
}

} // namespace

namespace {

// One PNG chunk's four-character type and its data, without length or CRC.
struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG file, their CRCs checked.
std::vector<Chunk> PngChunks(const Bytes& png) {
    std::vector<Chunk> chunks;
    // Skips the 8-byte PNG signature; each chunk is a big-endian length, a 4-byte type, the data
    // and a CRC, 12 bytes beyond the data.
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                                uint32_t(png[at + 2]) << 8 | png[at + 3];
        Chunk chunk{std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)),
                    Bytes(png.begin() + long(at + 8), png.begin() + long(at + 8 + length))};
        const size_t crcAt = at + 8 + length;
        const uint32_t crc = uint32_t(png[crcAt]) << 24 | uint32_t(png[crcAt + 1]) << 16 |
                             uint32_t(png[crcAt + 2]) << 8 | png[crcAt + 3];
        // The CRC covers the type and the data, 4 + length bytes from at + 4, not the length
        // field.
        EXPECT_EQ(crc, uint32_t(crc32(0, png.data() + at + 4, uInt(4 + length)))) << chunk.type;
        chunks.push_back(chunk);
        at = crcAt + 4;
    }
    // The last chunk must end exactly at the file's end, with no trailing bytes.
    EXPECT_EQ(at, png.size());
    return chunks;
}

} // namespace

TEST(ColourProfile, PngProfileChunkIsOneLibpngAccepts) {
    const Bytes adobe = testprofiles::AdobeRgb();
    // A file with another profile under an empty name, as the metadata library writes it.
    Bytes file = FileWithProfile(Exiv2::ImageType::png, testprofiles::AdobeRgb("Other"));
    ASSERT_TRUE(EmbedColourProfile(file, adobe));
    const std::vector<Chunk> chunks = PngChunks(file);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    ASSERT_EQ(chunks[1].type, "iCCP") << "before any other chunk";
    EXPECT_EQ(chunks.back().type, "IEND");
    int profiles = 0;
    for (const Chunk& chunk : chunks) {
        EXPECT_NE(chunk.type, "sRGB");
        profiles += chunk.type == "iCCP";
    }
    // Exactly one profile chunk and no sRGB chunk beside it.
    EXPECT_EQ(profiles, 1);
    // A name of 1 to 79 characters, then the compression method 0, then the profile deflated.
    const Bytes& iccp = chunks[1].data;
    // The name ends at the first zero byte: a 3-character name puts the method byte at index 4 and
    // the stream from index 5, hence nameLength + 2.
    const auto nul = std::find(iccp.begin(), iccp.end(), 0);
    const size_t nameLength = size_t(nul - iccp.begin());
    EXPECT_GE(nameLength, 1u);
    EXPECT_LE(nameLength, 79u);
    ASSERT_LT(nameLength + 1, iccp.size());
    EXPECT_EQ(iccp[nameLength + 1], 0);
    // 64 bytes of room over the expected size: a larger inflated profile would not fit, and
    // uncompress would fail instead of matching.
    Bytes inflated(adobe.size() + 64);
    uLongf inflatedSize = uLongf(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, iccp.data() + nameLength + 2,
                         uLong(iccp.size() - nameLength - 2)),
              Z_OK);
    inflated.resize(inflatedSize);
    EXPECT_EQ(inflated, adobe);
    EXPECT_EQ(ReadColourProfile(file.data(), file.size()), adobe);
}
