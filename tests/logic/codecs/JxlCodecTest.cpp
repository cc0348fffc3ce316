// The JPEG XL codec on its own: files made by libjxl's encoder, decoded into plain memory, and
// our encoder's files read back.
#include "kernels/codecs/JxlCodec.h"
#include "kernels/metadata/CameraMetadata.h"

#include "ColourProfiles.h"
#include "ExifRecipes.h"
#include "JxlFiles.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using jxlfiles::Bytes;
// The pixel limit used unless a test sets its own: 67,108,864 pixels.
constexpr std::uint64_t kLimit = 64ull << 20;

// Allocates RGB, plus one alpha byte a pixel only when the picture has alpha. It also counts its
// calls, so tests can check that a picture is taken exactly once, or not at all when refused.
class MemorySink : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        ++taken;
        this->info = info;
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        rgb.assign(pixels * 3, 0);
        alpha.assign(info.alpha ? pixels : 0, 0);
        kernels::ImageBuffer b;
        b.rgb = rgb.data();
        b.alpha = info.alpha ? alpha.data() : nullptr;
        b.width = info.width;
        b.height = info.height;
        return b;
    }
    int taken = 0;
    decoder::PictureInfo info;
    // jxlfiles::Bytes, so decoded pixels compare directly with a fixture's.
    Bytes rgb, alpha;
};

// Calls the JPEG XL codec directly, without the codec table.
decoder::DecodeOutcome Decode(const Bytes& file, MemorySink& sink, std::uint64_t limit = kLimit) {
    return codecs::jxl::Decode(file.data(), file.size(), limit, sink);
}

// A TIFF-structured EXIF block holding one ASCII tag, 0x010F, which Make() below reads back as the
// camera make "Tester".
Bytes CameraExif() {
    using namespace exifrecipe;
    return Build(Tiff({Ascii(0x010F, "Tester")}));
}

// Empty when there is no EXIF or no make, so a file saved without EXIF compares equal to "".
std::string Make(const decoder::DecodeOutcome& outcome) {
    const CameraMetadata metadata =
        CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
    const Exiv2::ExifData* exif = metadata.Exif();
    if (!exif)
        return "";
    const auto found = exif->findKey(Exiv2::ExifKey("Exif.Image.Make"));
    return found == exif->end() ? "" : found->toString();
}

} // namespace

