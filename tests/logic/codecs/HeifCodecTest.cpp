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
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the decoder memory for the picture it announces: three bytes a pixel of RGB, and one byte
// a pixel of alpha only when the picture has alpha. The returned buffer points into rgb and alpha,
// so the sink must outlive the decode, and a second Take would reassign both vectors and leave any
// earlier buffer dangling.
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
    // The last picture announced; tests read its size, alpha and type after decoding.
    decoder::PictureInfo info;
    std::vector<std::uint8_t> rgb, alpha;
};

// The pixel limit used unless a test sets its own: 64 << 20 is 67,108,864 pixels, far above any
// picture made here.
constexpr std::uint64_t kLimit = 64ull << 20;

// Goes through the codec table as the application would, so a file is decoded by whichever codec
// its bytes select. When none does, the outcome carries only a reason and its other fields stay at
// their defaults.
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

// Both want and got hold four channels, but only the first three count when alpha is false, so the
// stored alpha never enters the result then. The mean is over channel values, not pixels: a 2 x 1
// picture without alpha gives six differences, and an empty picture gives a mean of 0.
template <typename Where>
Distance Compare(const MemorySink& sink, int storedW, int storedH, bool alpha, Where at) {
    Distance d;
    long total = 0, count = 0;
    for (int y = 0; y < sink.info.height; ++y)
        for (int x = 0; x < sink.info.width; ++x) {
            int sx = 0, sy = 0;
            at(x, y, sx, sy);
            // Row-major, three bytes a pixel, with the decoded width as the stride.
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

// The mapping for pictures that come out as stored.
void Same(int x, int y, int& sx, int& sy) {
    sx = x;
    sy = y;
}

// Empty when the outcome has no EXIF or the EXIF has no make, so tests can compare against a name
// directly.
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
    // An ftyp box body: the major brand, four zero bytes for the minor version, then the
    // compatible brands back to back.
    auto ftyp = [](const char* major, std::initializer_list<const char*> compatible) {
        std::string body = std::string(major) + std::string(4, '\0');
        for (const char* brand : compatible)
            body += brand;
        const std::string box = heiffiles::Box("ftyp", body);
        return Bytes(box.begin(), box.end());
    };
    // The expected codec name, or null when no codec may take the file: the MP4 video has no HEIF
    // or AVIF brand, the cut box claims 24 bytes but ends two letters into its major brand, and
    // the JPEG has no ftyp box at all.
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
        // ASSERT rather than EXPECT, because codec->name is read next.
        ASSERT_NE(codec, nullptr);
        EXPECT_STREQ(codec->name, c.codec);
    }
    // HEIC is only read; AVIF is written too.
    EXPECT_EQ(codecs::CodecForType(codecs::kTypeHeif)->encode, nullptr);
    EXPECT_NE(codecs::CodecForType(codecs::kTypeAvif)->encode, nullptr);
}

