#include "addons/edit/Crop.h"
#include "model/addon/cAddOnHandler.h"
#include "model/image/tmImage.h"
#include "model/tmDocument.h"
#include "TestDocument.h"

#include <gtest/gtest.h>
#include <wx/cmdproc.h>

namespace {

// Every pixel tells where it came from: red = x, green = y, blue = x ^ y.
tmImage Numbered(int w, int h) {
    tmImage image(wxImage(w, h, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, x & 255, y & 255, (x ^ y) & 255);
    return image;
}

// The image shows the numbered image's area `r`.
void ExpectShowsArea(const wxImage& image, const wxRect& r) {
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetSize(), r.GetSize());
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int sx = r.x + x, sy = r.y + y;
            ASSERT_EQ(image.GetRed(x, y), sx & 255) << x << "," << y;
            ASSERT_EQ(image.GetGreen(x, y), sy & 255) << x << "," << y;
            ASSERT_EQ(image.GetBlue(x, y), (sx ^ sy) & 255) << x << "," << y;
        }
}

tmCropCmd Record(int x1, int y1, int x2, int y2) {
    tmCropCmd record;
    record.m_Point1 = wxPoint(x1, y1);
    record.m_Point2 = wxPoint(x2, y2);
    return record;
}

} // namespace

TEST(Crop, ApplyKeepsTheCornersRectangleClippedToTheImage) {
    const struct {
        int x1, y1, x2, y2;
        wxRect kept;
    } cases[] = {
        {10, 20, 19, 29, wxRect(10, 20, 10, 10)}, // both corners belong to the area
        {19, 29, 10, 20, wxRect(10, 20, 10, 10)}, // corners in the other order
        {100, 50, 199, 149, wxRect(100, 50, 100, 100)},
        {600, 400, 900, 700, wxRect(600, 400, 40, 80)}, // partly outside: the image shrank
        {-5, -5, 3, 2, wxRect(0, 0, 4, 3)},
    };
    const tmImage original = Numbered(640, 480);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        tmImage image = original;
        tmCrop crop;
        tmCropCmd record = Record(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(crop.Apply(&image, &record), 0);
        ExpectShowsArea(image, c.kept);
    }
    ExpectShowsArea(original, wxRect(0, 0, 640, 480)); // the shared start image is untouched
}

TEST(Crop, ApplyNeverMakesAnEmptyImage) {
    tmCrop crop;
    tmCropCmd outside = Record(700, 500, 800, 600);
    tmImage image = Numbered(640, 480);
    crop.Apply(&image, &outside);
    ExpectShowsArea(image, wxRect(0, 0, 640, 480));

    tmImage invalid;
    crop.Apply(&invalid, &outside);
    EXPECT_FALSE(invalid.IsOk());
}

TEST(Crop, CloneKeepsCornersNameIndexAndType) {
    tmCropCmd record = Record(3, 4, 50, 60);
    record.Set("Crop", 5, tmCommandBase::kExtended);
    std::unique_ptr<tmAddOnCommandExtend> copy(record.Clone());
    auto* crop = dynamic_cast<tmCropCmd*>(copy.get());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->m_Point1, wxPoint(3, 4));
    EXPECT_EQ(crop->m_Point2, wxPoint(50, 60));
    EXPECT_EQ(crop->m_Name, "Crop");
    EXPECT_EQ(crop->m_AddOnIndex, 5);
    EXPECT_EQ(crop->m_Type, int(tmCommandBase::kExtended));
}

// The whole path without windows: a document, a registry holding the crop, undo and redo.
class CropOnDocument : public ::testing::Test {
protected:
    void SetUp() override {
        m_Previous = GetAddOnRegistry();
        m_Registry.Add(new tmDummyAddOn, cAddOnHandler::kEdit);
        m_Crop = new tmCrop;
        m_Registry.Add(m_Crop, cAddOnHandler::kEdit);
        SetAddOnRegistry(&m_Registry);
        m_Doc.m_ImageHandler.SetLoaded(Numbered(640, 480));
    }
    void TearDown() override { SetAddOnRegistry(m_Previous); }

