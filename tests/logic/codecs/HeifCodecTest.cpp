// HEIF and AVIF through libheif: which files are taken for which, the decoded picture (size,
// upright, pixels within the coding's loss, alpha), its colour profile and metadata, the AVIF
// writer, and the reasons given when a file cannot be read.
#include "kernels/codecs/HeifCodec.h"
#include "kernels/colour/RgbTransform.h"
#include "kernels/metadata/CameraMetadata.h"

#include "ColourProfiles.h"
#include "HeifFiles.h"

#include <algorithm>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class MemorySink : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& i) override {
        info = i;
        const std::size_t pixels = std::size_t(i.width) * std::size_t(i.height);
        rgb.assign(pixels * 3, 0);
        alpha.assign(i.alpha ? pixels : 0, 0);
        kernels::ImageBuffer b;
        b.rgb = rgb.data();
        b.alpha = i.alpha ? alpha.data() : nullptr;
        b.width = i.width;
        b.height = i.height;
        return b;
    }
    decoder::PictureInfo info;
    std::vector<std::uint8_t> rgb, alpha;
};

constexpr std::uint64_t kLimit = 64ull << 20;

decoder::DecodeOutcome Decode(const Bytes& file, MemorySink& sink, std::uint64_t limit = kLimit) {
    const codecs::PhotoCodec* codec = codecs::CodecForBytes(file.data(), file.size());
    if (!codec) {
        decoder::DecodeOutcome none;
        none.reason = "no codec took the file";
        return none;
    }
    return codec->decode(file.data(), file.size(), limit, sink);
}

// How far the decoded picture is from the stored one, read through `at` (which stored pixel
// each decoded one shows): the largest difference of any channel and the mean one.
struct Distance {
    int largest = 0;
    double mean = 0;
};

template <typename Where>
Distance Compare(const MemorySink& sink, int storedW, int storedH, bool alpha, Where at) {
    Distance d;
    long total = 0, count = 0;
    for (int y = 0; y < sink.info.height; ++y)
        for (int x = 0; x < sink.info.width; ++x) {
            int sx = 0, sy = 0;
            at(x, y, sx, sy);
            const std::uint8_t* p = &sink.rgb[(std::size_t(y) * sink.info.width + x) * 3];
            const int want[4] = {heiffiles::Red(sx, sy, storedW, storedH),
                                 heiffiles::Green(sx, sy, storedW, storedH),
                                 heiffiles::Blue(sx, sy, storedW, storedH),
                                 heiffiles::Alpha(sx, sy, storedW, storedH)};
            const int got[4] = {p[0], p[1], p[2],
                                alpha ? sink.alpha[std::size_t(y) * sink.info.width + x] : 0};
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                const int diff = std::abs(got[c] - want[c]);
                d.largest = std::max(d.largest, diff);
                total += diff;
                ++count;
            }
        }
    d.mean = count ? double(total) / double(count) : 0;
    return d;
}

void Same(int x, int y, int& sx, int& sy) {
    sx = x;
    sy = y;
}

std::string ExifMake(const decoder::DecodeOutcome& outcome) {
    const CameraMetadata metadata =
        CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
    const Exiv2::ExifData* exif = metadata.Exif();
    if (!exif)
        return "";
    const auto make = exif->findKey(Exiv2::ExifKey("Exif.Image.Make"));
    return make == exif->end() ? "" : make->toString();
}

} // namespace