TEST(HeifCodecTest, PicturesDecodeWholeWithinTheirCodingsLoss) {
    // Odd sizes, 67 x 33 and 61 x 37, check that a picture whose sides are not even comes out at
    // its stored size, with no row or column lost or added.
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
        // An empty file means the helper could not make one, and decoding it would only fail for
        // an unrelated reason.
        ASSERT_FALSE(file.empty());
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(file, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(sink.info.width, c.width);
        EXPECT_EQ(sink.info.height, c.height);
        EXPECT_EQ(sink.info.alpha, c.alpha);
        EXPECT_EQ(sink.info.type, c.type);
        // Zero orientation: the decoder has already turned the picture, so nobody turns it again.
        EXPECT_EQ(outcome.orientation, 0);
        const Distance d = Compare(sink, c.width, c.height, c.alpha, Same);
        // Lossy coding may move each channel a little: the mean must stay under 3 levels, and no
        // channel may be 32 or more away.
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
    // EXIF orientation 6 agrees with the container's turn; if the decoder applied both, the
    // picture would be turned twice and come out 64 wide again.
    recipe.exif = heiffiles::Exif("TestCam", 6);
    const Bytes file = heiffiles::Make(recipe);
    ASSERT_FALSE(file.empty());
    MemorySink sink;
    const decoder::DecodeOutcome outcome = Decode(file, sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    // A quarter turn swaps the sides: 64 x 32 stored becomes 32 wide and 64 tall.
    EXPECT_EQ(sink.info.width, 32);
    EXPECT_EQ(sink.info.height, 64);
    EXPECT_EQ(outcome.orientation, 0);
    // Turned clockwise: the stored left column becomes the top row, bottom first.
    const Distance d = Compare(sink, 64, 32, false, [](int x, int y, int& sx, int& sy) {
        // For example, output (0, 0) reads stored (0, 31), the bottom of the left column, and
        // output (31, 0) reads stored (0, 0).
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
        // Whether the profile must come back byte for byte; a grey profile cannot describe RGB
        // pixels, so the outcome must carry none.
        bool kept;
    } cases[] = {
        {"adobe rgb", testprofiles::AdobeRgb(), true},
        {"grey", testprofiles::Grey(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each profile is tried both in an HEVC file and in an AV1 file.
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
    // Five RGB pixels in one row: the three primaries and two mixed colours.
    const std::vector<std::vector<std::uint8_t>> colours = {
        {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 120, 40, 30, 60, 90}};
    // What a picture in `icc` looks like on an sRGB screen.
    auto shown = [&](const Bytes& icc) {
        std::vector<std::uint8_t> out = colours[0];
        // With no transform for the profile, the colours come back unchanged, as if the profile
        // were sRGB.
        if (const auto transform = colour::RgbTransform::Make(icc, {}))
            transform->Apply(colours[0].data(), out.data(), out.size() / 3);
        return out;
    };
    // Only Display P3 is compared by colour; the Rec 2020 profile that is made is only checked to
    // be an RGB profile, and the cases that make none check that the outcome's profile is empty.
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
            // This also catches a transform that could not be made: shown would then return the
            // colours unchanged, and the near-equality above could pass without any conversion.
            EXPECT_NE(ours, colours[0]);
        }
    }
}

TEST(HeifCodecTest, ExifIsReadFromTheFile) {
    // EXIF must be read from both HEVC and AV1 files; orientation 1 keeps the picture as stored.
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

TEST(HeifCodecTest, FailuresNameTheFormatAndTheCause) {
    heiffiles::Recipe recipe;
    const Bytes heic = heiffiles::Make(recipe);
    recipe.format = heif_compression_AV1;
    const Bytes avif = heiffiles::Make(recipe);
    // The picture's item retyped as VVC, which this libheif knows but has no decoder for.
    Bytes vvc = heic;
    // The bytes are copied into a string only so that find can search them; each hit is then
    // overwritten in vvc, which has the same size and offsets as heic.
    const std::string text(heic.begin(), heic.end());
    // Every occurrence is replaced, and each search starts one byte past the last hit.
    for (std::size_t at = text.find("hvc1"); at != std::string::npos;
         at = text.find("hvc1", at + 1))
        std::memcpy(&vvc[at], "vvc1", 4);
    Bytes noConfiguration = heic;
    // Renaming the first 'hvcC' box type keeps the file's length and layout, but the decoder can
    // no longer find its configuration.
    std::memcpy(&noConfiguration[text.find("hvcC")], "xxxx", 4);
    // The last case's limit, 64 * 48 - 1 = 3071 pixels, is one below the default picture's 3072
    // pixels, so the refusal comes from the limit and not from the file.
    const struct {
        const char* name;
        Bytes bytes;
        std::uint64_t limit;
        const char* reason; // the start of it
    } cases[] = {
        {"no decoder", vvc, kLimit, "HEIF: no decoder for VVC"},
        {"no decoder configuration", noConfiguration, kLimit, "HEIF: Invalid input: No 'hvcC'"},
        {"cut short", Bytes(heic.begin(), heic.end() - 1), kLimit,
         "HEIF: Invalid input: Unexpected end of file"},
        {"avif cut short", Bytes(avif.begin(), avif.end() - 1), kLimit,
         "AVIF: Invalid input: Unexpected end of file"},
        {"over the pixel limit", heic, 64 * 48 - 1,
         "HEIF: its size of 64 x 48 pixels is more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(c.bytes, sink, c.limit);
        EXPECT_FALSE(outcome.decoded);
        // rfind from position 0 can only match at the start, so this checks that the reason begins
        // with the expected text; a miss returns npos.
        EXPECT_EQ(outcome.reason.rfind(c.reason, 0), 0u) << outcome.reason;
        // A reason is shown as one line, so it must not end in a newline.
        EXPECT_NE(outcome.reason.back(), '\n');
    }
}

TEST(HeifCodecTest, LongPanoramasWithinThePixelLimitOpen) {
    // libheif limits one side only: a side as long as the square root of the limit must not be
    // taken for the limit.
    heiffiles::Recipe recipe;
    recipe.width = 1200;
    recipe.height = 16;
    const Bytes file = heiffiles::Make(recipe);
    MemorySink sink;
    // The limit is exactly 1200 * 16 = 19,200 pixels, whose square root is under 139; checking
    // either side against that root would refuse the 1200-pixel width.
    const decoder::DecodeOutcome outcome = Decode(file, sink, 1200 * 16);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_EQ(sink.info.width, 1200);
}

namespace {

// The colour subsampling of the colour picture's AV1 configuration ('av1C' boxes; the alpha
// plane's is monochrome): its third byte holds monochrome, subsampling x and y in bits 4 to 2.
const char* CodedChroma(const Bytes& file) {
    const std::string text(file.begin(), file.end());
    // Each hit is the box type, and the box's payload starts four bytes after it, so at + 6 is the
    // payload's third byte; at + 7 <= size keeps that byte inside the file. The next search
    // resumes past the type.
    for (std::size_t at = text.find("av1C"); at != std::string::npos && at + 7 <= file.size();
         at = text.find("av1C", at + 4)) {
        const int bits = file[at + 6] >> 2 & 7;
        // A set monochrome bit marks the alpha plane's configuration, which is skipped.
        if (bits & 4)
            continue;
        // Both subsampling bits set (3) means 4:2:0, and neither set means 4:4:4; the first colour
        // configuration found decides.
        return bits == 3 ? "4:2:0" : bits == 0 ? "4:4:4" : "other";
    }
    return "none";
}

} // namespace

TEST(HeifCodecTest, AvifFilesAreWrittenWithAlphaProfileAndMetadata) {
    const int w = 70, h = 45;
    // The picture is drawn with the same heiffiles functions that Compare uses for the stored
    // picture, so the decoded result can be checked pixel by pixel.
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3), alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = heiffiles::Red(x, y, w, h);
            p[1] = heiffiles::Green(x, y, w, h);
            p[2] = heiffiles::Blue(x, y, w, h);
            alpha[std::size_t(y) * w + x] = heiffiles::Alpha(x, y, w, h);
        }
    const std::string xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
                            "xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
                            "1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                            "dc:format=\"image/avif\"/></rdf:RDF></x:xmpmeta><?xpacket "
                            "end=\"w\"?>";
    // Quality 100 must code colour at full resolution (4:4:4) and lose under 1.5 levels on
    // average; qualities 90 and 30 subsample colour (4:2:0) and may lose up to 4 and 12 levels.
    const struct {
        const char* name;
        int quality;
        bool alpha;
        const char* chroma;
        double meanLoss;
    } cases[] = {
        {"default quality", 90, false, "4:2:0", 4.0},
        {"best quality keeps full colour", 100, true, "4:4:4", 1.5},
        {"low quality", 30, true, "4:2:0", 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        codecs::EncodeRequest request;
        // Alpha is passed only in the cases that want it; otherwise the pointer is null.
        request.picture =
            kernels::ConstImageBuffer(rgb.data(), c.alpha ? alpha.data() : nullptr, w, h);
        request.quality = c.quality;
        request.colourProfile = testprofiles::AdobeRgb();
        request.exif = heiffiles::Exif("Writer", 1);
        request.xmp = xmp;
        const codecs::Encoded encoded = codecs::heif::EncodeAvif(request);
        ASSERT_FALSE(encoded.bytes.empty()) << encoded.error;
        // The note reports anything left out of the file, and nothing may be left out here.
        EXPECT_EQ(encoded.note, "");
        EXPECT_STREQ(CodedChroma(encoded.bytes), c.chroma);

        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(encoded.bytes, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(sink.info.type, codecs::kTypeAvif);
        EXPECT_EQ(sink.info.width, w);
        EXPECT_EQ(sink.info.height, h);
        EXPECT_EQ(sink.info.alpha, c.alpha);
        EXPECT_LT(Compare(sink, w, h, c.alpha, Same).mean, c.meanLoss);
        // The Adobe RGB profile must survive writing and reading byte for byte.
        EXPECT_EQ(outcome.colourProfile, request.colourProfile);
        EXPECT_EQ(ExifMake(outcome), "Writer");
        const CameraMetadata metadata =
            CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
        // The XMP counts as kept when the packet handed back for writing still holds the format
        // that was written into it.
        EXPECT_NE(metadata.XmpForEncoder(w, h).find("image/avif"), std::string::npos);
    }
    // Nothing to write is an error with a reason, not an empty file.
    const codecs::Encoded none = codecs::heif::EncodeAvif(codecs::EncodeRequest());
    EXPECT_TRUE(none.bytes.empty());
    // The error begins with the format's name, like the decoder's reasons.
    EXPECT_EQ(none.error.rfind("AVIF: ", 0), 0u);
}
