// Pictures cross the clipboard as PNG bytes: what is copied comes back the same, a picture too
// large for the clipboard is refused before any time goes into it, and bytes from another
// program are read as carefully as a file.
#include "model/files/ClipboardPng.h"
#include "model/image/ImageBuffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

wxImage NumberedWithAlpha(int w, int h) {
    wxImage image(w, h, false);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, rgb += 3) {
            rgb[0] = static_cast<unsigned char>(x);
            rgb[1] = static_cast<unsigned char>(y);
            rgb[2] = static_cast<unsigned char>(x ^ y);
            alpha[y * w + x] = static_cast<unsigned char>(x + y);
        }
    return image;
}

} // namespace

TEST(ClipboardPngTest, WhatIsCopiedComesBackWithEveryPixelAndItsAlpha) {
    const wxImage original = NumberedWithAlpha(300, 200);
    wxImage part = original.GetSubImage(wxRect(0, 0, 300, 200));
    std::vector<unsigned char> png;
    wxString why;
    ASSERT_TRUE(EncodeClipboardPng(part, png, &why)) << why;
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

    wxImage back;
    ASSERT_TRUE(DecodeClipboardPng(png, back, &why)) << why;
    ASSERT_EQ(back.GetSize(), original.GetSize());
    ASSERT_TRUE(back.HasAlpha());
    const size_t pixels = size_t(300) * 200;
    EXPECT_TRUE(std::equal(back.GetData(), back.GetData() + pixels * 3, original.GetData()));
    EXPECT_TRUE(std::equal(back.GetAlpha(), back.GetAlpha() + pixels, original.GetAlpha()));
}

TEST(ClipboardPngTest, APictureTooLargeForTheClipboardIsRefusedWithoutEncoding) {
    // Just over twice the limit in raw pixels; its memory is never touched, since the refusal
    // comes before the encoder reads anything.
    const int width = 16384;
    const int height = int(2 * kClipboardPngLimit / (size_t(width) * 3)) + 1;
    tmImage huge = NewImage(width, height, false);
    ASSERT_TRUE(huge.IsOk());
    std::vector<unsigned char> png{1, 2, 3};
    wxString why;
    EXPECT_FALSE(EncodeClipboardPng(huge, png, &why));
    EXPECT_EQ(why, "it is too large for the clipboard");
    EXPECT_EQ(png, (std::vector<unsigned char>{1, 2, 3})) << "the bytes given stay as they were";
}

TEST(ClipboardPngTest, BytesThatAreNoPictureOrTooManyAreRefusedWithAReason) {
    const std::string hostile = "P6\n100000 100000\n255\n";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reasonPart;
    } cases[] = {
        {"nothing", {}, "no picture"},
        {"a header over the pixel limit", {hostile.begin(), hostile.end()}, "100000 x 100000"},
        {"more than the clipboard takes", std::vector<unsigned char>(kClipboardPngLimit + 1, 0),
         "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxImage image(2, 2);
        wxString why;
        EXPECT_FALSE(DecodeClipboardPng(c.bytes, image, &why));
        EXPECT_TRUE(why.Contains(c.reasonPart)) << why;
        EXPECT_EQ(image.GetSize(), wxSize(2, 2));
    }
}