TEST(HeifCodecTest, FilesAreTakenByTheirBrandsNotTheirNames) {
    auto ftyp = [](const char* major, std::initializer_list<const char*> compatible) {
        std::string body = std::string(major) + std::string(4, '\0');
        for (const char* brand : compatible)
            body += brand;
        const std::string box = heiffiles::Box("ftyp", body);
        return Bytes(box.begin(), box.end());
    };
    const struct {
        const char* name;
        Bytes bytes;
        const char* codec; // null: none
    } cases[] = {
        {"heic", ftyp("heic", {"mif1", "heic"}), "HEIF"},
        {"heix", ftyp("heix", {"mif1"}), "HEIF"},
        {"mif1 with heic", ftyp("mif1", {"heic"}), "HEIF"},
        {"avif", ftyp("avif", {"mif1", "miaf"}), "AVIF"},
        {"mif1 with avif", ftyp("mif1", {"miaf", "avif"}), "AVIF"},
        {"avis", ftyp("avis", {"msf1"}), "AVIF"},
        {"mp4 video", ftyp("isom", {"iso2", "mp41"}), nullptr},
        {"cut before the brand", Bytes{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e'}, nullptr},
        {"jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const codecs::PhotoCodec* codec = codecs::CodecForBytes(c.bytes.data(), c.bytes.size());
        if (!c.codec) {
            EXPECT_EQ(codec, nullptr);
            continue;
        }
        ASSERT_NE(codec, nullptr);
        EXPECT_STREQ(codec->name, c.codec);
    }
    // HEIC is only read; AVIF is written too.
    EXPECT_EQ(codecs::CodecForType(codecs::kTypeHeif)->encode, nullptr);
    EXPECT_NE(codecs::CodecForType(codecs::kTypeAvif)->encode, nullptr);
}

TEST(HeifCodecTest, PicturesDecodeWholeWithinTheirCodingsLoss) {
    const struct {
        const char* name;
        heif_compression_format format;
        bool alpha;
        int width, height;
        std::uint32_t type;
    } cases[] = {
        {"heic", heif_compression_HEVC, false, 64, 48, codecs::kTypeHeif},
        {"heic with alpha", heif_compression_HEVC, true, 64, 48, codecs::kTypeHeif},
        {"heic of odd size", heif_compression_HEVC, false, 67, 33, codecs::kTypeHeif},
        {"avif", heif_compression_AV1, false, 64, 48, codecs::kTypeAvif},
        {"avif with alpha", heif_compression_AV1, true, 61, 37, codecs::kTypeAvif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heiffiles::Recipe recipe;
        recipe.format = c.format;
        recipe.alpha = c.alpha;
        recipe.width = c.width;
        recipe.height = c.height;
        const Bytes file = heiffiles::Make(recipe);
        ASSERT_FALSE(file.empty());
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(file, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(sink.info.width, c.width);
        EXPECT_EQ(sink.info.height, c.height);
        EXPECT_EQ(sink.info.alpha, c.alpha);
        EXPECT_EQ(sink.info.type, c.type);
        EXPECT_EQ(outcome.orientation, 0);
        const Distance d = Compare(sink, c.width, c.height, c.alpha, Same);
        EXPECT_LT(d.mean, 3.0);
        EXPECT_LT(d.largest, 32);
    }
}

TEST(HeifCodecTest, TurnedPicturesComeUprightAndTheirExifDoesNotTurnThemAgain) {
    // Stored 64 x 32, shown turned a quarter clockwise; the EXIF says the same, as phones write.
    heiffiles::Recipe recipe;
    recipe.width = 64;
    recipe.height = 32;
    recipe.orientation = heif_orientation_rotate_90_cw;
    recipe.exif = heiffiles::Exif("TestCam", 6);
    const Bytes file = heiffiles::Make(recipe);
    ASSERT_FALSE(file.empty());
    MemorySink sink;
    const decoder::DecodeOutcome outcome = Decode(file, sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_EQ(sink.info.width, 32);
    EXPECT_EQ(sink.info.height, 64);
    EXPECT_EQ(outcome.orientation, 0);
    // Turned clockwise: the stored left column becomes the top row, bottom first.
    const Distance d = Compare(sink, 64, 32, false, [](int x, int y, int& sx, int& sy) {
        sx = y;
        sy = 31 - x;
    });
    EXPECT_LT(d.mean, 3.0);
    EXPECT_EQ(ExifMake(outcome), "TestCam");
}

TEST(HeifCodecTest, EmbeddedProfilesAreKeptWhenTheyAreRgb) {
    const struct {
        const char* name;
        Bytes icc;
        bool kept;
    } cases[] = {
        {"adobe rgb", testprofiles::AdobeRgb(), true},
        {"grey", testprofiles::Grey(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
            heiffiles::Recipe recipe;
            recipe.format = format;
            recipe.icc = c.icc;
            const Bytes file = heiffiles::Make(recipe);
            MemorySink sink;
            const decoder::DecodeOutcome outcome = Decode(file, sink);
            ASSERT_TRUE(outcome.decoded) << outcome.reason;
            EXPECT_EQ(outcome.colourProfile, c.kept ? c.icc : Bytes());
        }
    }
}

TEST(HeifCodecTest, ColourDescriptionsBecomeProfilesThatShowTheSameColours) {
    const std::vector<std::vector<std::uint8_t>> colours = {
        {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 120, 40, 30, 60, 90}};
    // What a picture in `icc` looks like on an sRGB screen.
    auto shown = [&](const Bytes& icc) {
        std::vector<std::uint8_t> out = colours[0];
        if (const auto transform = colour::RgbTransform::Make(icc, {}))
            transform->Apply(colours[0].data(), out.data(), out.size() / 3);
        return out;
    };
    const struct {
        const char* name;
        int primaries, transfer;
        Bytes like; // the profile it must show as; empty for none made
        bool made;
    } cases[] = {
        {"srgb", 1, 13, {}, false},
        {"unspecified", 2, 2, {}, false},
        {"display p3", 12, 13, testprofiles::DisplayP3(), true},
        {"rec 2020 with pq has no 8-bit curve", 9, 16, {}, false},
        {"rec 2020", 9, 14, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heiffiles::Recipe recipe;
        recipe.format = heif_compression_AV1;
        recipe.nclxPrimaries = c.primaries;
        recipe.nclxTransfer = c.transfer;
        const Bytes file = heiffiles::Make(recipe);
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(file, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(!outcome.colourProfile.empty(), c.made);
        if (!outcome.colourProfile.empty()) {
            EXPECT_TRUE(colour::IsRgbProfile(outcome.colourProfile));
        }
        if (!c.like.empty()) {
            const std::vector<std::uint8_t> ours = shown(outcome.colourProfile),
                                            theirs = shown(c.like);
            for (std::size_t i = 0; i < ours.size(); ++i)
                EXPECT_NEAR(ours[i], theirs[i], 1) << i;
            EXPECT_NE(ours, colours[0]);
        }
    }
}

TEST(HeifCodecTest, ExifIsReadFromTheFile) {
    for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
        heiffiles::Recipe recipe;
        recipe.format = format;
        recipe.exif = heiffiles::Exif("PhoneMaker", 1);
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(heiffiles::Make(recipe), sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(ExifMake(outcome), "PhoneMaker");
    }
}
