/*
 * Tests tmPaste::Apply with records that hold a bitmap made from a filled image. Pixels land from
 * the image's top-left corner whatever the record's point, clipped to the image, whose size and
 * alpha plane stay as they were. An image without pixels stays invalid. A cloned record shares the
 * bitmap and can still paste after the original record drops its own.
 */
#include "addons/edit/Paste.h"
#include "model/image/tmImage.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

wxImage Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}

tmPasteCmd RecordOf(const wxImage& image) {
    tmPasteCmd record;
    record.m_Bitmap = wxBitmap(image, 24);
    return record;
}

} // namespace

TEST(Paste, ApplyWritesFromTheTopLeftAndKeepsTheImageSize) {
    const struct { int bw, bh; } cases[] = {{200, 100}, {1000, 1000}, {640, 1}, {1, 480}};
    const tmImage original(Filled(640, 480, 10, 20, 30));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bw << "x" << c.bh);
        // Works on a copy of the shared start image; the check after the loop shows that Apply
        // wrote only into this copy's pixels.
        tmImage image = original;
        tmPaste paste;
        tmPasteCmd record = RecordOf(Filled(c.bw, c.bh, 200, 150, 100));
        record.m_Point = wxPoint(300, 200); // the selection does not decide where it lands
        EXPECT_EQ(paste.Apply(&image, &record), 0);
        ASSERT_EQ(image.GetSize(), wxSize(640, 480));
        // The pasted block is the bitmap clipped to the image: 1000 x 1000 covers all 640 x 480
        // pixels, while 640 x 1 changes only row 0 and keeps the fill everywhere else.
        const int w = std::min(c.bw, 640), h = std::min(c.bh, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool pasted = x < w && y < h;
                ASSERT_EQ(image.GetRed(x, y), pasted ? 200 : 10) << x << "," << y;
                ASSERT_EQ(image.GetGreen(x, y), pasted ? 150 : 20) << x << "," << y;
                ASSERT_EQ(image.GetBlue(x, y), pasted ? 100 : 30) << x << "," << y;
            }
    }
    EXPECT_EQ(original.GetRed(0, 0), 10); // the image it shared pixels with is untouched
}

TEST(Paste, ApplyKeepsTheImagesAlpha) {
    wxImage withAlpha = Filled(4, 4, 1, 2, 3);
    withAlpha.SetAlpha();
    // Gives each of the 16 alpha bytes its own value, 0, 10, up to 150, so any byte that is moved
    // or reset shows up.
    for (int i = 0; i < 16; ++i)
        withAlpha.GetAlpha()[i] = static_cast<unsigned char>(i * 10);
    tmImage image(withAlpha);
    tmPaste paste;
    tmPasteCmd record = RecordOf(Filled(2, 2, 90, 90, 90));
    paste.Apply(&image, &record);
    ASSERT_TRUE(image.HasAlpha());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.GetAlpha()[i], i * 10);
    // The 2 x 2 paste covers (0,0) to (1,1), so (1,1) takes red 90 and (2,2) keeps the original
    // red 1.
    EXPECT_EQ(image.GetRed(1, 1), 90);
    EXPECT_EQ(image.GetRed(2, 2), 1);
}

TEST(Paste, ApplyLeavesAnImageWithoutPixelsAlone) {
    tmImage invalid;
    tmPaste paste;
    tmPasteCmd record = RecordOf(Filled(2, 2, 90, 90, 90));
    paste.Apply(&invalid, &record);
    // Apply's return value is not checked here; only that the image is still without pixels
    // afterwards.
    EXPECT_FALSE(invalid.IsOk());
}

TEST(Paste, CloneSharesTheBitmapAndKeepsPointNameIndexAndType) {
    tmPasteCmd record = RecordOf(Filled(30, 20, 5, 6, 7));
    record.m_Point = wxPoint(7, 8);
    record.Set("Paste\tCtrl-V", 2, tmCommandBase::kExtended);
    std::unique_ptr<tmAddOnCommandExtend> copy(record.Clone());
    auto* paste = dynamic_cast<tmPasteCmd*>(copy.get());
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->m_Point, wxPoint(7, 8));
    // IsSameAs holds only when both bitmaps share the same data, not merely equal pixels.
    EXPECT_TRUE(paste->m_Bitmap.IsSameAs(record.m_Bitmap));
    EXPECT_EQ(paste->m_Name, "Paste\tCtrl-V");
    EXPECT_EQ(paste->m_AddOnIndex, 2);
    EXPECT_EQ(paste->m_Type, int(tmCommandBase::kExtended));

    // The clone keeps the pixels when the original record goes.
    record.m_Bitmap = wxNullBitmap;
    // The original's bitmap was just dropped, yet the clone still pastes its 30 x 20 block:
    // (29,19) is its last pixel and gets red 5, while (30,20) lies just past it and stays 0.
    tmImage image(Filled(40, 40, 0, 0, 0));
    tmPaste().Apply(&image, paste);
    EXPECT_EQ(image.GetRed(29, 19), 5);
    EXPECT_EQ(image.GetRed(30, 20), 0);
}
