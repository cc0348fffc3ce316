// The header check of HEIF and AVIF files: sizes from 'ispe' and grid items, boxes that do not
// fit, and real files made by libheif, whole and cut short.
#include "kernels/loadguard/LoadGuard.h"

#include "HeifFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using heiffiles::Box;
using Bytes = std::string;
// 64 << 20 is 67108864 pixels.
constexpr std::uint64_t kLimit = 64ull << 20;

Bytes Be16(unsigned v) {
    return Bytes{char(v >> 8 & 0xFF), char(v & 0xFF)};
}
Bytes Be32(std::uint32_t v) {
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}
// Prefixes the four-byte version-and-flags header of a full box, with the flags left at zero.
Bytes Full(const Bytes& body, int version = 0) {
    return Bytes{char(version), 0, 0, 0} + body;
}

// Major brand, minor version 0, then the compatible brands mif1 and the major brand again.
Bytes Ftyp(const char* major = "heic") {
    return Box("ftyp", Bytes(major) + Be32(0) + "mif1" + major);
}
// Width, then height, as 32-bit big-endian values after the full-box header.
Bytes Ispe(std::uint32_t w, std::uint32_t h) {
    return Box("ispe", Full(Be32(w) + Be32(h)));
}
// A file whose meta box holds `inMeta` and a properties box holding `properties`.
Bytes Heif(const Bytes& properties, const Bytes& inMeta = "", const char* major = "heic") {
    // The hdlr box declares a 'pict' handler; `inMeta` comes before the iprp/ipco properties, and
    // a 16-byte mdat gives the file a data box after meta.
    return Ftyp(major) +
           Box("meta", Full(Box("hdlr", Full(Be32(0) + "pict" + Bytes(13, '\0'))) + inMeta +
                            Box("iprp", Box("ipco", properties)))) +
           Box("mdat", Bytes(16, '\x55'));
}
// Item 1 a grid of one tile (or an overlay) whose output size is w x h, kept in the 'idat' box;
// `version` is the data's, which the library does not look at.
Bytes Grid(std::uint32_t w, std::uint32_t h, const char* type = "grid", char version = 0) {
    // The item's data is a version byte and a zero byte, then zero bytes (8 for an overlay, 2 for
    // a grid), then the 16-bit output width and height.
    const bool overlay = std::string(type) == "iovl";
    const Bytes data =
        Bytes{version, 0} + (overlay ? Bytes(8, '\0') : Bytes(2, '\0')) + Be16(w) + Be16(h);
    const Bytes infe = Box("infe", Full(Be16(1) + Be16(0) + type + Bytes(1, '\0'), 2));
    // The last field is data.size(), so the item's extent covers exactly the bytes placed in
    // 'idat'.
    const Bytes iloc = Box("iloc", Full(Bytes{0x44, 0x00} + Be16(1) + Be16(1) + Be16(1) + Be16(0) +
                                            Be16(1) + Be32(0) + Be32(std::uint32_t(data.size())),
                                        1));
    // The pitm box makes item 1 the primary item, so the grid's or overlay's output size is
    // checked on top of the small 'ispe'.
    return Box("pitm", Full(Be16(1))) + Box("iinf", Full(Be16(1) + infe)) + iloc +
           Box("idat", data);
}

// When a case is refused, `reasonPart` must appear somewhere in the verdict's reason.
struct Case {
    const char* name;
    Bytes bytes;
    bool allowed;
    const char* reasonPart;
};

} // namespace

