#include "model/display/CanvasOverlay.h"
#include "model/display/PictureCache.h"
#include "model/display/tmPointer.h"
#include "model/display/tmSelectionHandler.h"

#include <gtest/gtest.h>

namespace {
constexpr float kZooms[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 0.3137f};
}

TEST(CanvasOverlay, SpansMarkExactlyTheDevicePixelsThatShowThePixels) {
    for (float zoom : kZooms) {
        SCOPED_TRACE(zoom);
        for (int x = 0; x < 60; ++x) {
            const wxRect span = overlay::DeviceSpan(wxRect(x, 0, 1, 1), zoom);
            // Every device pixel of the span but the first shows x; the first shows x, or the
            // pixel that covers x's place when x has no device pixel of its own.
            for (int d = span.x + 1; d <= span.GetRight(); ++d)
                EXPECT_EQ(PictureCache::SourceIndex(d, zoom, 1000), x) << d;
            EXPECT_GE(PictureCache::SourceIndex(span.x, zoom, 1000), x);
            if (span.x > 0) {
                EXPECT_LT(PictureCache::SourceIndex(span.x - 1, zoom, 1000), x);
            }
            EXPECT_GE(span.width, 1);
        }
    }
    // Wide selections: from the first device pixel of the first column to the last of the last.
    EXPECT_EQ(overlay::DeviceSpan(wxRect(120, 80, 801, 601), 0.25f), wxRect(30, 20, 201, 151));
    EXPECT_EQ(overlay::DeviceSpan(wxRect(3, 5, 2, 1), 4.0f), wxRect(12, 20, 8, 4));
}

TEST(CanvasOverlay, OutlineStaysVisibleAtTheSmallestZoom) {
    tmSelectionHandler selection;
    selection.m_Selected = true;
    selection.m_X1 = 13, selection.m_Y1 = 7, selection.m_X2 = 15, selection.m_Y2 = 8;
    tmPointer pointer;
    const std::vector<overlay::Shape> shapes =
        overlay::Shapes(selection, pointer, wxSize(400, 300), 0.1f, wxRect(0, 0, 40, 30));
    ASSERT_EQ(shapes.size(), 4u);
    for (const overlay::Shape& s : shapes) {
        EXPECT_EQ(s.colour, overlay::Colour::kRed);
        // Columns 10 to 18 have no device pixel of their own at 10%: the selection shows as the
        // device pixel that follows them, not as nothing.
        EXPECT_EQ(s.rect, wxRect(2, 1, 1, 1));
    }
}

TEST(CanvasOverlay, CrosshairCrossesThePointersPixelAndStopsAtTheClip) {
    tmSelectionHandler none;
    tmPointer pointer;
    pointer.SetVisible(true);
    pointer.SetPosition(10, 5);
    const wxRect clip(8, 0, 100, 60);
    const std::vector<overlay::Shape> shapes =
        overlay::Shapes(none, pointer, wxSize(50, 30), 4.0f, clip);
    ASSERT_GE(shapes.size(), 2u);
    // White lines through the middle of the 4 x 4 cell at (40, 20), clipped; dashes over them.
    EXPECT_EQ(shapes[0].rect, wxRect(8, 21, 100, 1));
    EXPECT_EQ(shapes[0].colour, overlay::Colour::kWhite);
    EXPECT_EQ(shapes[1].rect, wxRect(41, 0, 1, 60));
    int dashed = 0;
    for (size_t i = 2; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].colour, overlay::Colour::kBlack);
        EXPECT_TRUE(clip.Contains(shapes[i].rect));
        // Dashes are in phase with the scroll area's origin, wherever the clip begins.
        const int start = shapes[i].rect.width > 1 ? shapes[i].rect.x : shapes[i].rect.y;
        EXPECT_TRUE(start % 8 < 4 || start == clip.x) << start;
        dashed += shapes[i].rect.width * shapes[i].rect.height;
    }
    EXPECT_EQ(dashed, 52 + 32); // half of each line: x 8..107 and y 0..59, from phase 0
    EXPECT_TRUE(overlay::Shapes(none, tmPointer(), wxSize(50, 30), 4.0f, clip).empty());
    // Extents cover the same lines, ready for repainting.
    EXPECT_EQ(overlay::Extents(none, pointer, wxSize(50, 30), 4.0f, clip),
              (std::vector<wxRect>{wxRect(8, 21, 100, 1), wxRect(41, 0, 1, 60)}));
}

TEST(CanvasOverlay, ThirdsShowOnlyWhileTheMouseHoldsTheSelection) {
    tmSelectionHandler selection;
    selection.SetBounds(wxRect(10, 20, 30, 15)); // at 200 %: device 20..79 by 40..69
    tmPointer pointer;
    const wxRect everything(0, 0, 400, 300);
    const auto ofColour = [](const std::vector<overlay::Shape>& shapes, overlay::Colour colour) {
        std::vector<wxRect> rects;
        for (const overlay::Shape& s : shapes)
            if (s.colour == colour)
                rects.push_back(s.rect);
        return rects;
    };
    const auto held = overlay::Shapes(selection, pointer, wxSize(100, 80), 2.0f, everything);
    EXPECT_TRUE(ofColour(held, overlay::Colour::kBlack).empty());
    EXPECT_TRUE(ofColour(held, overlay::Colour::kWhite).empty());

    selection.m_InHand = true;
    const auto shapes = overlay::Shapes(selection, pointer, wxSize(100, 80), 2.0f, everything);
    // Inside the outline, at a third and two thirds each way: dark, with light beside it.
    EXPECT_EQ(ofColour(shapes, overlay::Colour::kBlack),
              (std::vector<wxRect>{wxRect(40, 41, 1, 28), wxRect(21, 50, 58, 1),
                                   wxRect(60, 41, 1, 28), wxRect(21, 60, 58, 1)}));
    EXPECT_EQ(ofColour(shapes, overlay::Colour::kWhite),
              (std::vector<wxRect>{wxRect(41, 41, 1, 28), wxRect(21, 51, 58, 1),
                                   wxRect(61, 41, 1, 28), wxRect(21, 61, 58, 1)}));
    // Repainting covers them, and a clip cuts them.
    const auto extents = overlay::Extents(selection, pointer, wxSize(100, 80), 2.0f, everything);
    for (const overlay::Shape& s : shapes) {
        bool covered = false;
        for (const wxRect& r : extents)
            covered = covered || r.Contains(s.rect);
        EXPECT_TRUE(covered) << s.rect.x << "," << s.rect.y;
    }
    const wxRect clip(0, 0, 45, 55);
    for (const overlay::Shape& s : overlay::Shapes(selection, pointer, wxSize(100, 80), 2.0f, clip))
        EXPECT_TRUE(clip.Contains(s.rect));
    // Hidden, the selection shows nothing at all.
    selection.Hide();
    EXPECT_TRUE(overlay::Shapes(selection, pointer, wxSize(100, 80), 2.0f, everything).empty());
}
