// The WebP codec on files made here by libwebp's own encoders: what it decodes (size, pixels
// within the encoder's loss, alpha only where the file has it, an animation's first frame and its
// note, the profile and metadata), what it refuses before decoding (the header check) and what
// its encoder writes.
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/codecs/WebpCodec.h"
#include "kernels/loadguard/LoadGuard.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/pixels/Parallel.h"

#include "ColourProfiles.h"
#include "WebpFiles.h"

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

namespace {

using webpfiles::Bytes;
// The decode and header-check limit, 64 << 20 = 67,108,864; the header cases show it counts
// pixels, since 16383 x 4000 = 65,532,000 passes and 16384 x 16384 is refused.
constexpr std::uint64_t kLimit = 64ull << 20;

// Receives the decoded picture: the codec gives Take the picture's size and alpha flag and writes
// into the buffers Take returns, which the sink owns so the test can read them after Decode
// returns.
class Sink : public decoder::PixelSink {
public:
    // Records the info and that Take ran, then sizes packed RGB at 3 bytes a pixel and, only for a
    // picture with alpha, a plane of 1 byte a pixel, both zeroed; an opaque picture gets a null
    // alpha pointer.
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        m_Info = info;
        m_Taken = true;
        // Widened to size_t before multiplying, so width times height cannot overflow int.
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        rgb.assign(pixels * 3, 0);
        alpha.assign(info.alpha ? pixels : 0, 0);
        return {rgb.data(), info.alpha ? alpha.data() : nullptr, info.width, info.height};
    }
    decoder::PictureInfo m_Info;
    // Stays false when the codec refuses before asking for memory, which the pixel-limit test
    // checks.
    bool m_Taken = false;
    std::vector<std::uint8_t> rgb, alpha;
};

// The largest difference of a decoded channel from the pattern's.
int MaxDifference(const Sink& sink, const Bytes& rgba) {
    int worst = 0;
    // The pixel count comes from the sink's RGB, so the pattern must hold at least as many pixels;
    // the pattern is RGBA, so channel c of pixel i sits at i*4+c there and at i*3+c in the sink.
    for (std::size_t i = 0; i < sink.rgb.size() / 3; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(sink.rgb[i * 3 + c]) - int(rgba[i * 4 + c])));
        // Alpha is compared only when the sink took an alpha plane, so an opaque decode is never
        // checked against the pattern's alpha.
        if (!sink.alpha.empty())
            worst = std::max(worst, std::abs(int(sink.alpha[i]) - int(rgba[i * 4 + 3])));
    }
    return worst;
}

// Feeds a whole file to the codec under kLimit unless a test passes a lower limit to force a
// refusal.
decoder::DecodeOutcome Decode(const Bytes& file, Sink& sink, std::uint64_t limit = kLimit) {
    return codecs::webp::Decode(file.data(), file.size(), limit, sink);
}

// Reads the Exif Make tag of a whole encoded file through the metadata reader, giving an empty
// string when the file has no Exif or no Make.
std::string Make(const Bytes& file) {
    const CameraMetadata metadata = CameraMetadata::ReadFromPhotoBytes(file.data(), file.size());
    if (!metadata.Exif())
        return {};
    const auto it = metadata.Exif()->findKey(Exiv2::ExifKey("Exif.Image.Make"));
    return it == metadata.Exif()->end() ? std::string() : it->toString();
}

} // namespace

