/*
 * Reads an XPM file by taking the quoted strings out of its C array, then parsing the first as
 * width, height, colour count and code length, the next ones as colour lines, and the rest as
 * pixel rows. Each colour line maps a pixel code to a Colour: through a flat table when codes are
 * one or two characters long, and through a hash map keyed by views into the caller's bytes
 * otherwise. Transparent entries are then given an RGB value no other entry uses. That value
 * becomes the image's mask colour once every row is decoded. Every failure returns through Fail.
 */
#include "model/files/XpmReader.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>

namespace {

using Strings = std::vector<std::string_view>;

// The strings of the array: everything between double quotes after its opening brace, outside
// C comments.
Strings ArrayStrings(std::string_view text) {
    Strings strings;
    // Strings are collected only after the first opening brace; the loop pre-increments, so the
    // brace itself is skipped.
    std::size_t at = text.find('{');
    if (at == std::string_view::npos)
        return strings;
    while (++at < text.size()) {
        if (text.compare(at, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", at + 2);
            if (end == std::string_view::npos)
                break;
            // `at` lands on the comment's closing slash, and the loop's increment steps past it.
            at = end + 1;
        } else if (text[at] == '"') {
            const std::size_t end = text.find('"', at + 1);
            if (end == std::string_view::npos)
                break;
            // The string runs to the next double quote; the view points into `text` and copies
            // nothing.
            strings.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        } else if (text[at] == '}') {
            // The closing brace ends the array, so anything after it is ignored.
            break;
        }
    }
    return strings;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSpace(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsSpace(line[at]))
            ++at;
        // Guards against an empty word when the line ends in spaces or tabs.
        if (at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

bool ParseNumber(std::string_view word, std::uint64_t& value) {
    // At most 12 digits keeps the value below 10^12, far from wrapping 64 bits. Signs, spaces and
    // an empty word are all refused.
    if (word.empty() || word.size() > 12)
        return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hex digit.
    return -1;
}

struct Colour {
    unsigned char r = 0, g = 0, b = 0;
    // Set for a "None" entry. Its r, g, b are later replaced by the colour chosen for transparent
    // pixels.
    bool none = false;
};

// "#RGB" up to "#RRRRGGGGBBBB": the top 8 bits of each channel (a single digit stands for two).
bool ParseHexColour(std::string_view hex, Colour& colour) {
    if (hex.empty() || hex.size() % 3 != 0 || hex.size() > 12)
        return false;
    // The number of digits per channel, 1 to 4. "#12345" fails the size test above.
    const std::size_t digits = hex.size() / 3;
    unsigned char* channels[3] = {&colour.r, &colour.g, &colour.b};
    for (std::size_t c = 0; c < 3; ++c) {
        unsigned value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const int d = HexDigit(hex[c * digits + i]);
            if (d < 0)
                return false;
            value = value << 4 | unsigned(d);
        }
        *channels[c] = (unsigned char)(digits == 1 ? value * 17 : value >> (4 * digits - 8));
    }
    return true;
}

bool ParseColour(const std::string& written, Colour& colour) {
    wxString name = wxString::FromUTF8(written).Lower();
    if (name == "none") {
        colour.none = true;
        return true;
    }
    if (!written.empty() && written[0] == '#')
        return ParseHexColour(std::string_view(written).substr(1), colour);
    wxString number;
    unsigned long level;
    if ((name.StartsWith("gray", &number) || name.StartsWith("grey", &number)) && !number.empty() &&
        number.ToULong(&level) && level <= 100) {
        // Rounds the percentage to 0-255: gray50 gives (50*255+50)/100 = 128, and gray100 gives
        // 255. A bare "gray" has no number and falls through to the database.
        colour.r = colour.g = colour.b = (unsigned char)((level * 255 + 50) / 100);
        return true;
    }
    // A database of our own: the toolkit's exists only once a GUI has started, and it fills
    // itself on first use, which must not happen on two threads at once.
    static wxColourDatabase names;
    static std::mutex lock;
    // Held across Find so that the database's first fill and every lookup run on one thread at a
    // time.
    std::lock_guard<std::mutex> hold(lock);
    const wxColour found = names.Find(name);
    if (!found.IsOk())
        return false;
    colour.r = found.Red();
    colour.g = found.Green();
    colour.b = found.Blue();
    return true;
}

// The colour of a colour line after its pixel code: the value of its "c" key, else of its "g",
// "g4" or "m" key (values may be several words, up to the next key).
bool ColourOfLine(std::string_view rest, Colour& colour) {
    const std::vector<std::string_view> words = Words(rest);
    auto isKey = [](std::string_view w) {
        // "s" and "b" only end a value; they are never taken as the colour.
        return w == "c" || w == "g" || w == "g4" || w == "m" || w == "s" || w == "b";
    };
    // Keys are tried in order of preference. For "c #FF0000 m white" the "c" value wins.
    for (const char* wanted : {"c", "g", "g4", "m"}) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] != wanted)
                continue;
            std::string value;
            for (std::size_t j = i + 1; j < words.size() && !isKey(words[j]); ++j)
                value += (value.empty() ? "" : " ") + std::string(words[j]);
            // The first occurrence of the key decides. An empty or unknown value fails here
            // without falling back to a later key.
            return !value.empty() && ParseColour(value, colour);
        }
    }
    return false;
}

