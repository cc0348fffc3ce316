// PNM (types 2, 3, 5 and 6): where the header starts, and its width, height and maximum value
// as the toolkit's reader takes them.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <algorithm>
#include <optional>
#include <string>

namespace loadguard::formats {

namespace {

// The toolkit's reader takes the line of the 'P' as read, then words separated by spaces, tabs
// and line ends, with '#' comment lines only before the width and before the maximum value. A
// word is read as far as it is a number, and a missing one as 0: so everything here must be a
// plain number where that reader expects one.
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
    // Where the reader goes on after the words read so far.
    std::uint64_t At() const { return m_At; }
};

} // namespace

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
    // The binary types hold one byte a sample for this reader; the text types it counts itself.
    std::uint32_t type = 0;
    f.U8(typeAt, type);
    if (type == '5' || type == '6') {
        const std::uint64_t samples = values[0] * values[1] * (type == '6' ? 3 : 1);
        if (header.At() + samples > f.FileSize())
            return std::string(kEndsEarly);
    }
    return std::nullopt;
}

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

} // namespace loadguard::formats
