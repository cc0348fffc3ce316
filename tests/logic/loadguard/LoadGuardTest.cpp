// The header check decides from bytes alone; every case is a small file built here.
#include "kernels/loadguard/LoadGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;
constexpr std::uint64_t kLimit = 64ull << 20; // 64 million pixels

Bytes Le16(unsigned v) {
    return Bytes{char(v & 0xFF), char(v >> 8 & 0xFF)};
}
Bytes Le32(std::uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}
Bytes Be16(unsigned v) {
    return Bytes{char(v >> 8 & 0xFF), char(v & 0xFF)};
}
Bytes Be32(std::uint32_t v) {
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}

Bytes Png(std::uint32_t w, std::uint32_t h) {
    return Bytes("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           Bytes("\x08\x02\0\0\0", 5) + Be32(0);
}

Bytes Bmp(std::int32_t w, std::int32_t h) {
    return "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(std::uint32_t(w)) +
           Le32(std::uint32_t(h)) + Le16(1) + Le16(24) + Bytes(24, '\0');
}

// The smallest picture data for a code size: clear, colour 0, end, in one sub-block.
Bytes LzwData(int codeSize) {
    const unsigned width = unsigned(codeSize) + 1, clear = 1u << codeSize;
    const std::uint64_t bits = clear | std::uint64_t(clear + 1) << (2 * width);
    const unsigned bytes = (3 * width + 7) / 8;
    Bytes data(1, char(bytes));
    for (unsigned i = 0; i < bytes; ++i)
        data += char(bits >> (8 * i) & 0xFF);
    return data + Bytes(1, '\0');
}

Bytes Gif(unsigned sw, unsigned sh, unsigned fw, unsigned fh, int codeSize) {
    return "GIF89a" + Le16(sw) + Le16(sh) + Bytes(3, '\0') + "\x2c" + Le16(0) + Le16(0) + Le16(fw) +
           Le16(fh) + Bytes(1, '\0') + Bytes(1, char(codeSize)) +
           (codeSize >= 2 && codeSize <= 11 ? LzwData(codeSize) : Bytes("\x02\x44\x01\x00", 4)) +
           "\x3b";
}

// A JPEG whose frame header follows an APP1 segment of `app1` bytes.
Bytes Jpeg(unsigned w, unsigned h, std::size_t app1 = 16) {
    Bytes out("\xFF\xD8", 2);
    out += Bytes("\xFF\xE1", 2) + Be16(unsigned(app1 + 2)) + Bytes(app1, 'x');
    out += Bytes("\xFF\xC0", 2) + Be16(11) + Bytes(1, 8) + Be16(h) + Be16(w) + Bytes(1, 1) +
           Bytes("\x01\x11\x00", 3);
    return out + Bytes("\xFF\xD9", 2);
}

// A little-endian TIFF whose directory lies `gap` bytes after the header.
Bytes Tiff(std::uint32_t w, std::uint32_t h, std::size_t gap = 0) {
    Bytes out = Bytes("II*\0", 4) + Le32(std::uint32_t(8 + gap)) + Bytes(gap, '\0');
    out += Le16(2);
    out += Le16(256) + Le16(4) + Le32(1) + Le32(w);
    out += Le16(257) + Le16(3) + Le32(1) + Le16(h) + Le16(0);
    return out + Le32(0);
}

Bytes Pcx(unsigned xMin, unsigned yMin, unsigned xMax, unsigned yMax) {
    return Bytes("\x0A\x05\x01\x08", 4) + Le16(xMin) + Le16(yMin) + Le16(xMax) + Le16(yMax) +
           Bytes(116, '\0');
}

Bytes Icon(int type, std::int32_t w, std::int32_t h2) {
    return Le16(0) + Le16(unsigned(type)) + Le16(1) + Bytes(8, '\0') + Le32(40) + Le32(22) +
           Le32(40) + Le32(std::uint32_t(w)) + Le32(std::uint32_t(h2)) + Le16(1) + Le16(32) +
           Bytes(24, '\0');
}

Bytes Xpm(const char* values) {
    return Bytes("/* XPM */\nstatic char *x[] = {\n\"") + values +
           "\",\n\"a c #000000\",\n\"a\"};\n";
}

Bytes Tga(unsigned w, unsigned h) {
    return Bytes(2, '\0') + Bytes(1, 2) + Bytes(9, '\0') + Le16(w) + Le16(h) + Bytes(1, 24) +
           Bytes(1, '\0') + Bytes(3, '\xFF');
}

Bytes Iff(unsigned w, unsigned h, int planes, int masking = 0, int compression = 0) {
    return "FORM" + Be32(46) + "ILBMBMHD" + Be32(20) + Be16(w) + Be16(h) + Bytes(4, '\0') +
           Bytes(1, char(planes)) + Bytes(1, char(masking)) + Bytes(1, char(compression)) +
           Bytes(9, '\0') + "BODY" + Be32(4) + Bytes("\x40\0\x80\0", 4);
}

struct Case {
    const char* name;
    Bytes bytes;
    bool allowed;
    const char* format;
    const char* reasonPart; // a piece of the reason when refused
};

} // namespace