// Always returns false, so callers can write `return Fail(...)`; `reason` is written only when
// given.
bool Fail(wxString* reason, const wxString& why) {
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool ReadXpm(const char* data, std::size_t size, wxImage& out, wxString* reason) {
    const Strings strings = ArrayStrings(std::string_view(data, size));
    if (strings.empty())
        return Fail(reason, "it has no values line");
    // Words beyond the first four are ignored.
    const std::vector<std::string_view> values = Words(strings[0]);
    // All four are at most 12 digits. This lets the size test divide 2^31 by four bytes a pixel
    // and by the height without overflow: a height of 16384 allows widths up to 32768.
    std::uint64_t width, height, colours, code;
    if (values.size() < 4 || !ParseNumber(values[0], width) || !ParseNumber(values[1], height) ||
        !ParseNumber(values[2], colours) || !ParseNumber(values[3], code))
        return Fail(reason, "its values line does not give its size, colours and code length");
    // The toolkit's images stay below 2^31 bytes.
    if (width == 0 || height == 0 || width > (std::uint64_t(1) << 31) / 4 / height)
        return Fail(reason,
                    wxString::Format("its size of %llu x %llu pixels cannot be opened",
                                     (unsigned long long)width, (unsigned long long)height));
    if (code == 0 || code > 31)
        return Fail(reason, "its pixel codes are not 1 to 31 characters long");
    // The array needs the values line, one line per colour and one per row; any further strings
    // are ignored.
    if (colours == 0 || strings.size() < 1 + colours + height)
        return Fail(reason, "it has fewer lines than its values promise");

    // Codes of one or two characters are looked up in a table, longer ones in a map.
    std::vector<Colour> palette;
    palette.reserve(std::size_t(colours));
    // 256 slots for one-character codes, 65536 for two. -1 means the code has no colour.
    std::vector<std::int32_t> shortCodes(code <= 2 ? std::size_t(1) << (8 * code) : 0, -1);
    std::unordered_map<std::string_view, std::int32_t> longCodes;
    auto shortIndex = [&](std::string_view key) {
        // For a two-character code, the first byte times 256 plus the second: "ab" is 97*256+98 =
        // 24930.
        return code == 1 ? std::size_t((unsigned char)key[0])
                         : std::size_t((unsigned char)key[0]) << 8 | (unsigned char)key[1];
    };
    bool transparent = false;
    for (std::uint64_t i = 0; i < colours; ++i) {
        const std::string_view line = strings[std::size_t(1 + i)];
        Colour colour;
        // Colour lines are numbered from 1 in the message.
        if (line.size() < code || !ColourOfLine(line.substr(std::size_t(code)), colour))
            return Fail(reason, wxString::Format("its colour line %llu is not understood",
                                                 (unsigned long long)(i + 1)));
        transparent = transparent || colour.none;
        const std::string_view key = line.substr(0, std::size_t(code));
        // A code that repeats takes the later line's index; the earlier palette entry stays
        // unused.
        if (code <= 2)
            shortCodes[shortIndex(key)] = std::int32_t(palette.size());
        else
            longCodes[key] = std::int32_t(palette.size());
        palette.push_back(colour);
    }
    // Transparent pixels get the lowest colour no other entry uses, and the image that as its
    // mask colour.
    if (transparent) {
        // One flag for each of the 2^24 RGB values.
        std::vector<bool> used(std::size_t(1) << 24, false);
        for (const Colour& c : palette)
            if (!c.none)
                used[std::size_t(c.r) << 16 | std::size_t(c.g) << 8 | c.b] = true;
        std::size_t free = 0;
        // The search starts at black. A palette holding only black and None gives free = 1, that
        // is (0, 0, 1).
        while (free < used.size() && used[free])
            ++free;
        if (free == used.size())
            return Fail(reason, "it leaves no colour free for its transparent pixels");
        // Every None entry gets the same free colour.
        for (Colour& c : palette)
            if (c.none) {
                c.r = (unsigned char)(free >> 16);
                c.g = (unsigned char)(free >> 8);
                c.b = (unsigned char)free;
            }
    }

    // The pixels are not cleared, since every one is written below.
    wxImage image(int(width), int(height), false);
    if (!image.IsOk())
        return Fail(reason, "there is not enough memory for it");
    unsigned char* pixel = image.GetData();
    // Only the first `width` codes of a row are read, so longer rows are accepted.
    const std::size_t rowChars = std::size_t(width * code);
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::string_view row = strings[std::size_t(1 + colours + y)];
        if (row.size() < rowChars)
            return Fail(reason, wxString::Format("its pixel line %llu is shorter than a row",
                                                 (unsigned long long)(y + 1)));
        // `pixel` runs on across rows, because the image's RGB data is packed three bytes a pixel
        // without padding.
        for (std::size_t x = 0; x < rowChars; x += std::size_t(code), pixel += 3) {
            const std::string_view key = row.substr(x, std::size_t(code));
            std::int32_t index = -1;
            if (code <= 2) {
                index = shortCodes[shortIndex(key)];
            } else {
                const auto found = longCodes.find(key);
                index = found == longCodes.end() ? -1 : found->second;
            }
            // A code with no colour line fails the whole read; rows are numbered from 1.
            if (index < 0)
                return Fail(reason, wxString::Format("its pixel line %llu uses a code it has no "
                                                     "colour for",
                                                     (unsigned long long)(y + 1)));
            const Colour& c = palette[std::size_t(index)];
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
        }
    }
    // The mask comes from the first None entry; all of them share one colour.
    for (const Colour& c : palette)
        if (c.none) {
            image.SetMaskColour(c.r, c.g, c.b);
            break;
        }
    image.SetType(wxBITMAP_TYPE_XPM);
    // `out` is assigned only here, so every failure leaves it untouched.
    out = image;
    return true;
}