TEST(JxlCodecTest, IdentifiesTheCodestreamAndTheContainerOnly) {
    // A 12-byte box: its size, the type 'JXL ', then four signature bytes.
    const Bytes container = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // Only the full 12-byte container header or the codestream's first two bytes are taken. The
    // header cut to 8 bytes, a lone first byte, and the same layout with another box type are all
    // refused.
    const struct {
        const char* what;
        Bytes bytes;
        bool identified;
    } cases[] = {
        {"codestream", {0xFF, 0x0A, 0x00}, true},
        {"container", container, true},
        {"container cut short", Bytes(container.begin(), container.begin() + 8), false},
        {"JPEG", {0xFF, 0xD8, 0xFF}, false},
        {"PCX", {0x0A, 0x05, 0x01}, false},
        {"one byte", {0xFF}, false},
        {"other box", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codecs::jxl::Identifies(c.bytes.data(), c.bytes.size()), c.identified) << c.what;
    // A null pointer with no length must be refused.
    EXPECT_FALSE(codecs::jxl::Identifies(nullptr, 0));
}

TEST(JxlCodecTest, LosslessPicturesComeOutExactlyWithTheirAlpha) {
    // The container case wraps the alpha picture, so the box path is also checked with alpha.
    jxlfiles::Fixture boxed = jxlfiles::Picture(37, 23, true);
    boxed.container = true;
    const struct {
        const char* what;
        jxlfiles::Fixture fixture;
    } cases[] = {
        {"plain", jxlfiles::Picture(37, 23)},
        {"alpha", jxlfiles::Picture(37, 23, true)},
        {"container", boxed},
        {"one pixel", jxlfiles::Picture(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = jxlfiles::Encode(c.fixture);
        ASSERT_FALSE(file.empty());
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(file, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        // Exactly one Take: the decoder asks for memory once it knows the size, and never again.
        EXPECT_EQ(sink.taken, 1);
        EXPECT_EQ(sink.info.width, c.fixture.width);
        EXPECT_EQ(sink.info.height, c.fixture.height);
        EXPECT_EQ(sink.info.type, codecs::kTypeJxl);
        EXPECT_EQ(sink.info.alpha, !c.fixture.alpha.empty());
        // Lossless means byte-exact RGB, and the alpha vector stays empty when the fixture has
        // none.
        EXPECT_EQ(sink.rgb, c.fixture.rgb);
        EXPECT_EQ(sink.alpha, c.fixture.alpha);
        // sRGB needs no profile, and the library has turned the picture itself.
        EXPECT_TRUE(outcome.colourProfile.empty());
        EXPECT_EQ(outcome.orientation, 0);
    }
}

TEST(JxlCodecTest, OrientedPicturesComeOutUpright) {
    // Stored 3 x 2; each output pixel names the stored one it must be.
    const int w = 3, h = 2;
    // storedX and storedY give, for each output pixel, the stored pixel it must show. w and h are
    // constant expressions, so the lambdas capture nothing and convert to plain function pointers.
    // A clockwise quarter turn swaps the sides to 2 x 3; output (0, 0) then shows stored (0, 1),
    // the bottom of the left column.
    const struct {
        JxlOrientation orientation;
        int width, height;
        int (*storedX)(int x, int y);
        int (*storedY)(int x, int y);
    } cases[] = {
        {JXL_ORIENT_ROTATE_90_CW, h, w, [](int, int y) { return y; },
         [](int x, int) { return h - 1 - x; }},
        {JXL_ORIENT_ROTATE_180, w, h, [](int x, int) { return w - 1 - x; },
         [](int, int y) { return h - 1 - y; }},
        {JXL_ORIENT_FLIP_HORIZONTAL, w, h, [](int x, int) { return w - 1 - x; },
         [](int, int y) { return y; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        jxlfiles::Fixture f = jxlfiles::Picture(w, h);
        f.orientation = c.orientation;
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(jxlfiles::Encode(f), sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        ASSERT_EQ(sink.info.width, c.width);
        ASSERT_EQ(sink.info.height, c.height);
        // The decoder has turned the picture, so the outcome asks for no further turn.
        EXPECT_EQ(outcome.orientation, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(sink.rgb[std::size_t((y * c.width + x) * 3 + k)],
                              f.rgb[std::size_t((c.storedY(x, y) * w + c.storedX(x, y)) * 3 + k)])
                        << x << "," << y;
    }
}

TEST(JxlCodecTest, TheFilesProfileAndExifComeWithThePicture) {
    // Two different profiles, so the test cannot pass if the decoder always hands back the same
    // one.
    for (const Bytes& icc : {testprofiles::AdobeRgb(), testprofiles::DisplayP3()}) {
        jxlfiles::Fixture f = jxlfiles::Picture(16, 8);
        f.icc = icc;
        f.exif = CameraExif();
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(jxlfiles::Encode(f), sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(outcome.colourProfile, icc);
        EXPECT_EQ(Make(outcome), "Tester");
        // The fixture is lossless, so the pixels stay exact with a profile attached.
        EXPECT_EQ(sink.rgb, f.rgb);
    }
}

TEST(JxlCodecTest, ALossyPicturesProfileDescribesThePixelsGiven) {
    // The library gives an XYB picture's pixels in sRGB, whatever profile the original had.
    jxlfiles::Fixture f = jxlfiles::Picture(32, 32);
    f.lossless = false;
    f.icc = testprofiles::AdobeRgb();
    MemorySink sink;
    const decoder::DecodeOutcome outcome = Decode(jxlfiles::Encode(f), sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    // The outcome must not carry the Adobe RGB profile, because that profile would mislabel the
    // sRGB pixels.
    EXPECT_NE(outcome.colourProfile, f.icc);
}

TEST(JxlCodecTest, SizesOverTheLimitAreRefusedBeforeAnyMemoryIsTaken) {
    const Bytes file = jxlfiles::Encode(jxlfiles::Picture(40, 30));
    MemorySink sink;
    // 40 * 30 - 1 = 1199 pixels is one short of the picture, so it is refused and no memory is
    // asked for.
    const decoder::DecodeOutcome outcome = Decode(file, sink, 40 * 30 - 1);
    EXPECT_FALSE(outcome.decoded);
    EXPECT_EQ(sink.taken, 0);
    EXPECT_EQ(outcome.reason.rfind("JPEG XL: its size of 40 x 30 pixels is more than", 0), 0u)
        << outcome.reason;
    MemorySink fits;
    // A limit of exactly 1200 pixels is enough: the picture may equal the limit.
    EXPECT_TRUE(Decode(file, fits, 40 * 30).decoded);
}

TEST(JxlCodecTest, DamagedAndCutFilesFailWithTheFormatsName) {
    jxlfiles::Fixture f = jxlfiles::Picture(64, 48, true);
    f.exif = CameraExif();
    const Bytes whole = jxlfiles::Encode(f);
    // Large enough that a 12-byte prefix, half the file and all but the last byte are three
    // different cuts.
    ASSERT_GT(whole.size(), 200u);
    Bytes scrambled = whole;
    // From the middle on, every byte is overwritten with a fixed pattern; the signature stays
    // intact.
    for (std::size_t i = scrambled.size() / 2; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<unsigned char>(i * 13);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"signature only", Bytes(whole.begin(), whole.begin() + 12)},
        {"half", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2))},
        {"last byte gone", Bytes(whole.begin(), whole.end() - 1)},
        {"bare signature", {0xFF, 0x0A}},
        {"scrambled", scrambled},
    };
    for (const auto& c : cases) {
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(c.bytes, sink);
        EXPECT_FALSE(outcome.decoded) << c.what;
        EXPECT_EQ(outcome.reason.rfind("JPEG XL: ", 0), 0u) << c.what << ": " << outcome.reason;
        // Longer than 12 characters: the 9-character prefix "JPEG XL: " must be followed by a
        // cause.
        EXPECT_GT(outcome.reason.size(), 12u) << c.what;
    }
}

TEST(JxlCodecTest, SavedFilesHoldThePixelsProfileAndMetadataExactly) {
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jxl\"/>"
        "</rdf:RDF></x:xmpmeta>";
    // The same RGB and alpha serve every case; alpha is passed only where the case asks for it.
    const Bytes rgb = jxlfiles::Pattern(45, 31, 3, 5), alpha = jxlfiles::Pattern(45, 31, 1, 6);
    const struct {
        const char* what;
        bool alpha;
        Bytes icc, exif;
        std::string xmp;
    } cases[] = {
        {"plain", false, {}, {}, ""},
        {"everything", true, testprofiles::AdobeRgb(), CameraExif(), xmp},
        {"exif only", false, {}, CameraExif(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        codecs::EncodeRequest request;
        request.picture =
            kernels::ConstImageBuffer(rgb.data(), c.alpha ? alpha.data() : nullptr, 45, 31);
        request.colourProfile = c.icc;
        request.exif = c.exif;
        request.xmp = c.xmp;
        const codecs::Encoded file = codecs::jxl::Encode(request);
        ASSERT_FALSE(file.bytes.empty()) << file.error;
        EXPECT_TRUE(file.note.empty()) << file.note;
        EXPECT_TRUE(codecs::jxl::Identifies(file.bytes.data(), file.bytes.size()));
        MemorySink sink;
        const decoder::DecodeOutcome outcome = Decode(file.bytes, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        // The pixels must come back exactly, with no quality set on the request.
        EXPECT_EQ(sink.rgb, rgb);
        EXPECT_EQ(sink.alpha, c.alpha ? alpha : Bytes());
        EXPECT_EQ(outcome.colourProfile, c.icc);
        EXPECT_EQ(Make(outcome), c.exif.empty() ? "" : "Tester");
        const CameraMetadata metadata =
            CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
        // The XMP counts as kept when the packet handed back for writing still holds the format
        // written into it, and that must hold only when XMP was given.
        EXPECT_EQ(metadata.XmpForEncoder(45, 31).find("image/jxl") != std::string::npos,
                  !c.xmp.empty());
    }
}

TEST(JxlCodecTest, AProfileTheEncoderRefusesIsNamedInTheNote) {
    const Bytes rgb = jxlfiles::Pattern(8, 8, 3, 1);
    codecs::EncodeRequest request;
    request.picture = kernels::ConstImageBuffer(rgb.data(), nullptr, 8, 8);
    // 200 copies of one byte are not an ICC profile, so the encoder cannot embed it.
    request.colourProfile = Bytes(200, 0x42);
    const codecs::Encoded file = codecs::jxl::Encode(request);
    ASSERT_FALSE(file.bytes.empty()) << file.error;
    // The file is still written, and the note begins by saying what was left out.
    EXPECT_EQ(file.note.rfind("saved without the colour profile", 0), 0u) << file.note;
    MemorySink sink;
    ASSERT_TRUE(Decode(file.bytes, sink).decoded);
    // Without the profile, the pixels are still saved exactly.
    EXPECT_EQ(sink.rgb, rgb);
}
