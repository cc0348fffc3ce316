#include "kernels/loadguard/LoadGuard.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace loadguard {

std::size_t MemorySource::Read(std::uint64_t offset, void* out, std::size_t size) const {
    if (offset >= m_Size)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(size, m_Size - offset);
    std::memcpy(out, m_Data + offset, n);
    return n;
}

namespace {

// Fixed-width fields at absolute offsets; false when the file ends first.
class Fields {
public:
    explicit Fields(const ByteSource& source) : m_Source(source) {}

    std::size_t Read(std::uint64_t at, void* out, std::size_t size) const {
        return m_Source.Read(at, out, size);
    }
    bool Get(std::uint64_t at, void* out, std::size_t size) const {
        return m_Source.Read(at, out, size) == size;
    }
    bool U8(std::uint64_t at, std::uint32_t& v) const {
        std::uint8_t b;
        if (!Get(at, &b, 1))
            return false;
        v = b;
        return true;
    }
    bool U16(std::uint64_t at, bool bigEndian, std::uint32_t& v) const {
        std::uint8_t b[2];
        if (!Get(at, b, 2))
            return false;
        v = bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
        return true;
    }
    bool U32(std::uint64_t at, bool bigEndian, std::uint32_t& v) const {
        std::uint8_t b[4];
        if (!Get(at, b, 4))
            return false;
        v = bigEndian ? std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                            std::uint32_t(b[2]) << 8 | b[3]
                      : std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[1]) << 8 | b[0];
        return true;
    }
    bool StartsWith(const char* magic, std::uint64_t at = 0) const {
        const std::size_t n = std::strlen(magic);
        char buffer[16];
        return n <= sizeof buffer && Get(at, buffer, n) && std::memcmp(buffer, magic, n) == 0;
    }

private:
    const ByteSource& m_Source;
};

using Problem = std::optional<std::string>;