TEST(LoadGuardTest, RefusesWhatNoReaderSurvivesAndAllowsRealHeaders) {
    const std::vector<Case> cases = {
        // PNM: the maximum value divides; sizes must be plain positive numbers.
        {"pnm maxval 0", Bytes("P6\n2 2\n0\n") + Bytes(12, '\0'), false, "PNM", "maximum value 0"},
        {"pnm maxval 65536", "P5\n2 2\n65536\n" + Bytes(8, '\0'), false, "PNM", "65536"},
        {"pnm maxval 65535", "P5\n2 2\n65535\n" + Bytes(8, '\0'), true, "PNM", ""},
        {"pnm 0 x 0", "P6\n0 0\n255\n", false, "PNM", "0 x 0"},
        {"pnm negative", "P6\n-2 2\n255\n" + Bytes(12, '\0'), false, "PNM", "negative width"},
        {"pnm huge", "P6\n100000 100000\n255\n", false, "PNM", "100000 x 100000"},
        {"pnm no maxval", "P6\n2 2\n", false, "PNM", "no maximum value"},
        {"pnm comment lines", "P6\n# made by hand\n2 2\n# most\n255\n" + Bytes(12, '\0'), true,
         "PNM", ""},
        {"pnm comment between sizes", "P6\n2 # w\n2\n255\n" + Bytes(12, '\0'), false, "PNM",
         "height is not a number"},
        {"pnm sizes on the type line are skipped", "P6 2 2 255\n", false, "PNM", "no width"},
        {"pnm comment first", "# c\nP6\n2 2\n0\n", false, "PNM", "maximum value 0"},
        {"pnm vertical tab", "P6\n04\v8 65\n", false, "PNM", "not plain text"},
        {"pnm comment with nul bytes", Bytes("P5\n# g\0\0\x1e# grey\n3 2\n255\n", 20) + "abcdef",
         false, "PNM", "not plain text"},
        {"pnm leading comment not text", Bytes("#\x01\nP6\n1 1\n255\n...", 18), false, "PNM",
         "not plain text"},
        {"pnm comment ended by a carriage return", "#\rP6\nT\x01", false, "PNM", "not plain text"},
        {"pnm lines ended by carriage returns", "P6\r2 2\r0\r", false, "PNM", "not plain text"},
        {"pnm lines ended by carriage return and line feed", "P6\r\n2 2\r\n0\r\n", false, "PNM",
         "maximum value 0"},
        {"pnm bare carriage return before the maximum", "P5C\n# g\n8 2\r2", false, "PNM",
         "not plain text"},
        {"pnm maxval past 16 bits", "P6\n1 1\n65536\n", false, "PNM", "65536"},
        {"pbm is not read as pnm", "P4\n8 1\n\xFF", true, "", ""},
        // BMP
        {"bmp 0 x 0", Bmp(0, 0), false, "BMP", "0 x 0"},
        {"bmp negative width", Bmp(-3, 2), false, "BMP", "negative"},
        {"bmp top-down", Bmp(3, -2), true, "BMP", ""},
        {"bmp lowest height", Bmp(3, INT32_MIN), false, "BMP", "negative"},
        {"bmp 3 x 2", Bmp(3, 2), true, "BMP", ""},
        {"bmp over the limit", Bmp(9000, 9000), false, "BMP", "million pixels"},
        // GIF: every frame, the screen, the LZW code size
        {"gif 1 x 1", Gif(1, 1, 1, 1, 2), true, "GIF", ""},
        {"gif 65535 square", Gif(65535, 65535, 65535, 65535, 2), false, "GIF", "65535 x 65535"},
        {"gif frame 0 x 0", Gif(1, 1, 0, 0, 2), false, "GIF", "0 x 0"},
        {"gif lzw 12", Gif(1, 1, 1, 1, 12), false, "GIF", "LZW code size 12"},
        {"gif lzw 8", Gif(1, 1, 1, 1, 8), true, "GIF", ""},
        {"gif frame taller than the screen", Gif(2, 2, 2, 6, 2), false, "GIF", "outside"},
        {"gif frame filling the screen", Gif(2, 6, 2, 6, 2), true, "GIF", ""},
        {"gif code before its entry",
         Gif(2, 2, 2, 2, 2).substr(0, 24) + Bytes("\x02\xC4\x01\0;", 5), false, "GIF",
         "code 7 before it is defined"},
        {"gif starting with no colour", Gif(1, 1, 1, 1, 2).substr(0, 24) + Bytes("\x01\x34\0;", 4),
         false, "GIF", "starts with the code 6"},
        {"gif with more pixels than its frame",
         Gif(1, 1, 1, 1, 2).substr(0, 24) + Bytes("\x02\x04\x01\0;", 5), false, "GIF",
         "more than the 1 pixels"},
        {"gif blocks inside frame data",
         Gif(1, 1, 1, 1, 2).substr(0, 24) + Bytes("\x0c\x44\x01\x2c\0\0\0\0\x09\0\x01\0\0\0;", 15),
         false, "GIF", "9 x 1 pixels at 0, 0 reaches outside"},
        {"gif ending after the code size", Gif(2, 2, 2, 2, 2).substr(0, 24), false, "GIF",
         "ends inside its picture data"},
        {"gif ending inside a sub-block", Gif(2, 2, 2, 2, 2).substr(0, 26), false, "GIF",
         "ends inside its picture data"},
        {"gif ending before the code size", Gif(2, 2, 2, 2, 2).substr(0, 23), false, "GIF",
         "ends inside a frame header"},
        {"gif of no known version", "GIF78a" + Gif(1, 1, 0, 1, 2).substr(6), false, "GIF", "0 x 1"},
        {"gif frame after stray bytes",
         Gif(1, 1, 1, 1, 2).substr(0, 13) + "\xff\xb1" + Gif(1, 1, 6, 0, 2).substr(13), false,
         "GIF", "6 x 0"},
        {"gif second frame bad", Gif(2, 2, 1, 1, 2).substr(0, 28) + Gif(2, 2, 1, 1, 9).substr(13),
         false, "GIF", "LZW code size 9"},
        // XPM: the toolkit stops at 64 characters per pixel
        {"xpm 1 cpp", Xpm("1 1 1 1"), true, "XPM", ""},
        {"xpm 99999 cpp", Xpm("1 1 1 99999"), false, "XPM", "99999 characters per pixel"},
        {"xpm 64 cpp", Xpm("1 1 1 64"), false, "XPM", "64 characters"},
        {"xpm no colours", Xpm("1 1 0 1"), false, "XPM", "number of colours 0"},
        {"xpm 0 wide", Xpm("0 1 1 1"), false, "XPM", "0 x 1"},
        {"xpm values missing", Xpm("1 1"), false, "XPM", "no number of colours"},
        {"xpm text outside strings",
         "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #000000\"<\n\"a\"};\n", false, "XPM",
         "outside the strings"},
        {"xpm values run into the colours",
         "/* XPM */\nstatic={\n\"2 1 1 9a c #00p000\",\n\"a\"};\n", false, "XPM",
         "characters per pixel is not a number"},
        {"xpm colour line shorter than a code",
         "/* XPM */\nstatic={\n\"1 1 1 2\",\n\"a\",\n\"aa\"};\n", false, "XPM",
         "colour line 1 is shorter"},
        {"xpm pixel line shorter than a row", Xpm("2 1 1 1"), false, "XPM",
         "pixel line 1 is shorter"},
        {"xpm missing rows", Xpm("1 3 1 1"), false, "XPM", "3 lines where its values promise 5"},
        {"xpm more lines than its values say",
         "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #000000\",\n\"b c "
         "#FFFFFF\",\n\"a\"};\n",
         false, "XPM", "4 lines where its values promise 3"},
        {"xpm string without its end", "/* XPM */\nstatic char*]={\n\"2 1 1      9/99", false,
         "XPM", "does not end"},
        {"xpm comments between strings",
         "/* XPM */\nstatic char *x[] = {\n/* v */\n\"1 1 1 1\",\n/* c */ \"a c "
         "#000000\",\n\"a\"\n};\n",
         true, "XPM", ""},
        {"xpm with bytes no text holds", Xpm("1 1 1 1") + "/* \x02\x18 */", false, "XPM",
         "not plain text"},
        // PNG, JPEG, TIFF, PCX, ICO/CUR, TGA: sizes
        {"png 4 x 3", Png(4, 3), true, "PNG", ""},
        {"png 0 wide", Png(0, 3), false, "PNG", "0 x 3"},
        {"png beyond int", Png(0x80000000u, 1), false, "PNG", "million pixels"},
        {"png over the limit", Png(20000, 20000), false, "PNG", "20000 x 20000"},
        {"jpeg 4 x 3", Jpeg(4, 3), true, "JPEG", ""},
        {"jpeg 0 high", Jpeg(4, 0), false, "JPEG", "4 x 0"},
        {"jpeg huge after a big thumbnail", Jpeg(65535, 65535, 65000), false, "JPEG", "65535"},
        {"tiff 5 x 4", Tiff(5, 4), true, "TIFF", ""},
        {"tiff 0 wide", Tiff(0, 4), false, "TIFF", "0 x 4"},
        {"tiff directory far in", Tiff(100000, 100000, 200000), false, "TIFF", "100000"},
        {"pcx 10 x 10", Pcx(0, 0, 9, 9), true, "PCX", ""},
        {"pcx inverted", Pcx(5, 0, 2, 9), false, "PCX", "negative"},
        {"ico 16 x 16", Icon(1, 16, 32), true, "ICO", ""},
        {"ico 0 x 0", Icon(1, 0, 0), false, "ICO", "0 x 0"},
        {"cur huge", Icon(2, 100000, 200000), false, "CUR", "100000 x 100000"},
        {"ico listing no image is no icon", Le16(0) + Le16(1) + Le16(0), true, "", ""},
        {"tga 2 x 1", Tga(2, 1), true, "TGA", ""},
        {"tga 0 x 1", Tga(0, 1), false, "TGA", "0 x 1"},
        {"tga mapped without a colour map",
         Bytes(2, '\0') + Bytes(1, 1) + Bytes(9, '\0') + Le16(2) + Le16(1) + Bytes(1, 8) +
             Bytes(3, '\0'),
         false, "TGA", "no colour map"},
        {"tga of an unknown image type",
         Bytes(2, '\0') + "\xb4" + Bytes(9, '\0') + Le16(29743) + Le16(25449) + Bytes(1, 32) +
             Bytes(5, '\0'),
         false, "TGA", "29743 x 25449"},
        {"tga behind a cursor that lists images it has not",
         Le16(0) + Le16(2) + Le16(0x7263) + Bytes(6, '\0') + Le16(16365) + Le16(13904) +
             Bytes(1, 24) + Bytes(1, '\0') + Bytes(4, '\xFF'),
         false, "CUR", "image 1 lies outside the file"},
        {"cursor with hot spot 0 is no tga", Icon(2, 16, 32), true, "CUR", ""},
        {"a whole cursor is the cursor reader's, though empty as a tga",
         Icon(2, 16, 32).substr(0, 12) + Le16(0) + Le16(13904) + Bytes(1, 24) + Bytes(1, '\0') +
             Le32(22) + Icon(2, 16, 32).substr(22),
         true, "CUR", ""},
        {"a huge tga behind a whole cursor",
         Icon(2, 16, 32).substr(0, 12) + Le16(60000) + Le16(60000) + Bytes(1, 24) + Bytes(1, '\0') +
             Le32(22) + Icon(2, 16, 32).substr(22),
         false, "TGA", "60000 x 60000"},
        {"ico directory cut short", Icon(1, 16, 32).substr(0, 20), false, "ICO", "incomplete"},
        // IFF: refused whole, for a reader no rule could make safe
        {"iff 2 x 2", Iff(2, 2, 1), false, "IFF", "IFF pictures are not opened"},
        {"iff without bit planes", Iff(2, 2, 0), false, "IFF", "IFF pictures are not opened"},
        // Not an image of any kind: left to the readers, which refuse it cleanly.
        {"text", "not a picture", true, "", ""},
        {"empty", "", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const loadguard::Verdict v =
            loadguard::CheckImageHeader(c.bytes.data(), c.bytes.size(), kLimit);
        EXPECT_EQ(v.allowed, c.allowed) << v.reason;
        EXPECT_EQ(v.format, c.format);
        if (!c.allowed) {
            EXPECT_NE(v.reason.find(c.reasonPart), std::string::npos) << v.reason;
        } else {
            EXPECT_TRUE(v.reason.empty()) << v.reason;
        }
    }
}

TEST(LoadGuardTest, PixelLimitIsTheCallersAndExactAtItsEdge) {
    const Bytes png = Png(1000, 1000);
    EXPECT_TRUE(loadguard::CheckImageHeader(png.data(), png.size(), 1000000).allowed);
    const loadguard::Verdict over = loadguard::CheckImageHeader(png.data(), png.size(), 999999);
    EXPECT_FALSE(over.allowed);
    EXPECT_NE(over.reason.find("1000 x 1000"), std::string::npos) << over.reason;
}

TEST(LoadGuardTest, EveryTruncationOfARefusedHeaderIsHandledWithoutReadingPastTheEnd) {
    // Cut short at every length, each header must give an answer from the bytes it has; the
    // PNM one, whose reader divides by a missing maximum value, must never pass.
    for (const Bytes& full : {Bytes("P6\n2 2\n0\n") + Bytes(12, '\0'), Gif(1, 1, 1, 1, 12),
                              Xpm("1 1 1 99999"), Jpeg(0, 0, 300), Tiff(0, 0, 40)}) {
        for (std::size_t n = 0; n <= full.size(); ++n) {
            const std::vector<char> exact(full.begin(), full.begin() + long(n));
            const loadguard::Verdict v =
                loadguard::CheckImageHeader(exact.data(), exact.size(), kLimit);
            if (full[0] == 'P' && n >= 2) {
                EXPECT_FALSE(v.allowed) << n;
            }
        }
    }
}
