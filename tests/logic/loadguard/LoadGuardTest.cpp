// The header check decides from bytes alone; every case is a small file built here.
#include "kernels/loadguard/LoadGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;
constexpr std::uint64_t kLimit = 64ull << 20; // 64 million pixels

// Little-endian 16-bit value, low byte first.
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

// Signature, an IHDR of length 13 with width and height, its last five field bytes, and a zero
// CRC; the small PNG is allowed, so the checker does not refuse it over that CRC.
Bytes Png(std::uint32_t w, std::uint32_t h) {
    return Bytes("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           Bytes("\x08\x02\0\0\0", 5) + Be32(0);
}

// A 24-bit BMP, with all its lines (each padded to 4 bytes) when it is small.
Bytes Bmp(std::int32_t w, std::int32_t h) {
    // A 14-byte file header with the pixels at offset 54, then a 40-byte info header with width,
    // height, one plane and 24 bits; the rest is zero.
    Bytes out = "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(std::uint32_t(w)) +
                Le32(std::uint32_t(h)) + Le16(1) + Le16(24) + Bytes(24, '\0');
    // A negative height means a top-down picture; its magnitude is taken in 64 bits so INT32_MIN
    // negates without overflowing.
    const std::int64_t lines = h < 0 ? -std::int64_t(h) : h;
    // Rows are rounded up to a multiple of 4 bytes: for w = 3, (72 + 31) / 32 * 4 = 12 bytes,
    // times 2 lines gives 24 bytes.
    if (w > 0 && w <= 64 && lines <= 64)
        out += Bytes(std::size_t((w * 24 + 31) / 32 * 4 * lines), '\x7f');
    return out;
}

// The smallest picture data for a code size: clear, colour 0, end, in one sub-block.
Bytes LzwData(int codeSize) {
    // Codes are codeSize + 1 bits wide: the clear code sits at bit 0, colour 0 fills the next code
    // and the end code follows. Example for code size 2: width 3, clear 4, end 5, bits = 4 | 5 <<
    // 6 = 0x144, two bytes 0x44 0x01, after a length byte of 2.
    const unsigned width = unsigned(codeSize) + 1, clear = 1u << codeSize;
    const std::uint64_t bits = clear | std::uint64_t(clear + 1) << (2 * width);
    const unsigned bytes = (3 * width + 7) / 8;
    Bytes data(1, char(bytes));
    for (unsigned i = 0; i < bytes; ++i)
        data += char(bits >> (8 * i) & 0xFF);
    // A zero-length sub-block ends the picture data.
    return data + Bytes(1, '\0');
}

// One frame, with a global colour table of two colours: the frame header starts at 19, its code
// size at 29.
Bytes Gif(unsigned sw, unsigned sh, unsigned fw, unsigned fh, int codeSize) {
    // Screen size, then a two-colour global table; 6 + 4 + 3 + 6 puts the frame header at 19, and
    // its 9 bytes put the code size at 29. For code sizes outside 2..11 the code-size-2 data is
    // used, so only the code size is at fault.
    return "GIF89a" + Le16(sw) + Le16(sh) + Bytes("\x80\0\0", 3) + Bytes(3, '\0') +
           Bytes(3, '\xff') + "\x2c" + Le16(0) + Le16(0) + Le16(fw) + Le16(fh) + Bytes(1, '\0') +
           Bytes(1, char(codeSize)) +
           (codeSize >= 2 && codeSize <= 11 ? LzwData(codeSize) : Bytes("\x02\x44\x01\x00", 4)) +
           "\x3b";
}

// A JPEG whose frame header follows an APP1 segment of `app1` bytes.
Bytes Jpeg(unsigned w, unsigned h, std::size_t app1 = 16) {
    // The APP1 length counts its own two length bytes, hence app1 + 2; the frame header holds
    // height before width.
    Bytes out("\xFF\xD8", 2);
    out += Bytes("\xFF\xE1", 2) + Be16(unsigned(app1 + 2)) + Bytes(app1, 'x');
    out += Bytes("\xFF\xC0", 2) + Be16(11) + Bytes(1, 8) + Be16(h) + Be16(w) + Bytes(1, 1) +
           Bytes("\x01\x11\x00", 3);
    return out + Bytes("\xFF\xD9", 2);
}

// A little-endian TIFF whose directory lies `gap` bytes after the header.
Bytes Tiff(std::uint32_t w, std::uint32_t h, std::size_t gap = 0) {
    // The header points at a directory 8 + gap bytes in; its two entries give width (tag 256,
    // 32-bit) and height (tag 257, 16-bit padded to four bytes), and a zero ends the chain.
    Bytes out = Bytes("II*\0", 4) + Le32(std::uint32_t(8 + gap)) + Bytes(gap, '\0');
    out += Le16(2);
    out += Le16(256) + Le16(4) + Le32(1) + Le32(w);
    out += Le16(257) + Le16(3) + Le32(1) + Le16(h) + Le16(0);
    return out + Le32(0);
}

// The window runs from xMin to xMax inclusive, so (0, 0, 9, 9) is 10 x 10 and an xMax below xMin
// gives a negative width; 12 + 116 bytes fill the 128-byte header.
Bytes Pcx(unsigned xMin, unsigned yMin, unsigned xMax, unsigned yMax) {
    return Bytes("\x0A\x05\x01\x08", 4) + Le16(xMin) + Le16(yMin) + Le16(xMax) + Le16(yMax) +
           Bytes(116, '\0');
}

// A directory of one entry, whose size fields are left zero, points at offset 22 (6 + 16), where a
// 40-byte bitmap header gives w and h2. The sizes in the cases show h2 taken as twice the height:
// 16, 32 reads as 16 x 16.
Bytes Icon(int type, std::int32_t w, std::int32_t h2) {
    return Le16(0) + Le16(unsigned(type)) + Le16(1) + Bytes(8, '\0') + Le32(40) + Le32(22) +
           Le32(40) + Le32(std::uint32_t(w)) + Le32(std::uint32_t(h2)) + Le16(1) + Le16(32) +
           Bytes(24, '\0');
}

// The values string, one colour line and one pixel line "a", which matches only for 1 x 1 with one
// colour and one character per pixel.
Bytes Xpm(const char* values) {
    return Bytes("/* XPM */\nstatic char *x[] = {\n\"") + values +
           "\",\n\"a c #000000\",\n\"a\"};\n";
}

// An uncompressed 24-bit TGA with all its pixels when it is small.
Bytes Tga(unsigned w, unsigned h) {
    // An 18-byte header, then 3 bytes per pixel when there are at most 4096 pixels, otherwise just
    // 3 bytes, so larger pictures are checked by their header alone.
    return Bytes(2, '\0') + Bytes(1, 2) + Bytes(9, '\0') + Le16(w) + Le16(h) + Bytes(1, 24) +
           Bytes(1, '\0') + Bytes(w * h <= 4096 ? 3 * w * h : 3, '\xFF');
}

// A FORM holding an ILBM with a 20-byte BMHD and a 4-byte BODY; planes, masking and compression
// are the only values varied.
Bytes Iff(unsigned w, unsigned h, int planes, int masking = 0, int compression = 0) {
    return "FORM" + Be32(46) + "ILBMBMHD" + Be32(20) + Be16(w) + Be16(h) + Bytes(4, '\0') +
           Bytes(1, char(planes)) + Bytes(1, char(masking)) + Bytes(1, char(compression)) +
           Bytes(9, '\0') + "BODY" + Be32(4) + Bytes("\x40\0\x80\0", 4);
}

// A TGA header: image type, depth, colour map (type 1 when `mapLength` > 0), origin and size.
Bytes TgaHeader(int type, int depth, unsigned mapLength, int mapBits, unsigned w, unsigned h,
                unsigned mapStart = 0, unsigned xOrigin = 0) {
    // The header is 18 bytes; a colour map is declared only when mapLength > 0, and mapStart and
    // xOrigin let cases place the map and the picture outside what the reader accepts.
    return Bytes(1, '\0') + Bytes(1, char(mapLength > 0 ? 1 : 0)) + Bytes(1, char(type)) +
           Le16(mapStart) + Le16(mapLength) + Bytes(1, char(mapBits)) + Le16(xOrigin) + Le16(0) +
           Le16(w) + Le16(h) + Bytes(1, char(depth)) + Bytes(1, '\x20');
}

// A PCX of 8-bit planes with lines of `lineBytes`; an 8-bit one (1 plane) ends with its palette.
Bytes PcxData(unsigned w, unsigned h, int planes, unsigned lineBytes, bool rle, const Bytes& data) {
    // Planes go at byte 65 and line bytes at 66, filling 128 bytes of header; a one-plane file
    // gets the 0x0C marker and a 768-byte palette after its data.
    Bytes out = Bytes("\x0A\x05", 2) + Bytes(1, char(rle ? 1 : 0)) + Bytes(1, 8) + Le16(0) +
                Le16(0) + Le16(w - 1) + Le16(h - 1) + Bytes(53, '\0') + Bytes(1, char(planes)) +
                Le16(lineBytes) + Le16(1) + Bytes(58, '\0');
    out += data;
    if (planes == 1)
        out += "\x0c" + Bytes(768, '\x40');
    return out;
}

// A BMP compressed with 8-bit runs (`data` after a palette of 2 colours).
Bytes BmpRle8(std::int32_t w, std::int32_t h, const Bytes& data) {
    // Pixels start at 62 (14 + 40 + two 4-byte palette entries); compression 1 with 8 bits per
    // pixel, and a colour count of 2 matching the palette.
    return "BM" + Le32(62 + std::uint32_t(data.size())) + Le32(0) + Le32(62) + Le32(40) +
           Le32(std::uint32_t(w)) + Le32(std::uint32_t(h)) + Le16(1) + Le16(8) + Le32(1) +
           Bytes(12, '\0') + Le32(2) + Le32(0) + Bytes(8, '\x10') + data;
}

// A baseline JPEG header of one grey component and then `scans` scans of one byte of data each,
// the data holding a stuffed 0xFF and a restart marker as real scans do.
Bytes JpegScans(int scans) {
    // Each scan header is 8 bytes long and is followed by 7 data bytes containing a stuffed 0xFF
    // and a restart marker, which must not be taken as ending the scan.
    Bytes out = Jpeg(8, 8);
    out.resize(out.size() - 2); // without its end marker
    for (int i = 0; i < scans; ++i)
        out += Bytes("\xFF\xDA", 2) + Be16(8) + Bytes("\x01\x01\x00\x00\x3f\x00", 6) +
               Bytes("\x12\xFF\x00\x34\xFF\xD0\x56", 7);
    return out + Bytes("\xFF\xD9", 2);
}

// A RIFF file with an "anih" chunk of 36 bytes after `before`, in the form `form`.
Bytes Ani(const char* form, const Bytes& before = "") {
    // The RIFF size counts the form, the chunks before the header and the header chunk itself.
    const Bytes anih = "anih" + Le32(36) + Le32(36) + Le32(1) + Le32(0x7FFFFFFF) + Bytes(24, '\0');
    return "RIFF" + Le32(std::uint32_t(4 + before.size() + anih.size())) + form + before + anih;
}

// An empty `format` means no format was recognised and the bytes are left to the readers.
struct Case {
    const char* name;
    Bytes bytes;
    bool allowed;
    const char* format;
    const char* reasonPart; // a piece of the reason when refused
};

} // namespace