TEST(WebpCodec, StillPicturesDecodeWithinTheirLossAndKeepAlphaOnlyWhereTheyHaveIt) {
    const int w = 67, h = 41; // odd sides: the lossy encoder's half-size chroma at the edges
    const Bytes rgba = webpfiles::Pattern(w, h);
    // loss is the largest channel difference allowed: 24 for the lossy encoder, and 0 for
    // lossless, which must give the pattern back exactly.
    const struct {
        const char* name;
        bool lossless, alpha;
        int loss;
    } cases[] = {
        {"lossy", false, false, 24},
        {"lossy with alpha", false, true, 24},
        {"lossless", true, false, 0},
        {"lossless with alpha", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = webpfiles::Still(rgba, w, h, c.lossless, c.alpha);
        // Both the codec's own check and the registry lookup must recognise the file as WebP.
        ASSERT_TRUE(codecs::webp::Identifies(file.data(), file.size()));
        EXPECT_EQ(codecs::CodecForBytes(file.data(), file.size())->bitmapType, codecs::kTypeWebp);
        Sink sink;
        const decoder::DecodeOutcome outcome = Decode(file, sink);
        ASSERT_TRUE(outcome.decoded) << outcome.reason;
        EXPECT_EQ(sink.m_Info.width, w);
        EXPECT_EQ(sink.m_Info.height, h);
        EXPECT_EQ(sink.m_Info.alpha, c.alpha);
        EXPECT_EQ(sink.m_Info.type, codecs::kTypeWebp);
        EXPECT_LE(MaxDifference(sink, rgba), c.loss);
        // A still picture carries no note and no orientation.
        EXPECT_TRUE(outcome.note.empty());
        EXPECT_EQ(outcome.orientation, 0);
    }
}

TEST(WebpCodec, DecodesTheSameWithThreadsAndAlone) {
    const Bytes rgba = webpfiles::Pattern(200, 120);
    const Bytes file = webpfiles::Still(rgba, 200, 120, false, true, 75);
    // The same lossy picture with alpha is decoded twice, once as usual and once inside a
    // SerialScope; RGB and alpha must match byte for byte, so splitting the work changes no pixel.
    Sink threaded, alone;
    ASSERT_TRUE(Decode(file, threaded).decoded);
    {
        kernels::SerialScope serial;
        ASSERT_TRUE(Decode(file, alone).decoded);
    }
    EXPECT_EQ(threaded.rgb, alone.rgb);
    EXPECT_EQ(threaded.alpha, alone.alpha);
}

TEST(WebpCodec, AnAnimationOpensAtItsFirstFrameAndSaysSo) {
    const Bytes file = webpfiles::Animation(48, 32, 3);
    Sink sink;
    const decoder::DecodeOutcome outcome = Decode(file, sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_EQ(outcome.note, "Animated WebP: showing the first of 3 frames");
    EXPECT_EQ(sink.m_Info.width, 48);
    EXPECT_EQ(sink.m_Info.height, 32);
    // Frame 0's pattern must come back with no difference at all and frame 1's must not, so what
    // is shown is the first frame and not another.
    EXPECT_EQ(MaxDifference(sink, webpfiles::Pattern(48, 32, 0)), 0) << "the first frame, whole";
    EXPECT_NE(MaxDifference(sink, webpfiles::Pattern(48, 32, 1)), 0);
}

TEST(WebpCodec, KeepsAnRgbProfileAndTheExifButNoGreyProfile) {
    const Bytes rgba = webpfiles::Pattern(32, 24);
    const Bytes plain = webpfiles::Still(rgba, 32, 24, false, false);
    const Bytes adobe = testprofiles::AdobeRgb();
    const Bytes exif = webpfiles::TiffWithMake("WebP Camera");
    Sink sink;
    // WithChunks adds an ICC and an Exif chunk to the plain lossy file; the profile must come back
    // byte for byte and the Exif as serialised metadata holding its Make.
    decoder::DecodeOutcome outcome = Decode(webpfiles::WithChunks(plain, adobe, exif), sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_EQ(outcome.colourProfile, adobe);
    const CameraMetadata metadata =
        CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
    ASSERT_NE(metadata.Exif(), nullptr);
    EXPECT_EQ(metadata.Exif()->findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(),
              "WebP Camera");

    // The same sink is reused; a grey profile attached to RGB pixels must be dropped, leaving the
    // profile empty.
    outcome = Decode(webpfiles::WithChunks(plain, testprofiles::Grey(), {}), sink);
    ASSERT_TRUE(outcome.decoded) << outcome.reason;
    EXPECT_TRUE(outcome.colourProfile.empty()) << "the pixels are RGB: a grey profile is wrong";
}

TEST(WebpCodec, DamagedFilesAreRefusedWithTheFormatsName) {
    const Bytes file = webpfiles::Still(webpfiles::Pattern(64, 64), 64, 64, false, false);
    // Keeps the 12-byte RIFF header (RIFF, size, WEBP) and replaces everything after it with 200
    // bytes of 0x5A.
    Bytes garbage(file.begin(), file.begin() + 12);
    garbage.insert(garbage.end(), 200, 0x5A);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut in half", Bytes(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2))},
        {"cut after the header", Bytes(file.begin(), file.begin() + 40)},
        {"garbage after the RIFF header", garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        const decoder::DecodeOutcome outcome = Decode(c.bytes, sink);
        EXPECT_FALSE(outcome.decoded);
        // rfind at position 0 is a starts-with test: each refusal begins with the format's name,
        // and a length over 8 asks for some words after the 6-character prefix.
        EXPECT_EQ(outcome.reason.rfind("WebP: ", 0), 0u) << outcome.reason;
        EXPECT_GT(outcome.reason.size(), 8u);
    }
}

TEST(WebpCodec, RefusesAPictureOverThePixelLimitBeforeTakingMemory) {
    const Bytes file = webpfiles::Still(webpfiles::Pattern(100, 100), 100, 100, true, false);
    Sink sink;
    // 100 x 100 = 10,000 pixels against a limit of 9,999: one pixel over must be refused, and
    // m_Taken shows the sink was never asked for buffers.
    const decoder::DecodeOutcome outcome = Decode(file, sink, 9999);
    EXPECT_FALSE(outcome.decoded);
    EXPECT_FALSE(sink.m_Taken);
    EXPECT_EQ(outcome.reason.rfind("WebP: ", 0), 0u) << outcome.reason;
}

namespace {

// Splits the RGBA pattern into the packed RGB and the separate alpha plane the encoder takes,
// passing the alpha only when asked; quality defaults to 90.
codecs::Encoded EncodePattern(int w, int h, bool alpha, int quality = 90) {
    // Being static, these buffers persist between calls and are reassigned at each one.
    static Bytes rgb, a;
    const Bytes rgba = webpfiles::Pattern(w, h);
    rgb.assign(std::size_t(w) * std::size_t(h) * 3, 0);
    a.assign(std::size_t(w) * std::size_t(h), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            rgb[i * 3 + c] = rgba[i * 4 + c];
        a[i] = rgba[i * 4 + 3];
    }
    codecs::EncodeRequest request;
    request.picture = kernels::ConstImageBuffer(rgb.data(), alpha ? a.data() : nullptr, w, h);
    request.quality = quality;
    return codecs::webp::Encode(request);
}

} // namespace

TEST(WebpCodec, EncodesAtTheRequestedQualityAndKeepsAlpha) {
    const codecs::Encoded low = EncodePattern(120, 80, false, 20);
    const codecs::Encoded high = EncodePattern(120, 80, false, 100);
    ASSERT_FALSE(low.bytes.empty()) << low.error;
    ASSERT_FALSE(high.bytes.empty()) << high.error;
    // A quality of 20 must give a smaller file than a quality of 100 for the same 120 x 80
    // picture.
    EXPECT_LT(low.bytes.size(), high.bytes.size());
    const Bytes rgba = webpfiles::Pattern(120, 80);
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const codecs::Encoded encoded = EncodePattern(120, 80, alpha);
        ASSERT_FALSE(encoded.bytes.empty()) << encoded.error;
        EXPECT_TRUE(encoded.note.empty());
        Sink sink;
        ASSERT_TRUE(Decode(encoded.bytes, sink).decoded);
        // Round trip: the decoded file has alpha exactly when the encoder was given an alpha
        // plane, and every channel stays within 24 of the pattern.
        EXPECT_EQ(sink.m_Info.alpha, alpha);
        EXPECT_LE(MaxDifference(sink, rgba), 24);
    }
}

TEST(WebpCodec, EmbedsTheProfileExifAndXmp) {
    // A flat 40 x 30 picture, 128 in every channel, with no alpha.
    const Bytes rgb(40 * 30 * 3, 128);
    codecs::EncodeRequest request;
    request.picture = kernels::ConstImageBuffer(rgb.data(), nullptr, 40, 30);
    request.colourProfile = testprofiles::AdobeRgb();
    request.exif = webpfiles::TiffWithMake("Saved Camera");
    request.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
    const codecs::Encoded encoded = codecs::webp::Encode(request);
    ASSERT_FALSE(encoded.bytes.empty()) << encoded.error;
    EXPECT_TRUE(encoded.note.empty()) << encoded.note;
    EXPECT_EQ(webpfiles::ChunkOf(encoded.bytes, "ICCP"), request.colourProfile);
    EXPECT_EQ(webpfiles::ChunkOf(encoded.bytes, "EXIF"), request.exif);
    // WebP chunk ids are four characters, so the XMP chunk's id ends in a space.
    const Bytes xmp = webpfiles::ChunkOf(encoded.bytes, "XMP ");
    EXPECT_EQ(std::string(xmp.begin(), xmp.end()), request.xmp);
    // The Exif must also be readable through the metadata reader, not only present as a chunk.
    EXPECT_EQ(Make(encoded.bytes), "Saved Camera");
}

TEST(WebpCodec, RefusesSidesOverWhatWebpHolds) {
    // A side of 1 keeps each picture tiny, so only the 16384 side, not the pixel count, can cause
    // the refusal; 16383 is accepted below.
    for (const auto& [w, h] : {std::pair{1, 16384}, std::pair{16384, 1}}) {
        const codecs::Encoded encoded = EncodePattern(w, h, false);
        EXPECT_TRUE(encoded.bytes.empty());
        EXPECT_EQ(encoded.error, "WebP cannot hold a picture wider or taller than 16383 pixels.");
    }
    const codecs::Encoded widest = EncodePattern(16383, 1, false);
    EXPECT_FALSE(widest.bytes.empty()) << widest.error;
}

// The header check, on headers built byte by byte.
namespace {

// A 32-bit value as four chars, low byte first: 0x01020304 gives 04 03 02 01.
std::string Le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
// The same for 24 bits, the width of the extended header's and the frame's size fields.
std::string Le24(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16)};
}
std::string Riff(const std::string& chunks) {
    // The RIFF size counts the WEBP tag and the chunks but not its own first 8 bytes: one 24-byte
    // chunk gives 28.
    return "RIFF" + Le32(std::uint32_t(4 + chunks.size())) + "WEBP" + chunks;
}
std::string Chunk(const char* id, const std::string& data) {
    // An odd-sized payload gets one zero pad byte that its size field does not count, so the next
    // chunk starts on an even offset.
    return std::string(id, 4) + Le32(std::uint32_t(data.size())) + data +
           (data.size() % 2 ? std::string(1, '\0') : std::string());
}
std::string Lossless(std::uint32_t w, std::uint32_t h) {
    // Width minus one goes in the low 14 bits and height minus one above them, so a width must be
    // at most 16384 to stay within its bits: 16383 x 4000 stores 16382 and 3999.
    return Chunk("VP8L", "\x2f" + Le32((w - 1) | (h - 1) << 14) + std::string(10, '\0'));
}
std::string Lossy(std::uint32_t w, std::uint32_t h, bool keyFrame = true) {
    // The first byte differs only in its lowest bit between a key frame and not; width and height
    // follow the three fixed bytes as 16-bit little-endian values, then 10 zero bytes.
    return Chunk("VP8 ", std::string(1, keyFrame ? '\x10' : '\x11') + std::string(2, '\0') +
                             "\x9d\x01\x2a" + std::string{char(w), char(w >> 8)} +
                             std::string{char(h), char(h >> 8)} + std::string(10, '\0'));
}
std::string Extended(std::uint32_t w, std::uint32_t h, bool animated = false) {
    // The flag byte sets 0x02 only for an animation; three zero bytes follow, then canvas width
    // and height, each stored minus one in 24 bits.
    return Chunk("VP8X", std::string(1, animated ? '\x02' : '\0') + std::string(3, '\0') +
                             Le24(w - 1) + Le24(h - 1));
}
std::string Frame(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    // Offsets are stored halved, so only even offsets round-trip: 60 is stored as 30 and read back
    // as 60; width and height are stored minus one.
    return Chunk("ANMF", Le24(x / 2) + Le24(y / 2) + Le24(w - 1) + Le24(h - 1) + Le24(100) + "\0");
}

} // namespace