// Every 'ispe' counts, not just the first, and a grid's or overlay's output size counts even when
// its tiles are small; boxes that overrun, undercut their header or come in excess are refused
// with a reason naming the fault.
TEST(HeifCheckTest, SizesAndBoxesAreCheckedBeforeAnyDecoder) {
    Bytes manyBoxes;
    // 20001 empty 'free' boxes, one more than the 20000 the reason names, even before the file's
    // other boxes are added.
    for (int i = 0; i < 20001; ++i)
        manyBoxes += Box("free", "");
    const std::vector<Case> cases = {
        {"64 x 48", Heif(Ispe(64, 48)), true, ""},
        {"avif brand", Heif(Ispe(64, 48), "", "avif"), true, ""},
        {"over the limit", Heif(Ispe(10000, 10000)), false, "10000 x 10000"},
        {"zero width", Heif(Ispe(0, 48)), false, "0 x 48"},
        {"one of two over the limit", Heif(Ispe(64, 48) + Ispe(100000, 1000)), false,
         "100000 x 1000"},
        {"grid within the limit", Heif(Ispe(512, 512), Grid(4000, 3000)), true, ""},
        {"grid over the limit", Heif(Ispe(512, 512), Grid(65535, 65535)), false, "65535 x 65535"},
        {"grid of another version over the limit",
         Heif(Ispe(512, 512), Grid(19561, 27759, "grid", 0x1F)), false, "19561 x 27759"},
        {"overlay within the limit", Heif(Ispe(512, 512), Grid(4000, 3000, "iovl")), true, ""},
        {"overlay over the limit", Heif(Ispe(512, 512), Grid(30000, 30000, "iovl")), false,
         "30000 x 30000"},
        {"ispe too short", Heif(Box("ispe", Full(Be32(64)))), false, "too short"},
        {"no size at all", Heif(Box("pixi", Full(Bytes{3, 8, 8, 8}))), false, "no picture size"},
        {"no meta", Ftyp() + Box("mdat", "xxxx"), false, "no still picture"},
        {"box past the end of the file", Ftyp() + Be32(4000) + "meta" + Bytes(40, '\0'), false,
         "cut short"},
        {"box larger than its parent", Heif(Be32(4000) + "ispe" + Bytes(12, '\0')), false,
         "does not fit"},
        {"box smaller than its header", Ftyp() + Be32(4) + "meta" + Bytes(40, '\0'), false,
         "less than its own header"},
        {"64-bit size beyond the file",
         Ftyp() + Be32(1) + "mdat" + Be32(0x7FFFFFFF) + Be32(0) + Bytes(8, '\0'), false,
         "cut short"},
        {"too many boxes", Heif(Ispe(64, 48) + manyBoxes), false, "more than 20000 boxes"},
        {"unprintable box type named plainly", Ftyp() + Be32(400) + "\x01\x02me" + Bytes(8, '\0'),
         false, "'??me'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const loadguard::Verdict v =
            loadguard::CheckImageHeader(c.bytes.data(), c.bytes.size(), kLimit);
        EXPECT_EQ(v.allowed, c.allowed) << v.reason;
        // Every case, allowed or refused, is recognised as HEIF, the box faults included.
        EXPECT_EQ(v.format, "HEIF");
        if (!c.allowed) {
            EXPECT_NE(v.reason.find(c.reasonPart), std::string::npos) << v.reason;
        }
    }
}

// Real files for both codecs, with alpha and Exif, so the checker meets the extra items and
// properties that libheif writes.
TEST(HeifCheckTest, RealFilesPassWholeAndAreRefusedCutInsideABox) {
    for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
        heiffiles::Recipe recipe;
        recipe.format = format;
        recipe.alpha = true;
        recipe.exif = heiffiles::Exif("TestCam", 1);
        const std::vector<unsigned char> file = heiffiles::Make(recipe);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(loadguard::CheckImageHeader(file.data(), file.size(), kLimit).allowed);
        // Its size is what libheif wrote.
        EXPECT_FALSE(loadguard::CheckImageHeader(file.data(), file.size(), 64 * 48 - 1).allowed);
        const std::size_t mdat = heiffiles::FindBox(file, "mdat");
        ASSERT_NE(mdat, std::string::npos);
        // Every cut length beyond the mdat box's first 8 bytes must be refused; shorter cuts are
        // run but their verdicts are not asserted.
        for (std::size_t n = 0; n < file.size(); ++n) {
            const loadguard::Verdict v = loadguard::CheckImageHeader(file.data(), n, kLimit);
            if (n > mdat + 8) {
                EXPECT_FALSE(v.allowed) << n;
            }
        }
        // A width written far beyond the limit into the first 'ispe'.
        std::vector<unsigned char> huge = file;
        const std::size_t ispe = heiffiles::FindBox(huge, "ispe");
        ASSERT_NE(ispe, std::string::npos);
        // Offset 12 from the box start passes the size, type and version-and-flags fields to the
        // width's top byte; 0x7F there puts the width above two billion.
        huge[ispe + 12] = 0x7F;
        const loadguard::Verdict v = loadguard::CheckImageHeader(huge.data(), huge.size(), kLimit);
        EXPECT_FALSE(v.allowed);
        EXPECT_NE(v.reason.find("million pixels"), std::string::npos) << v.reason;
    }
}
