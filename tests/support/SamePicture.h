#pragma once
// Whether two images hold the same picture, byte for byte, for EXPECT_TRUE and EXPECT_FALSE. A
// failure names the first difference. Each check says which parts of an image it is about; the
// named forms below are the ones the tests use.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstddef>
#include <cstring>

namespace testpictures {

enum Parts : unsigned {
    kColours = 0,                 // always: both valid, the same size and the same RGB bytes
    kAlpha = 1u << 0,             // an alpha plane in both or neither, with the same bytes
    kMaskPresence = 1u << 1,      // a mask colour in both or neither
    kMaskColour = 1u << 2,        // and the same one
    kNoImageMatchesNone = 1u << 3 // two invalid images count as the same
};

inline ::testing::AssertionResult SameParts(const wxImage& expected, const wxImage& actual,
                                            unsigned parts) {
    if (!expected.IsOk() || !actual.IsOk()) {
        if (!expected.IsOk() && !actual.IsOk())
            return (parts & kNoImageMatchesNone) ? ::testing::AssertionSuccess()
                                                 : ::testing::AssertionFailure() << "no images";
        return ::testing::AssertionFailure()
               << (actual.IsOk() ? "an image where none was expected" : "no image");
    }
    if (expected.GetSize() != actual.GetSize())
        return ::testing::AssertionFailure()
               << "size " << actual.GetWidth() << "x" << actual.GetHeight() << ", expected "
               << expected.GetWidth() << "x" << expected.GetHeight();
    const int w = expected.GetWidth(), h = expected.GetHeight();
    const size_t n = size_t(w) * h;
    if (std::memcmp(expected.GetData(), actual.GetData(), 3 * n) != 0)
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* e = expected.GetData() + 3 * i;
            const unsigned char* a = actual.GetData() + 3 * i;
            if (std::memcmp(e, a, 3) != 0)
                return ::testing::AssertionFailure()
                       << "pixel (" << i % w << ", " << i / w << ") is (" << int(a[0]) << ", "
                       << int(a[1]) << ", " << int(a[2]) << "), expected (" << int(e[0]) << ", "
                       << int(e[1]) << ", " << int(e[2]) << ")";
        }
    if (parts & kAlpha) {
        if (expected.HasAlpha() != actual.HasAlpha())
            return ::testing::AssertionFailure()
                   << (actual.HasAlpha() ? "an alpha plane where none was expected"
                                         : "no alpha plane");
        if (expected.HasAlpha() && std::memcmp(expected.GetAlpha(), actual.GetAlpha(), n) != 0)
            for (size_t i = 0; i < n; ++i)
                if (expected.GetAlpha()[i] != actual.GetAlpha()[i])
                    return ::testing::AssertionFailure()
                           << "alpha at (" << i % w << ", " << i / w << ") is "
                           << int(actual.GetAlpha()[i]) << ", expected "
                           << int(expected.GetAlpha()[i]);
    }
    if ((parts & (kMaskPresence | kMaskColour)) && expected.HasMask() != actual.HasMask())
        return ::testing::AssertionFailure()
               << (actual.HasMask() ? "a mask where none was expected" : "no mask");
    if ((parts & kMaskColour) && expected.HasMask() &&
        (expected.GetMaskRed() != actual.GetMaskRed() ||
         expected.GetMaskGreen() != actual.GetMaskGreen() ||
         expected.GetMaskBlue() != actual.GetMaskBlue()))
        return ::testing::AssertionFailure() << "mask colour differs";
    return ::testing::AssertionSuccess();
}

// What is on screen: the colours alone.
inline ::testing::AssertionResult SameColours(const wxImage& expected, const wxImage& actual) {
    return SameParts(expected, actual, kColours);
}

// Colours and transparency.
inline ::testing::AssertionResult SamePixels(const wxImage& expected, const wxImage& actual) {
    return SameParts(expected, actual, kAlpha);
}

// Colours, transparency and whether a mask colour is set, as an effect must leave them.
inline ::testing::AssertionResult SamePixelsAndMask(const wxImage& expected,
                                                    const wxImage& actual) {
    return SameParts(expected, actual, kAlpha | kMaskPresence);
}

// A document's picture: colours and transparency; having none matches having none.
inline ::testing::AssertionResult SameImage(const wxImage& expected, const wxImage& actual) {
    return SameParts(expected, actual, kAlpha | kNoImageMatchesNone);
}

// All a pixel operation may touch, the mask colour included; having none matches having none.
inline ::testing::AssertionResult SameImageAndMask(const wxImage& expected, const wxImage& actual) {
    return SameParts(expected, actual, kAlpha | kMaskColour | kNoImageMatchesNone);
}

} // namespace testpictures
