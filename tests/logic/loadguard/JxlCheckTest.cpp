// The JPEG XL header check: sizes read from files libjxl's encoder wrote, in every encoding of the
// size header, and refusals of hand-made headers and containers.
#include "kernels/loadguard/LoadGuard.h"

#include "JxlFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using jxlfiles::Bytes;

// A Bytes value holds the whole file, so its size is the file's length.
loadguard::Verdict Check(const Bytes& file, std::uint64_t limit) {
    return loadguard::CheckImageHeader(file.data(), file.size(), limit);
}

// Fields packed from the least significant bit on, as the codestream has them.
class BitWriter {
public:
    // Appends the low `bits` bits of value, least significant first, starting a new zero byte
    // whenever the bit count reaches a multiple of 8. Example: Put(0, 1) then Put(3, 2) gives a
    // first byte of 0b110.
    void Put(std::uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++m_Bit) {
            if (m_Bit % 8 == 0)
                m_Bytes.push_back(0);
            if (value >> i & 1)
                m_Bytes.back() = static_cast<unsigned char>(m_Bytes.back() | 1 << (m_Bit % 8));
        }
    }
    // The two codestream signature bytes, then the packed fields, then 32 zero bytes, so fields
    // read beyond those written find zeros and not the end of the data.
    Bytes Codestream() const {
        Bytes out;
        out.reserve(2 + m_Bytes.size() + 32);
        out.push_back(0xFF);
        out.push_back(0x0A);
        out.insert(out.end(), m_Bytes.begin(), m_Bytes.end());
        out.resize(out.size() + 32, 0);
        return out;
    }

private:
    Bytes m_Bytes;
    // The count of bits written so far; m_Bit % 8 is the next bit's place in the last byte.
    int m_Bit = 0;
};

// A size header with both sides in 30 bits.
Bytes LargeHeader(std::uint64_t width, std::uint64_t height) {
    // A one-bit flag of 0, then for each side a two-bit selector of 3 choosing 30 bits, height
    // first; the three zero bits between them leave the width written out rather than taken from a
    // ratio.
    BitWriter bits;
    bits.Put(0, 1);
    bits.Put(3, 2);
    // Sides are stored minus one, so 1 << 30 still fits in 30 bits as 2^30 - 1.
    bits.Put(height - 1, 30);
    bits.Put(0, 3);
    bits.Put(3, 2);
    bits.Put(width - 1, 30);
    return bits.Codestream();
}

Bytes Be32(std::uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// A nonzero `claimed` replaces the real size in the header while the whole payload is still
// appended, which is how a box is made to lie about its length.
Bytes Box(const char* type, const Bytes& payload, std::uint32_t claimed = 0) {
    const Bytes size = Be32(claimed ? claimed : std::uint32_t(8 + payload.size()));
    Bytes out(8 + payload.size());
    std::memcpy(out.data(), size.data(), 4);
    std::memcpy(out.data() + 4, type, 4);
    if (!payload.empty())
        std::memcpy(out.data() + 8, payload.data(), payload.size());
    return out;
}

// Starts with the 12-byte signature box of the JPEG XL container, then appends each box as given.
Bytes Container(std::initializer_list<Bytes> boxes) {
    Bytes out = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    for (const Bytes& b : boxes)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace

// The comments on the cases name which size encoding each pair exercises; with and without the
// container.
TEST(JxlCheckTest, ReadsTheSizeTheEncoderWroteInEveryEncoding) {
    const struct {
        int width, height;
        bool container;
    } cases[] = {
        {8, 8, false},      // both sides a multiple of 8 up to 256
        {64, 32, false},    // the 2:1 ratio
        {160, 90, false},   // 16:9
        {120, 100, true},   // 6:5
        {100, 37, false},   // nine-bit sides
        {5000, 3, false},   // thirteen bits
        {1, 70000, true},   // eighteen bits
        {300000, 1, false}, // thirty bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        jxlfiles::Fixture f;
        f.width = c.width;
        f.height = c.height;
        f.rgb.assign(std::size_t(c.width) * std::size_t(c.height) * 3, 0x80);
        f.container = c.container;
        const Bytes file = jxlfiles::Encode(f);
        ASSERT_FALSE(file.empty());
        const std::uint64_t pixels = std::uint64_t(c.width) * std::uint64_t(c.height);
        // The limit equals the picture's pixel count, which is allowed; one pixel less is refused
        // with "W x H" in the reason, so the size read is exactly the one encoded.
        const loadguard::Verdict fits = Check(file, pixels);
        EXPECT_TRUE(fits.allowed) << fits.reason;
        EXPECT_EQ(fits.format, "JPEG XL");
        const loadguard::Verdict over = Check(file, pixels - 1);
        EXPECT_FALSE(over.allowed);
        EXPECT_NE(over.reason.find(std::to_string(c.width) + " x " + std::to_string(c.height)),
                  std::string::npos)
            << over.reason;
    }
}

TEST(JxlCheckTest, RefusesHeadersAndBoxesThatCannotHold) {
    const Bytes fine = LargeHeader(300, 200);
    // 2^30 on each side is 2^60 pixels, far over the limit.
    const Bytes tooBig = LargeHeader(1u << 30, 1u << 30);
    // The signature and 3 header bytes; the fields need 68 bits, or 9 bytes, so the cut falls
    // inside the height.
    Bytes cut(fine.begin(), fine.begin() + 5);
    const struct {
        const char* what;
        Bytes file;
        // A null reason means the case must be allowed; otherwise the text must appear in the
        // refusal.
        const char* reason; // null: allowed
    } cases[] = {
        {"a fine header", fine, nullptr},
        {"a billion pixels square", tooBig, "million pixels"},
        {"a cut header", cut, "cut off"},
        {"in a codestream box", Container({Box("ftyp", Bytes(12, 0)), Box("jxlc", fine)}), nullptr},
        {"too big in a codestream box", Container({Box("jxlc", tooBig)}), "million pixels"},
        {"too big in a partial box", Container({Box("jxlp", Bytes(4, 0)), Box("jxlp", tooBig)}),
         "codestream"},
        {"a partial box after its number", Container({[&] {
             // The lambda puts the 4-byte number first, so the codestream after it starts with the
             // signature and its size is read and refused.
             Bytes payload(4, 0);
             payload.insert(payload.end(), tooBig.begin(), tooBig.end());
             return Box("jxlp", payload);
         }()}),
         "million pixels"},
        {"a box beyond the file", Container({Box("jxlc", fine, 4000)}), "more bytes than"},
        {"a box smaller than its header", Container({Box("jxlc", fine, 4)}), "smaller than"},
        {"no codestream", Container({Box("Exif", Bytes(20, 0))}), "no codestream"},
        {"a box header cut off", Container({Bytes{0, 0, 0}}), "cut off"},
        {"not a codestream inside", Container({Box("jxlc", Bytes(20, 0))}), "signature"},
    };
    for (const auto& c : cases) {
        // The same limit of 64 << 20 pixels for every case; the fine header's 300 x 200 is far
        // inside it.
        const loadguard::Verdict v = Check(c.file, 64ull << 20);
        EXPECT_EQ(v.format, "JPEG XL") << c.what;
        EXPECT_EQ(v.allowed, c.reason == nullptr) << c.what << ": " << v.reason;
        if (c.reason) {
            EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
        }
    }
}