// The table pins each reader's rule: PNM needs plain text with a maximum value of 1..65535; GIF
// checks every frame, its place on the screen and its LZW codes; XPM checks its values against its
// lines; TGA and PCX check their maps, indices and runs; ANI and IFF are refused whole.
TEST(LoadGuardTest, RefusesWhatNoReaderSurvivesAndAllowsRealHeaders) {
    // A refusal names the value at fault, as in "maximum value 0" or "LZW code size 12", so a case
    // also checks which rule fired and not just that one did.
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
         Gif(2, 2, 2, 2, 2).substr(0, 30) + Bytes("\x02\xC4\x01\0;", 5), false, "GIF",
         "code 7 before it is defined"},
        {"gif starting with no colour", Gif(1, 1, 1, 1, 2).substr(0, 30) + Bytes("\x01\x34\0;", 4),
         false, "GIF", "starts with the code 6"},
        {"gif with more pixels than its frame",
         Gif(1, 1, 1, 1, 2).substr(0, 30) + Bytes("\x02\x04\x01\0;", 5), false, "GIF",
         "more than the 1 pixels"},
        {"gif blocks inside frame data",
         Gif(1, 1, 1, 1, 2).substr(0, 30) + Bytes("\x0c\x44\x01\x2c\0\0\0\0\x09\0\x01\0\0\0;", 15),
         false, "GIF", "9 x 1 pixels at 0, 0 reaches outside"},
        {"gif ending after the code size", Gif(2, 2, 2, 2, 2).substr(0, 30), false, "GIF",
         "ends inside its picture data"},
        {"gif ending inside a sub-block", Gif(2, 2, 2, 2, 2).substr(0, 32), false, "GIF",
         "ends inside its picture data"},
        {"gif ending before the code size", Gif(2, 2, 2, 2, 2).substr(0, 29), false, "GIF",
         "ends inside a frame header"},
        {"gif of no known version", "GIF78a" + Gif(1, 1, 0, 1, 2).substr(6), false, "GIF", "0 x 1"},
        {"gif frame after stray bytes",
         Gif(1, 1, 1, 1, 2).substr(0, 19) + "\xff\xb1" + Gif(1, 1, 6, 0, 2).substr(19), false,
         "GIF", "6 x 0"},
        {"gif second frame bad", Gif(2, 2, 1, 1, 2).substr(0, 34) + Gif(2, 2, 1, 1, 9).substr(19),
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
        {"jpeg huge after an application segment of length 0",
         Bytes("\xFF\xD8\xFF\xE0\0\0", 6) + Jpeg(65535, 65535).substr(2), false, "JPEG", "65535"},
        {"jpeg huge after a comment of length 1",
         Bytes("\xFF\xD8\xFF\xFE\0\x01", 6) + Jpeg(65535, 65535).substr(2), false, "JPEG",
         "65535"},
        {"jpeg with a quantisation table of length 0 is left to libjpeg",
         Bytes("\xFF\xD8\xFF\xDB\0\0", 6) + Jpeg(65535, 65535).substr(2), true, "JPEG", ""},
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
        // TGA colour maps: where the reader puts them, their entries, and the pixels' indices
        {"tga map starting at entry 65000",
         TgaHeader(1, 8, 2, 24, 2, 1, 65000) + Bytes(6, '\0') + Bytes("\0\1", 2), false, "TGA",
         "starts at entry 65000"},
        // The reader reads the map before it refuses a depth it does not decode.
        {"tga map starting at entry 232 with 32-bit indices",
         TgaHeader(1, 32, 2, 24, 2, 1, 232) + Bytes(6, '\0') + Bytes(8, '\0'), false, "TGA",
         "starts at entry 232"},
        {"tga map starting at entry 5 behind 8-bit colours",
         TgaHeader(2, 8, 2, 24, 2, 1, 5) + Bytes(6, '\0') + Bytes(2, '\0'), false, "TGA",
         "starts at entry 5"},
        {"tga 16-bit indices into a map without alpha",
         TgaHeader(1, 16, 2, 24, 2, 2) + Bytes(6, '\0') + Bytes(8, '\xFF'), false, "TGA",
         "disagree on transparency"},
        {"tga 16-bit colours behind a map without alpha",
         TgaHeader(2, 16, 1, 24, 2, 1) + Bytes(3, '\0') + Bytes(4, '\0'), false, "TGA",
         "disagree on transparency"},
        {"tga 24-bit colours behind a map with alpha",
         TgaHeader(2, 24, 1, 32, 2, 1) + Bytes(4, '\0') + Bytes(6, '\0'), false, "TGA",
         "disagree on transparency"},
        {"tga 16-bit indices into a map with alpha",
         TgaHeader(1, 16, 2, 16, 2, 1) + Bytes(4, '\0') + Le16(1) + Le16(0), true, "TGA", ""},
        {"tga 8-bit index beyond its map", TgaHeader(1, 8, 2, 24, 2, 1) + Bytes(6, '\0') + "\x01\xf0",
         false, "TGA", "colour 240 of a colour map of 2"},
        {"tga run-length index beyond its map",
         TgaHeader(9, 8, 2, 24, 4, 1) + Bytes(6, '\0') + "\x81\x01\x81\x02", false, "TGA",
         "colour 2 of a colour map of 2"},
        {"tga map of 64-bit entries", TgaHeader(1, 8, 2, 64, 2, 1) + Bytes(16, '\0') + Bytes("\0\1", 2),
         false, "TGA", "64 bits"},
        {"tga origin beyond its width", TgaHeader(2, 24, 0, 0, 2, 1, 0, 5) + Bytes(6, '\0'), false,
         "TGA", "negative size"},
        {"tga run past the end of the picture", TgaHeader(10, 24, 0, 0, 2, 1) + "\x82" + Bytes(3, 'x'),
         false, "TGA", "past the end of the picture"},
        {"tga run-length whole", TgaHeader(10, 24, 0, 0, 3, 1) + Bytes("\x81xyz\0abc", 8),
         true, "TGA", ""},
        // PCX: lines long enough for the width, runs within their line
        {"pcx lines shorter than its width", PcxData(8, 1, 3, 2, false, Bytes(6, '\0')), false, "PCX",
         "lines of 2 bytes are shorter than its width of 8"},
        {"pcx run past the end of its line", PcxData(2, 2, 3, 2, true, "\xff\x07" + Bytes(6, '\1')),
         false, "PCX", "past the end of line 1"},
        {"pcx 24-bit run-length whole", PcxData(2, 2, 3, 2, true, "\xc6\x05\xc2\x01\x01\x02\xc2\x03"),
         true, "PCX", ""},
        {"pcx 8-bit with its palette", PcxData(3, 2, 1, 4, true, "\xc4\x01\xc4\x02"), true, "PCX",
         ""},
        // GIF: a palette for the picture shown; every frame counts against the limit
        {"gif without any colour table",
         Gif(1, 1, 1, 1, 2).substr(0, 10) + Bytes(3, '\0') + Gif(1, 1, 1, 1, 2).substr(19), false,
         "GIF", "no colour table"},
        {"gif with a colour table of its frame only",
         Gif(1, 1, 1, 1, 2).substr(0, 10) + Bytes(3, '\0') + Gif(1, 1, 1, 1, 2).substr(19, 9) +
             "\x80" + Bytes(6, '\0') + Gif(1, 1, 1, 1, 2).substr(29),
         true, "GIF", ""},
        {"gif of 40 frames of 2000 x 1000", [] {
             // Frames of 2000 x 1000 are 2 million pixels each; 33 of them fit under 67108864 and
             // the 34th passes it, which is the count the reason gives.
             Bytes frames = Gif(2000, 1000, 2000, 1000, 2);
             // The trailer is removed so frames can follow, and is put back after the last one.
             frames.pop_back(); // the trailer
             // From offset 19 on: one frame header with its data, without the screen and colour
             // table.
             const Bytes frame = frames.substr(19);
             for (int i = 1; i < 40; ++i)
                 frames += frame;
             return frames + ";";
         }(),
         false, "GIF", "its 34 frames hold more than the 67 million pixels"},
        // JPEG: scans counted to the end of the picture
        {"jpeg of 100 scans", JpegScans(100), true, "JPEG", ""},
        {"jpeg of 101 scans", JpegScans(101), false, "JPEG", "more than 100 scans"},
        // Data that ends before its header's promise
        {"pnm binary grey ending early", "P5\n3 2\n255\n" + Bytes(5, 'x'), false, "PNM",
         "the file ends early"},
        {"bmp run-length whole", BmpRle8(4, 2, Bytes("\x04\x01\0\0\x02\x01\0\x02\0\x01", 10)),
         true, "BMP", ""},
        {"bmp run-length without its last line", BmpRle8(4, 2, Bytes("\x04\x01\0\0", 4)), false,
         "BMP", "the file ends early"},
        // ANI: refused in whatever RIFF form the reader takes it
        {"ani", Ani("ACON"), false, "ANI", "animated cursors (ANI) are not opened"},
        {"ani header after a list in another form", Ani("WAVE", "LIST" + Le32(4) + "fram"), false,
         "ANI", "animated cursors"},
        {"riff without an ani header", "RIFF" + Le32(12) + "WAVEdata" + Le32(0), true, "", ""},
        {"riff with a chunk of 2^32 - 8 bytes", "RIFF" + Le32(12) + "WAVEdata" + Le32(0xFFFFFFF8),
         true, "", ""},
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
        // The format is compared in every case, so an allowed file must still be recognised as the
        // right format.
        EXPECT_EQ(v.format, c.format);
        if (!c.allowed) {
            EXPECT_NE(v.reason.find(c.reasonPart), std::string::npos) << v.reason;
        } else {
            // An allowed verdict carries no reason at all.
            EXPECT_TRUE(v.reason.empty()) << v.reason;
        }
    }
}