std::string Size(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The one rule every format shares: a size the program can hold.
Problem SizeProblem(std::int64_t width, std::int64_t height, std::uint64_t pixelLimit) {
    if (width < 0 || height < 0)
        return "its header gives a negative size (" + Size(width, height) + ")";
    if (width == 0 || height == 0)
        return "its header gives a size of " + Size(width, height) + " pixels";
    if (width > INT_MAX || height > INT_MAX ||
        std::uint64_t(width) > pixelLimit / std::uint64_t(height))
        return "its size of " + Size(width, height) + " pixels is more than the " +
               std::to_string(pixelLimit / 1000000) + " million pixels this computer can open";
    return std::nullopt;
}

// ---- PNG -----------------------------------------------------------------------------------

Problem CheckPng(const Fields& f, std::uint64_t limit) {
    std::uint32_t width, height;
    if (!f.StartsWith("IHDR", 12) || !f.U32(16, true, width) || !f.U32(20, true, height))
        return std::nullopt; // libpng refuses a file without a header by itself
    return SizeProblem(width, height, limit);
}

// ---- JPEG ----------------------------------------------------------------------------------

bool IsFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

Problem CheckJpeg(const Fields& f, std::uint64_t limit) {
    // Walks the segments up to the frame header; a thumbnail in front may be large.
    std::uint64_t at = 2;
    for (int segment = 0; segment < 4096; ++segment) {
        std::uint32_t byte;
        if (!f.U8(at, byte) || byte != 0xFF)
            return std::nullopt; // libjpeg reports a broken stream itself
        std::uint32_t marker = 0xFF;
        while (marker == 0xFF) {
            if (!f.U8(++at, marker))
                return std::nullopt;
        }
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or scan data before any frame header
        std::uint32_t length;
        if (!f.U16(at, true, length) || length < 2)
            return std::nullopt;
        if (IsFrameMarker(marker)) {
            std::uint32_t height, width;
            if (!f.U16(at + 3, true, height) || !f.U16(at + 5, true, width))
                return std::nullopt;
            return SizeProblem(width, height, limit);
        }
        at += length;
    }
    return std::nullopt;
}

// ---- GIF -----------------------------------------------------------------------------------

std::uint64_t ColourTableBytes(std::uint32_t flags) {
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

// The reader's decoder follows any code it is given into its table, also one that names no
// entry yet, and then reads far outside it. So every code of a frame is checked the way a careful
// decoder would: a literal after each clear, then nothing beyond the next free entry.
//
// The reader stops decoding at the end code or an empty sub-block and then reads whatever bytes
// follow as the next blocks: `at` ends where the reader's would, so the walk sees the blocks the
// reader sees. It writes every pixel it decodes, also past the end of its frame: data that holds
// more pixels than the frame is refused.
Problem CheckLzwCodes(const Fields& f, std::uint64_t& at, std::uint32_t codeSize,
                      std::uint64_t pixels) {
    const std::uint32_t clear = 1u << codeSize, end = clear + 1;
    std::uint32_t width = codeSize + 1, next = clear + 2;
    bool havePrevious = false;
    std::uint32_t previous = 0;
    std::vector<std::uint32_t> length(4097, 1); // pixels each code stands for
    std::uint64_t written = 0;
    std::uint32_t bits = 0, bitCount = 0, left = 0; // left: bytes left in this sub-block
    for (;;) {
        // The next code, reading whole bytes only when its bits are needed.
        while (bitCount < width) {
            if (left == 0) {
                // This reader's decoder takes the end of the file for a block length and then
                // reads with a negative length: a frame must not end with the file.
                std::uint32_t size;
                if (!f.U8(at, size))
                    return std::string("it ends inside its picture data");
                ++at;
                if (size == 0)
                    return std::nullopt; // an empty sub-block ends the frame
                std::uint8_t probe;
                if (f.Read(at + size - 1, &probe, 1) != 1)
                    return std::string("it ends inside its picture data");
                left = size;
            }
            std::uint32_t byte = 0;
            f.U8(at, byte);
            ++at;
            --left;
            bits |= byte << bitCount;
            bitCount += 8;
        }
        const std::uint32_t code = bits & ((1u << width) - 1);
        bits >>= width;
        bitCount -= width;
        if (code == end)
            return std::nullopt;
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            havePrevious = false;
            continue;
        }
        std::uint32_t produced;
        if (!havePrevious) {
            if (code >= clear)
                return "its picture data starts with the code " + std::to_string(code) +
                       ", which names no colour";
            produced = 1;
            havePrevious = true;
        } else {
            if (code > next || (code == next && next >= 4096))
                return "its picture data uses the code " + std::to_string(code) +
                       " before it is defined";
            produced = code == next ? length[previous] + 1 : length[code];
            if (next < 4096) {
                length[next] = length[previous] + 1;
                ++next;
            }
            if (next == (1u << width) && width < 12)
                ++width;
        }
        previous = code;
        written += produced;
        if (written > pixels)
            return "its picture data holds more than the " + std::to_string(pixels) +
                   " pixels of its frame";
    }
}

// The toolkit's reader decodes every frame of the file, so every frame is checked, block by
// block as the reader reads them.
Problem CheckGif(const Fields& f, std::uint64_t limit) {
    std::uint32_t screenWidth, screenHeight, flags;
    if (!f.U16(6, false, screenWidth) || !f.U16(8, false, screenHeight) || !f.U8(10, flags))
        return std::nullopt;
    if (screenWidth * std::uint64_t(screenHeight) > limit)
        return SizeProblem(screenWidth, screenHeight, limit);
    std::uint64_t at = 13 + ColourTableBytes(flags);
    auto skipSubBlocks = [&] {
        std::uint32_t length;
        while (f.U8(at, length)) {
            at += 1 + length;
            if (length == 0)
                return;
        }
    };
    for (int block = 0; block < 100000; ++block) {
        std::uint32_t kind;
        if (!f.U8(at, kind) || kind == 0x3B)
            return std::nullopt;
        ++at;
        if (kind == 0x21) {
            std::uint32_t label;
            if (!f.U8(at, label))
                return std::nullopt;
            ++at;
            if (label == 0xF9)
                at += 6; // the reader takes the control block as six bytes, whatever they say
            else
                skipSubBlocks();
        } else if (kind == 0x2C) {
            std::uint32_t left, top, width, height, frameFlags, codeSize;
            if (!f.U16(at, false, left) || !f.U16(at + 2, false, top) ||
                !f.U16(at + 4, false, width) || !f.U16(at + 6, false, height) ||
                !f.U8(at + 8, frameFlags))
                return std::string("it ends inside a frame header");
            if (Problem p = SizeProblem(width, height, limit))
                return p;
            // The reader's decoder reads outside its buffers for a frame the screen cannot hold.
            if (left + width > screenWidth || top + height > screenHeight)
                return "its frame of " + Size(width, height) + " pixels at " +
                       std::to_string(left) + ", " + std::to_string(top) +
                       " reaches outside its screen of " + Size(screenWidth, screenHeight);
            at += 9 + ColourTableBytes(frameFlags);
            // The reader takes the end of the file for a code size.
            if (!f.U8(at, codeSize))
                return std::string("it ends inside a frame header");
            if (codeSize < 2 || codeSize > 8)
                return "its LZW code size " + std::to_string(codeSize) + " is outside 2 to 8";
            ++at;
            if (Problem p = CheckLzwCodes(f, at, codeSize, std::uint64_t(width) * height))
                return p;
        }
        // Any other byte starts no block: the reader skips it, and so does this walk.
    }
    return std::nullopt;
}

// ---- BMP and the icon formats --------------------------------------------------------------

// A device-independent bitmap header at `at` (a BMP file's, or one image of an icon, which stores
// twice its height: image and mask).
Problem CheckDib(const Fields& f, std::uint64_t at, bool iconHeight, std::uint64_t limit) {
    std::uint32_t headerSize;
    if (!f.U32(at, false, headerSize))
        return std::nullopt;
    std::int64_t width, height;
    if (headerSize == 12) {
        std::uint32_t w, h;
        if (!f.U16(at + 4, false, w) || !f.U16(at + 6, false, h))
            return std::nullopt;
        width = w;
        height = h;
    } else {
        std::uint32_t w, h;
        if (!f.U32(at + 4, false, w) || !f.U32(at + 8, false, h))
            return std::nullopt;
        width = std::int32_t(w);
        height = std::int32_t(h);
        // A negative height only means the rows are stored top-down.
        if (height < 0 && height != INT32_MIN)
            height = -height;
    }
    if (iconHeight)
        height /= 2;
    return SizeProblem(width, height, limit);
}

Problem CheckIcon(const Fields& f, std::uint64_t limit) {
    std::uint32_t count;
    if (!f.U16(4, false, count))
        return std::nullopt;
    const std::uint32_t checked = std::min<std::uint32_t>(count, 256);
    for (std::uint32_t i = 0; i < checked; ++i) {
        const std::uint64_t entry = 6 + 16 * std::uint64_t(i);
        // The reader sizes its image from whatever it finds where the directory points, also
        // past the end of the file.
        std::uint32_t offset, headerSize;
        if (!f.U32(entry + 12, false, offset))
            return std::string("its directory of images is incomplete");
        if (!f.U32(offset, false, headerSize))
            return "its image " + std::to_string(i + 1) + " lies outside the file";
        if (f.StartsWith("\x89PNG", offset)) {
            std::uint32_t width, height;
            if (f.U32(offset + 16, true, width) && f.U32(offset + 20, true, height))
                if (Problem p = SizeProblem(width, height, limit))
                    return p;
            continue;
        }
        if (Problem p = CheckDib(f, offset, true, limit))
            return p;
    }
    return std::nullopt;
}

// ---- PNM -----------------------------------------------------------------------------------

// The toolkit's reader takes the line of the 'P' as read, then words separated by spaces, tabs
// and line ends, with '#' comment lines only before the width and before the maximum value. A
// word is read as far as it is a number, and a missing one as 0: so everything here must be a
// plain number where that reader expects one.
bool IsHeaderText(std::uint32_t c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r';
}

class PnmHeader {
public:
    PnmHeader(const Fields& f, std::uint64_t at) : m_F(f), m_At(at) {}

    // A line ends at "\n", "\r" or "\r\n", as the reader's lines do.
    void SkipLine() {
        std::uint32_t c;
        while (Peek(c)) {
            ++m_At;
            if (c == '\n')
                return;
            if (c == '\r') {
                if (Peek(c) && c == '\n')
                    ++m_At;
                return;
            }
        }
    }
    void SkipComments() {
        std::uint32_t c;
        while (Peek(c) && c == '#')
            SkipLine();
    }

    enum class Word { Number, Negative, NotANumber, Missing };

    Word Next(std::uint64_t& value) {
        std::uint32_t c;
        while (Peek(c) && IsSeparator(c))
            ++m_At;
        if (!Peek(c))
            return Word::Missing;
        const bool negative = c == '-';
        bool digitsOnly = true;
        value = 0;
        while (Peek(c) && !IsSeparator(c)) {
            if (c >= '0' && c <= '9')
                // Anything past 2^40 is beyond every limit already.
                value = std::min<std::uint64_t>(value * 10 + (c - '0'), std::uint64_t(1) << 40);
            else
                digitsOnly = false;
            ++m_At;
        }
        // The separator that ends a word goes with it (a "\r\n" as one).
        if (Peek(c)) {
            ++m_At;
            std::uint32_t next;
            if (c == '\r' && Peek(next) && next == '\n')
                ++m_At;
        }
        if (negative)
            return Word::Negative;
        return digitsOnly ? Word::Number : Word::NotANumber;
    }

private:
    static bool IsSeparator(std::uint32_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    // The reader decodes the header as text and stops early on bytes no text holds: such a
    // header ends here, and says so.
    bool Peek(std::uint32_t& c) const {
        if (m_At >= kPrefixBytes || !m_F.U8(m_At, c))
            return false;
        // A bare carriage return ends a line for the reader's text stream but not for the
        // stream it peeks at between the numbers: what it then reads is anybody's guess.
        std::uint32_t next = 0;
        if (!IsHeaderText(c) || (c == '\r' && !(m_F.U8(m_At + 1, next) && next == '\n'))) {
            m_NotText = true;
            return false;
        }
        return true;
    }
    const Fields& m_F;
    std::uint64_t m_At;
    mutable bool m_NotText = false;

public:
    bool NotText() const { return m_NotText; }
};

Problem CheckPnm(const Fields& f, std::uint64_t typeAt, std::uint64_t limit) {
    PnmHeader header(f, typeAt + 1);
    header.SkipLine();
    std::uint64_t values[3] = {0, 0, 0};
    const char* names[3] = {"width", "height", "maximum value"};
    for (int i = 0; i < 3; ++i) {
        if (i != 1)
            header.SkipComments();
        const PnmHeader::Word word = header.Next(values[i]);
        if (header.NotText())
            return std::string("its header is not plain text");
        switch (word) {
        case PnmHeader::Word::Negative:
            return std::string("its header gives a negative ") + names[i];
        case PnmHeader::Word::NotANumber:
            return std::string("its header's ") + names[i] + " is not a number";
        case PnmHeader::Word::Missing:
            return std::string("its header has no ") + names[i];
        case PnmHeader::Word::Number:
            break;
        }
    }
    if (Problem p = SizeProblem(std::int64_t(values[0]), std::int64_t(values[1]), limit))
        return p;
    // The reader keeps it in 16 bits and divides by it.
    if (values[2] == 0 || values[2] > 65535)
        return "its maximum value " + std::to_string(values[2]) + " is outside 1 to 65535";
    return std::nullopt;
}

// Leading comment lines hold bytes no text does: the reader's view of the file is unknowable.
constexpr std::uint64_t kPnmCommentNotText = ~std::uint64_t(0);

// Where the type digit of a PNM file is: the reader skips '#' comment lines in front of the 'P'
// and reads types 2, 3, 5 and 6.
std::optional<std::uint64_t> PnmTypeAt(const Fields& f) {
    std::uint64_t at = 0;
    std::uint32_t c;
    while (at < kPrefixBytes && f.U8(at, c) && c == '#') {
        while (f.U8(at, c) && c != '\n' && c != '\r') {
            if (!IsHeaderText(c))
                return kPnmCommentNotText;
            ++at;
        }
        std::uint32_t next = 0;
        if (c == '\r' && !(f.U8(at + 1, next) && next == '\n'))
            return kPnmCommentNotText;
        std::uint32_t after;
        at += (c == '\r' && f.U8(at + 1, after) && after == '\n') ? 2 : 1;
    }
    std::uint32_t digit;
    if (f.U8(at, c) && c == 'P' && f.U8(at + 1, digit) &&
        (digit == '2' || digit == '3' || digit == '5' || digit == '6'))
        return at + 1;
    return std::nullopt;
}

// ---- XPM -----------------------------------------------------------------------------------

// Longest pixel code accepted; real files use 1 to 4 characters per pixel.
constexpr std::uint64_t kMaxXpmCharsPerPixel = 31;
// More colours than 24 bits can tell apart cannot be meant.
constexpr std::uint64_t kMaxXpmColours = std::uint64_t(1) << 24;

// Plain text; after the '{' only strings, commas, comments and white space, then "}".
// `lengths` gets the length of every string of the array, in order.
Problem XpmShapeProblem(const Fields& f, std::vector<std::uint64_t>& lengths) {
    enum class State { Declaration, BeforeItem, InString, AfterItem, InComment, Done };
    const Problem outside = std::string("it holds text outside the strings of its array");
    State state = State::Declaration, afterComment = State::Declaration;
    bool slash = false, star = false;
    std::uint8_t block[4096];
    for (std::uint64_t at = 0;; at += sizeof block) {
        const std::size_t n = f.Read(at, block, sizeof block);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t c = block[i];
            if (!IsHeaderText(c))
                return std::string("it is not plain text");
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            switch (state) {
            case State::Declaration:
                if (c == '{')
                    state = State::BeforeItem;
                break;
            case State::BeforeItem:
            case State::AfterItem:
                if (slash) {
                    if (c != '*')
                        return outside;
                    slash = star = false;
                    afterComment = state;
                    state = State::InComment;
                } else if (c == '/') {
                    slash = true;
                } else if (space) {
                } else if (c == '"' && state == State::BeforeItem) {
                    state = State::InString;
                    lengths.push_back(0);
                } else if (c == ',' && state == State::AfterItem) {
                    state = State::BeforeItem;
                } else if (c == '}') {
                    state = State::Done;
                } else {
                    return outside;
                }
                break;
            case State::InString:
                if (c == '"')
                    state = State::AfterItem;
                else if (c == '\n')
                    return std::string("a string of its array runs past the end of a line");
                else
                    ++lengths.back();
                break;
            case State::InComment:
                if (star && c == '/')
                    state = afterComment;
                star = c == '*';
                break;
            case State::Done:
                break;
            }
        }
        if (n < sizeof block)
            break;
    }
    if (state != State::Done)
        return std::string("its array of strings does not end");
    return std::nullopt;
}

Problem CheckXpm(const Fields& f, std::uint64_t limit) {
    // The reader's clean-up of the text copies overlapping memory once it meets bytes no text
    // holds or text outside the strings of the array; an XPM file is a C array of strings.
    std::vector<std::uint64_t> lengths;
    if (Problem p = XpmShapeProblem(f, lengths))
        return p;
    // The values line is the first quoted string.
    std::uint64_t at = 9;
    std::uint32_t c = 0;
    while (at < kPrefixBytes && f.U8(at, c) && c != '"')
        ++at;
    if (c != '"')
        return std::string("it has no values line");
    ++at;
    std::int64_t values[4];
    const char* names[4] = {"width", "height", "number of colours", "characters per pixel"};
    for (int i = 0; i < 4; ++i) {
        while (f.U8(at, c) && (c == ' ' || c == '\t'))
            ++at;
        if (c == '-')
            return std::string("its values give a negative ") + names[i];
        if (c < '0' || c > '9')
            return std::string("its values line has no ") + names[i];
        std::uint64_t v = 0;
        while (f.U8(at, c) && c >= '0' && c <= '9') {
            v = std::min<std::uint64_t>(v * 10 + (c - '0'), std::uint64_t(1) << 40);
            ++at;
        }
        if (c != ' ' && c != '\t' && c != '"')
            return std::string("its values line's ") + names[i] + " is not a number";
        values[i] = std::int64_t(v);
    }
    if (Problem p = SizeProblem(values[0], values[1], limit))
        return p;
    if (values[2] < 1 || std::uint64_t(values[2]) > kMaxXpmColours)
        return "its number of colours " + std::to_string(values[2]) + " is outside 1 to " +
               std::to_string(kMaxXpmColours);
    if (values[3] < 1 || std::uint64_t(values[3]) > kMaxXpmCharsPerPixel)
        return "its " + std::to_string(values[3]) + " characters per pixel are outside 1 to " +
               std::to_string(kMaxXpmCharsPerPixel);
    // The reader copies a pixel code's worth of characters from every colour line and a row's
    // worth from every pixel line, whatever their length.
    const std::uint64_t colours = std::uint64_t(values[2]), rows = std::uint64_t(values[1]);
    if (lengths.size() != 1 + colours + rows)
        return "it has " + std::to_string(lengths.size()) + " lines where its values promise " +
               std::to_string(1 + colours + rows);
    const std::uint64_t code = std::uint64_t(values[3]);
    const std::uint64_t row = std::uint64_t(values[0]) * code;
    for (std::uint64_t i = 1; i <= colours; ++i)
        if (lengths[i] < code)
            return "its colour line " + std::to_string(i) + " is shorter than a pixel code";
    for (std::uint64_t i = 1 + colours; i < 1 + colours + rows; ++i)
        if (lengths[i] < row)
            return "its pixel line " + std::to_string(i - colours) + " is shorter than a row";
    return std::nullopt;
}

// ---- PCX, TIFF, IFF, TGA -------------------------------------------------------------------

Problem CheckPcx(const Fields& f, std::uint64_t limit) {
    std::uint32_t xMin, yMin, xMax, yMax;
    if (!f.U16(4, false, xMin) || !f.U16(6, false, yMin) || !f.U16(8, false, xMax) ||
        !f.U16(10, false, yMax))
        return std::string("its header is incomplete");
    return SizeProblem(std::int64_t(xMax) - xMin + 1, std::int64_t(yMax) - yMin + 1, limit);
}

Problem CheckTiff(const Fields& f, bool bigEndian, std::uint64_t limit) {
    std::uint32_t directory, entries;
    if (!f.U32(4, bigEndian, directory) || !f.U16(directory, bigEndian, entries))
        return std::nullopt; // libtiff reports a missing directory itself
    std::optional<std::int64_t> width, height;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(entries, 4096); ++i) {
        const std::uint64_t entry = std::uint64_t(directory) + 2 + 12 * std::uint64_t(i);
        std::uint32_t tag, type, value;
        if (!f.U16(entry, bigEndian, tag) || !f.U16(entry + 2, bigEndian, type))
            break;
        if (tag != 256 && tag != 257)
            continue;
        if (type == 3) { // SHORT, left-justified in the value field
            if (!f.U16(entry + 8, bigEndian, value))
                break;
        } else if (!f.U32(entry + 8, bigEndian, value)) {
            break;
        }
        (tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        return std::nullopt;
    return SizeProblem(*width, *height, limit);
}

// The toolkit's IFF reader trusts its chunks so far that every kind of damage tried on it
// (no bit planes, a transparent colour outside the palette, unknown masking or compression, a
// chunk name that is not text, a second bitmap header) ended in a crash or an assertion. IFF is
// not among the formats the program offers, and it is refused rather than handed to that reader.
Problem CheckIff() {
    return std::string("IFF pictures are not opened: their reader fails on damaged files");
}

// TGA has no signature: the toolkit takes a file whose colour map type is 0 or 1, whose image
// type is anything but 0, 32 and 33, and whose depth is 8, 16, 24 or 32 bits.
bool LooksLikeTga(const Fields& f) {
    std::uint32_t mapType, imageType, depth;
    if (!f.U8(1, mapType) || !f.U8(2, imageType) || !f.U8(16, depth))
        return false;
    const bool knownDepth = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    return mapType <= 1 && imageType != 0 && imageType != 32 && imageType != 33 && knownDepth;
}

// An icon or cursor whose first image is where its directory says: the icon reader then takes it
// and the TGA reader never sees it (a cursor can look like an uncompressed TGA).
bool PlausibleIcon(const Fields& f) {
    std::uint32_t offset, headerSize, size;
    if (!f.U32(18, false, offset))
        return false;
    if (f.StartsWith("\x89PNG", offset))
        return f.U32(offset + 20, true, size);
    return f.U32(offset, false, headerSize) && headerSize == 40 && f.U32(offset + 36, false, size);
}

Problem CheckTga(const Fields& f, std::uint64_t limit) {
    std::uint32_t width, height, mapType, imageType, mapLength;
    if (!f.U16(12, false, width) || !f.U16(14, false, height) || !f.U8(1, mapType) ||
        !f.U8(2, imageType) || !f.U16(5, false, mapLength))
        return std::nullopt;
    if (Problem p = SizeProblem(width, height, limit))
        return p;
    // The reader looks colour-mapped pixels up in a palette it only has when the file has one.
    if ((imageType == 1 || imageType == 9) && (mapType != 1 || mapLength == 0))
        return std::string("its pixels name colours but it has no colour map");
    return std::nullopt;
}

Verdict Refused(const char* format, std::string reason) {
    Verdict v;
    v.allowed = false;
    v.format = format;
    v.reason = std::move(reason);
    return v;
}

} // namespace

Verdict CheckImageHeader(const ByteSource& bytes, std::uint64_t pixelLimit) {
    const Fields f(bytes);
    // Every reader whose signature matches is checked: which of them the toolkit picks depends
    // on the order its handlers were registered in.
    Verdict result;
    auto consider = [&](const char* format, bool matches, auto check) {
        if (!matches || !result.allowed)
            return;
        if (result.format.empty())
            result.format = format;
        if (Problem p = check())
            result = Refused(format, std::move(*p));
    };
    const std::uint64_t limit = pixelLimit;
    consider("BMP", f.StartsWith("BM"), [&] { return CheckDib(f, 14, false, limit); });
    consider("PNG", f.StartsWith("\x89PNG\r\n\x1a\n"), [&] { return CheckPng(f, limit); });
    consider("JPEG", f.StartsWith("\xFF\xD8"), [&] { return CheckJpeg(f, limit); });
    // The reader takes any version after "GIF".
    consider("GIF", f.StartsWith("GIF"), [&] { return CheckGif(f, limit); });
    const std::optional<std::uint64_t> pnmType = PnmTypeAt(f);
    consider("PNM", pnmType.has_value(), [&] {
        return *pnmType == kPnmCommentNotText ? Problem("its header is not plain text")
                                              : CheckPnm(f, *pnmType, limit);
    });
    consider("PCX", f.StartsWith("\x0A"), [&] { return CheckPcx(f, limit); });
    consider("TIFF", f.StartsWith("II*\0") || f.StartsWith("MM\0*"),
             [&] { return CheckTiff(f, f.StartsWith("MM"), limit); });
    consider("IFF", f.StartsWith("FORM") && f.StartsWith("ILBM", 8), [] { return CheckIff(); });
    // The toolkit takes a file as an icon only when it lists at least one image; an uncompressed
    // TGA starts with the same four bytes.
    std::uint32_t reserved = 1, iconType = 0, iconCount = 0;
    const bool icon = f.U16(0, false, reserved) && reserved == 0 && f.U16(2, false, iconType) &&
                      (iconType == 1 || iconType == 2) && f.U16(4, false, iconCount) &&
                      iconCount > 0;
    consider(iconType == 2 ? "CUR" : "ICO", icon, [&] { return CheckIcon(f, limit); });
    consider("XPM", f.StartsWith("/* XPM */"), [&] { return CheckXpm(f, limit); });
    // A file another reader fails on is offered to the next one: TGA comes last.
    // Behind a whole icon only a size beyond the limit counts: a cursor's hot spot reads as a TGA
    // width of 0, and the TGA reader only sees the file if the icon reader fails on it.
    const bool wholeIcon = icon && PlausibleIcon(f);
    consider("TGA", LooksLikeTga(f), [&] {
        Problem p = CheckTga(f, limit);
        if (p && wholeIcon && p->find("million pixels") == std::string::npos)
            return Problem();
        return p;
    });
    return result;
}

Verdict CheckImageHeader(const void* data, std::size_t size, std::uint64_t pixelLimit) {
    return CheckImageHeader(MemorySource(data, size), pixelLimit);
}

} // namespace loadguard