TEST(WebpHeaderCheck, RefusesWhatNoDecoderShouldBeGiven) {
    // Frame(50, 50, 50, 50) ends exactly at 100 on a 100-wide canvas and passes, while Frame(60,
    // 0, 50, 50) ends at 110 and is refused; Riff("VP8L") holds a chunk id with no size, and the
    // second cut-short case declares 5 bytes but gives 1.
    const struct {
        const char* name;
        std::string file;
        const char* refusal; // null: allowed
    } cases[] = {
        {"lossless within the limit", Riff(Lossless(16383, 4000)), nullptr},
        {"lossless over the limit", Riff(Lossless(16384, 16384)), "million pixels"},
        {"lossy within the limit", Riff(Lossy(4000, 3000)), nullptr},
        {"lossy of width 0", Riff(Lossy(0, 30)), "size of 0 x 30"},
        {"lossy without a key frame", Riff(Lossy(40, 30, false)), "key frame"},
        {"extended, picture as large as the canvas", Riff(Extended(300, 200) + Lossless(300, 200)),
         nullptr},
        {"extended canvas over the limit", Riff(Extended(16000000, 16000000) + Lossless(10, 10)),
         "million pixels"},
        {"extended canvas larger than its picture", Riff(Extended(3000, 2000) + Lossy(300, 200)),
         "does not fill its canvas"},
        {"extended without a picture", Riff(Extended(300, 200)), "ends before its picture"},
        {"animation frames within the canvas",
         Riff(Extended(100, 100, true) + Chunk("ANIM", std::string(6, '\0')) +
              Frame(0, 0, 100, 100) + Frame(50, 50, 50, 50)),
         nullptr},
        {"animation frame outside the canvas",
         Riff(Extended(100, 100, true) + Frame(60, 0, 50, 50)), "outside its canvas"},
        {"header cut short", Riff("VP8L"), "cut short"},
        {"lossless header cut short", Riff("VP8L" + Le32(5) + "\x2f"), "cut short"},
        {"unknown first chunk", Riff(Chunk("JUNK", std::string(20, 'x'))), "first chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const loadguard::Verdict verdict =
            loadguard::CheckImageHeader(c.file.data(), c.file.size(), kLimit);
        // Every case, refused or allowed, must be named WebP, so the format is known before the
        // header is judged.
        EXPECT_EQ(verdict.format, "WebP");
        if (!c.refusal) {
            EXPECT_TRUE(verdict.allowed) << verdict.reason;
            continue;
        }
        EXPECT_FALSE(verdict.allowed);
        EXPECT_EQ(verdict.reason.rfind("WebP: ", 0), 0u) << verdict.reason;
        // The reason must contain the case's own phrase, so each case is refused for its own fault
        // and not for some other.
        EXPECT_NE(verdict.reason.find(c.refusal), std::string::npos) << verdict.reason;
    }
}

TEST(WebpHeaderCheck, AWebpFileIsNeverTakenForAnAnimatedCursor) {
    // An "anih" chunk makes any other RIFF file an animated cursor to the toolkit.
    const std::string anih = Chunk("anih", std::string(36, '\0'));
    // The anih chunk sits between the VP8X header and the picture, yet the file must still pass as
    // WebP.
    const std::string webp = Riff(Extended(20, 10) + anih + Lossless(20, 10));
    const loadguard::Verdict verdict =
        loadguard::CheckImageHeader(webp.data(), webp.size(), kLimit);
    EXPECT_TRUE(verdict.allowed) << verdict.reason;
    EXPECT_EQ(verdict.format, "WebP");
    // The same anih chunk in a RIFF file of form ACON must be named ANI, so the two files are told
    // apart though they share the chunk.
    const std::string ani = "RIFF" + Le32(4 + std::uint32_t(anih.size())) + "ACON" + anih;
    EXPECT_EQ(loadguard::CheckImageHeader(ani.data(), ani.size(), kLimit).format, "ANI");
}

TEST(WebpHeaderCheck, RealFilesOfEveryKindPass) {
    const Bytes rgba = webpfiles::Pattern(90, 70);
    // Covers lossy, lossy with alpha, lossless with alpha, a 4-frame animation and a lossy file
    // carrying ICC and Exif chunks.
    const Bytes files[] = {
        webpfiles::Still(rgba, 90, 70, false, false), webpfiles::Still(rgba, 90, 70, false, true),
        webpfiles::Still(rgba, 90, 70, true, true), webpfiles::Animation(90, 70, 4),
        webpfiles::WithChunks(webpfiles::Still(rgba, 90, 70, false, false),
                              testprofiles::AdobeRgb(), webpfiles::TiffWithMake("Camera"))};
    for (const Bytes& file : files) {
        const loadguard::Verdict verdict =
            loadguard::CheckImageHeader(file.data(), file.size(), kLimit);
        EXPECT_TRUE(verdict.allowed) << verdict.reason;
        EXPECT_EQ(verdict.format, "WebP");
    }
}