// The limit is inclusive: 1000 x 1000 is exactly 1000000 pixels and is allowed at 1000000, but
// refused at 999999.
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
            // A copy of exactly n bytes, so the buffer holds nothing past the cut for the checker
            // to read.
            const std::vector<char> exact(full.begin(), full.begin() + long(n));
            const loadguard::Verdict v =
                loadguard::CheckImageHeader(exact.data(), exact.size(), kLimit);
            // Only the PNM one, from its two-byte "P6" on, must be refused at every length; for
            // the other headers any verdict will do.
            if (full[0] == 'P' && n >= 2) {
                EXPECT_FALSE(v.allowed) << n;
            }
        }
    }
}

// Each case is allowed whole; every cut from the header's end up to one byte short must be refused
// with exactly kEndsEarly.
TEST(LoadGuardTest, PictureDataCutAnywhereEndsEarly) {
    // Each file is whole as made; cut anywhere after its header, its readers would pad the missing
    // part with zeros (or whatever their buffers held), so the check must refuse it.
    const struct {
        const char* name;
        Bytes whole;
        // The header length sets where cutting starts: 18 for TGA, 128 for PCX, 11 for the PNM
        // files, 54 for the plain BMP and 62 for the run-length one.
        std::size_t header; // bytes before the picture data
    } cases[] = {
        {"tga raw", Tga(3, 2), 18},
        {"tga run-length", TgaHeader(10, 24, 0, 0, 3, 1) + Bytes("\x81xyz\0abc", 8), 18},
        {"tga mapped", TgaHeader(1, 8, 2, 24, 2, 2) + Bytes(6, '\0') + Bytes("\0\1\1\0", 4), 18},
        {"pcx raw", PcxData(2, 2, 3, 2, false, Bytes(12, '\3')), 128},
        {"pcx run-length", PcxData(2, 2, 3, 2, true, "\xc6\x05\xc2\x01\x01\x02\xc2\x03"), 128},
        {"pcx 8-bit", PcxData(3, 2, 1, 4, true, "\xc4\x01\xc4\x02"), 128},
        {"pnm binary colour", "P6\n2 2\n255\n" + Bytes(12, '\x80'), 11},
        {"pnm binary grey", "P5\n3 2\n255\n" + Bytes(6, '\x80'), 11},
        {"bmp", Bmp(3, 2), 54},
        {"bmp run-length", BmpRle8(4, 2, Bytes("\x04\x01\0\0\x02\x01\0\x02\0\x01", 10)), 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(loadguard::CheckImageHeader(c.whole.data(), c.whole.size(), kLimit).allowed);
        for (std::size_t n = c.header; n < c.whole.size(); ++n) {
            const loadguard::Verdict v = loadguard::CheckImageHeader(c.whole.data(), n, kLimit);
            EXPECT_FALSE(v.allowed) << n;
            EXPECT_EQ(v.reason, loadguard::kEndsEarly) << n;
        }
    }
}

TEST(LoadGuardTest, AJpegEndingBeforeItsEndMarkerIsAllowedButToldOf) {
    // Only the end marker tells: the scans' own bytes (stuffed 0xFF, restart markers) are not one.
    const Bytes whole = JpegScans(3);
    // The whole file ends in its end marker, so endsEarly stays false.
    EXPECT_FALSE(loadguard::CheckImageHeader(whole.data(), whole.size(), kLimit).endsEarly);
    // Cuts that remove just the end marker, fall inside the last scan's data, and fall at 60,
    // inside the second scan's header (the scans start at byte 35 and take 17 bytes each); each is
    // allowed but flagged as ending early.
    for (std::size_t n : {whole.size() - 2, whole.size() - 5, std::size_t(60)}) {
        const loadguard::Verdict v = loadguard::CheckImageHeader(whole.data(), n, kLimit);
        EXPECT_TRUE(v.allowed) << n;
        EXPECT_TRUE(v.endsEarly) << n;
    }
    // Cut before its frame header, it is no picture libjpeg finishes: it refuses it itself.
    EXPECT_FALSE(loadguard::CheckImageHeader(whole.data(), 10, kLimit).endsEarly);
}