    void Select(int x1, int y1, int x2, int y2) {
        tmSelectionHandler& s = m_Doc.m_Selection;
        s.m_Selected = true;
        s.m_X1 = x1, s.m_Y1 = y1, s.m_X2 = x2, s.m_Y2 = y2;
    }
    short Crop() { return m_Crop->Execute(&m_Doc.m_ImageHandler); }
    const tmImage& Current() const { return m_Doc.m_ImageHandler.m_Current; }

    cAddOnHandler* m_Previous = nullptr;
    cAddOnHandler m_Registry;
    tmCrop* m_Crop = nullptr;
    TestDocument m_Doc;
};

TEST_F(CropOnDocument, CropUndoRedoCutTheRecordedAreaAndHideTheSelection) {
    Select(100, 50, 199, 149);
    EXPECT_EQ(Crop(), 0);
    ExpectShowsArea(Current(), wxRect(100, 50, 100, 100));
    EXPECT_FALSE(m_Doc.m_Selection.m_Selected);
    EXPECT_TRUE(m_Doc.IsModified());
    ASSERT_EQ(m_Doc.m_CommandHandler.GetCount(), 1);
    // The record the crop made went to the document; the add-on keeps none of it.
    EXPECT_NE(dynamic_cast<const tmCropCmd*>(m_Doc.m_CommandHandler.GetRecord(0)), nullptr);

    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Undo());
    ExpectShowsArea(Current(), wxRect(0, 0, 640, 480));
    EXPECT_FALSE(m_Doc.IsModified());

    // A different selection made since does not change what redo cuts; redo hides it too.
    Select(0, 0, 9, 9);
    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Redo());
    ExpectShowsArea(Current(), wxRect(100, 50, 100, 100));
    EXPECT_FALSE(m_Doc.m_Selection.m_Selected);
}

TEST_F(CropOnDocument, UndoKeepsANewSelectionUnlessAnEarlierCropRemains) {
    Select(10, 10, 409, 309);
    Crop();
    Select(10, 10, 109, 109);
    Crop();
    ExpectShowsArea(Current(), wxRect(20, 20, 100, 100));

    Select(1, 1, 5, 5);
    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Undo()); // the first crop is still in effect
    ExpectShowsArea(Current(), wxRect(10, 10, 400, 300));
    EXPECT_FALSE(m_Doc.m_Selection.m_Selected);

    Select(1, 1, 5, 5);
    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Undo()); // back to the loaded image
    ExpectShowsArea(Current(), wxRect(0, 0, 640, 480));
    EXPECT_TRUE(m_Doc.m_Selection.m_Selected);
}

TEST_F(CropOnDocument, CropHidesTheSelectionOfTheDocumentItCuts) {
    TestDocument other;
    other.m_ImageHandler.SetLoaded(Numbered(64, 48));
    other.m_Selection.m_Selected = true;
    other.m_Selection.m_X2 = other.m_Selection.m_Y2 = 9;
    Select(0, 0, 9, 9);
    Crop(); // on m_Doc
    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Undo());
    // The one crop add-on then runs on another document ...
    EXPECT_EQ(m_Crop->Execute(&other.m_ImageHandler), 0);
    EXPECT_FALSE(other.m_Selection.m_Selected);
    other.m_Selection.m_Selected = true;
    Select(0, 0, 19, 19);
    ASSERT_TRUE(m_Doc.GetCommandProcessor()->Redo()); // ... the redo still concerns m_Doc
    EXPECT_FALSE(m_Doc.m_Selection.m_Selected);
    EXPECT_TRUE(other.m_Selection.m_Selected);
    ExpectShowsArea(Current(), wxRect(0, 0, 10, 10));
}

TEST_F(CropOnDocument, ASelectionPartlyOutsideTheImageCutsThePartInside) {
    // As after a quarter turn of a 640 x 480 image: the old selection reaches past the bottom.
    m_Doc.m_ImageHandler.SetCurrent(Numbered(480, 640));
    Select(400, 600, 599, 799);
    EXPECT_EQ(Crop(), 0);
    ExpectShowsArea(Current(), wxRect(400, 600, 80, 40));
}
