#pragma once
// Small camera DNG files built byte by byte: one uncompressed 16-bit RGGB mosaic in the first
// directory, with the camera's white balance (AsShotNeutral) and an orientation. The picture is
// grey in its stored top half and red in its bottom half, as the camera saw them: the grey
// reaches the sensor tinted by `neutral`, which the camera's white balance must undo.
#include <cstdint>
#include <string>
#include <vector>

namespace dngfiles {

struct DngRecipe {
    int width = 64; // as stored, before the orientation turns it
    int height = 48;
    int orientation = 6; // EXIF orientation; 6: turn a quarter clockwise to show
    double neutral[3] = {0.5, 1.0, 0.8};
    std::string make = "Tavrin";
    std::string model = "Test Camera";
    bool withData = true; // false: the header's sizes without the mosaic after them
    // false: an ordinary 16-bit grey TIFF with the same camera's make, as a converter writes one
    bool dng = true;
};

// Sensor values of the two patches, before the camera's white balance.
inline constexpr double kGreyLevel = 20000;
inline constexpr std::uint16_t kRedSensor[3] = {30000, 2500, 2500};

inline std::vector<unsigned char> MakeDng(const DngRecipe& r) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        std::vector<unsigned char> value; // already in file order
    };
    // Little-endian fields, one byte at a time.
    auto u16s = [](std::initializer_list<std::uint32_t> v) {
        std::vector<unsigned char> b;
        for (std::uint32_t x : v)
            for (int i = 0; i < 2; ++i)
                b.push_back(std::uint8_t(x >> (8 * i)));
        return b;
    };
    auto u32s = [](std::initializer_list<std::uint32_t> v) {
        std::vector<unsigned char> b;
        for (std::uint32_t x : v)
            for (int i = 0; i < 4; ++i)
                b.push_back(std::uint8_t(x >> (8 * i)));
        return b;
    };
    auto text = [](const std::string& s) {
        std::vector<unsigned char> b(s.begin(), s.end());
        b.push_back(0);
        return b;
    };
    enum : std::uint16_t {
        kByte = 1,
        kAscii = 2,
        kShort = 3,
        kLong = 4,
        kRational = 5,
        kSRational = 10
    };
    const std::uint32_t dataBytes = std::uint32_t(r.width) * std::uint32_t(r.height) * 2;
    std::vector<Entry> entries = {
        {254, kLong, 1, u32s({0})},
        {256, kLong, 1, u32s({std::uint32_t(r.width)})},
        {257, kLong, 1, u32s({std::uint32_t(r.height)})},
        {258, kShort, 1, u16s({16, 0})},
        {259, kShort, 1, u16s({1, 0})},
        {262, kShort, 1, u16s({32803, 0})}, // colour filter array
        {271, kAscii, std::uint32_t(r.make.size() + 1), text(r.make)},
        {272, kAscii, std::uint32_t(r.model.size() + 1), text(r.model)},
        {273, kLong, 1, u32s({0})}, // the mosaic's offset, set below
        {274, kShort, 1, u16s({std::uint32_t(r.orientation), 0})},
        {277, kShort, 1, u16s({1, 0})},
        {278, kLong, 1, u32s({std::uint32_t(r.height)})},
        {279, kLong, 1, u32s({dataBytes})},
        {284, kShort, 1, u16s({1, 0})},
        {33421, kShort, 2, u16s({2, 2})},
        {33422, kByte, 4, {0, 1, 1, 2}}, // red green / green blue
        {50706, kByte, 4, {1, 4, 0, 0}},
        {50707, kByte, 4, {1, 1, 0, 0}},
        {50708, kAscii, std::uint32_t(r.model.size() + 1), text(r.model)},
        {50717, kLong, 1, u32s({65535})},
        // The camera sees XYZ: an identity matrix.
        {50721, kSRational, 9, u32s({1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1})},
        {50728, kRational, 3,
         u32s({std::uint32_t(r.neutral[0] * 10000), 10000, std::uint32_t(r.neutral[1] * 10000),
               10000, std::uint32_t(r.neutral[2] * 10000), 10000})},
        {50778, kShort, 1, u16s({21, 0})}, // D65
    };
    if (!r.dng) {
        std::vector<Entry> plain;
        for (Entry& e : entries)
            if (e.tag < 33421)
                plain.push_back(e.tag == 262 ? Entry{262, kShort, 1, u16s({1, 0})} : e);
        entries = plain;
    }
    auto typeSize = [](std::uint16_t type) {
        return type == kShort ? 2u : type == kLong ? 4u : type >= kRational ? 8u : 1u;
    };
    // Header, the directory, the values that do not fit an entry, then the mosaic.
    const std::uint32_t directory = 8;
    std::uint32_t extra = directory + 2 + 12 * std::uint32_t(entries.size()) + 4;
    std::vector<unsigned char> file = {'I', 'I', 42, 0, directory, 0, 0, 0};
    std::vector<unsigned char> values;
    std::vector<unsigned char> table = u16s({std::uint32_t(entries.size())});
    std::size_t offsetField = 0;
    for (Entry& e : entries) {
        const std::uint32_t bytes = typeSize(e.type) * e.count;
        std::vector<unsigned char> field;
        if (bytes <= 4) {
            field = e.value;
            field.resize(4, 0);
        } else {
            field = u32s({extra + std::uint32_t(values.size())});
            values.insert(values.end(), e.value.begin(), e.value.end());
            if (values.size() % 2)
                values.push_back(0);
        }
        const std::vector<unsigned char> head = u16s({e.tag, e.type});
        const std::vector<unsigned char> count = u32s({e.count});
        table.insert(table.end(), head.begin(), head.end());
        table.insert(table.end(), count.begin(), count.end());
        if (e.tag == 273)
            offsetField = file.size() + table.size();
        table.insert(table.end(), field.begin(), field.end());
    }
    table.insert(table.end(), 4, 0); // no next directory
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), values.begin(), values.end());
    const std::uint32_t mosaic = std::uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        file[offsetField + std::size_t(i)] = std::uint8_t(mosaic >> (8 * i));
    if (!r.withData)
        return file;
    file.resize(std::size_t(mosaic) + dataBytes);
    unsigned char* out = file.data() + mosaic;
    for (int y = 0; y < r.height; ++y) {
        const bool grey = y < r.height / 2;
        for (int x = 0; x < r.width; ++x, out += 2) {
            const int colour = (y % 2) + (x % 2); // 0 red, 1 green, 2 blue
            const std::uint16_t v =
                grey ? std::uint16_t(kGreyLevel * r.neutral[colour]) : kRedSensor[colour];
            out[0] = std::uint8_t(v);
            out[1] = std::uint8_t(v >> 8);
        }
    }
    return file;
}

} // namespace dngfiles
