#include "model/display/SelectionGrip.h"
#include "model/display/SelectionRatio.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Whether a w x h rectangle keeps the ratio within half a pixel along its shorter side.
bool KeepsRatio(const wxSize& size, ratio::Ratio r) {
    const double w = double(r.w), h = double(r.h);
    return w >= h ? std::abs(size.y - size.x * h / w) <= 0.5 + 1e-9
                  : std::abs(size.x - size.y * w / h) <= 0.5 + 1e-9;
}

// Every size a selection of the ratio could have within `room`, searched one by one: the
// distance of the one nearest to `want`.
double NearestPossible(const wxSize& want, ratio::Ratio r, const wxSize& room) {
    double best = 1e18;
    for (int w = 1; w <= room.x; ++w)
        for (int h = 1; h <= room.y; ++h)
            if (KeepsRatio(wxSize(w, h), r))
                best = std::min(best, std::hypot(w - want.x, h - want.y));
    return best;
}

} // namespace

TEST(SelectionRatio, EveryRatioFollowsAPointerInEveryDirectionAsNearAsItCan) {
    const wxSize image(300, 240);
    const wxPoint anchor(150, 120);
    const wxPoint reaches[] = {{+60, +45},   {-60, +45},  {+60, -45}, {-60, -45}, // diagonal
                               {+140, +3},   {-3, -110},  {+2, +2},   {0, 0},     // thin, tiny
                               {+400, +400}, {-400, +50}, {+90, -300}};           // beyond edges
    for (int index = 1; index < ratio::kChoiceCount; ++index) {
        const ratio::Ratio r = ratio::RatioOf(index, image);
        ASSERT_FALSE(r.IsFree());
        for (const wxPoint& reach : reaches) {
            const wxPoint pointer = anchor + reach;
            SCOPED_TRACE(testing::Message() << ratio::kChoices[index].label << " towards "
                                            << reach.x << "," << reach.y);
            const wxRect got = ratio::DrawFrom(anchor, pointer, r, image);
            ASSERT_FALSE(got.IsEmpty());
            EXPECT_TRUE(wxRect(image).Contains(got));
            // The anchor is the corner away from the pointer.
            EXPECT_EQ(reach.x >= 0 ? got.x : got.GetRight(), anchor.x);
            EXPECT_EQ(reach.y >= 0 ? got.y : got.GetBottom(), anchor.y);
            EXPECT_TRUE(KeepsRatio(got.GetSize(), r)) << got.width << "x" << got.height;
            const wxSize want(std::abs(reach.x) + 1, std::abs(reach.y) + 1);
            const wxSize room(reach.x >= 0 ? image.x - anchor.x : anchor.x + 1,
                              reach.y >= 0 ? image.y - anchor.y : anchor.y + 1);
            const double distance = std::hypot(got.width - want.x, got.height - want.y);
            EXPECT_LE(distance, NearestPossible(want, r, room) + 1.0)
                << got.width << "x" << got.height;
        }
    }
}

TEST(SelectionRatio, DrawnSelectionsStopAtTheEdgesAndThinPicturesStillGetOne) {
    const struct {
        wxSize image;
        int w, h; // ratio
        wxPoint anchor, pointer;
        wxRect expected;
    } cases[] = {
        {{1000, 800}, 4, 5, {10, 10}, {50, 60}, {10, 10, 41, 51}},
        // Along one axis only the nearest square is half the drag.
        {{1000, 800}, 1, 1, {0, 0}, {99, 0}, {0, 0, 51, 51}},
        // Stopped by the right edge, and by the top-left corner.
        {{100, 100}, 1, 1, {90, 50}, {200, 60}, {90, 50, 10, 10}},
        {{100, 100}, 1, 1, {5, 5}, {-50, -50}, {0, 0, 6, 6}},
        {{100, 100}, 16, 9, {0, 0}, {99, 99}, {0, 0, 100, 56}},
        // A click-sized drag is one pixel.
        {{100, 100}, 16, 9, {40, 40}, {40, 40}, {40, 40, 1, 1}},
        // Tall ratios in a flat picture and wide ones in a narrow one.
        {{400, 3}, 9, 16, {0, 0}, {399, 2}, {0, 0, 2, 3}},
        {{3, 400}, 16, 9, {0, 0}, {2, 399}, {0, 0, 3, 2}},
        {{3, 400}, 16, 9, {2, 399}, {-100, 0}, {0, 398, 3, 2}},
        // A 2000:1 picture's own ratio: at least one pixel high.
        {{40000, 20}, 2000, 1, {0, 0}, {100, 0}, {0, 0, 101, 1}},
        {{40000, 20}, 2000, 1, {0, 0}, {39999, 19}, {0, 0, 40000, 20}},
        // Free: from the anchor to the pointer, held to the image.
        {{100, 100}, 0, 0, {20, 30}, {-5, 10}, {0, 10, 21, 21}},
    };
    for (const auto& c : cases) {
        const wxRect got = ratio::DrawFrom(c.anchor, c.pointer, ratio::Ratio{c.w, c.h}, c.image);
        EXPECT_EQ(got, c.expected)
            << c.w << ":" << c.h << " " << c.anchor.x << "," << c.anchor.y << " to " << c.pointer.x
            << "," << c.pointer.y << " got " << got.x << "," << got.y << " " << got.width << "x"
            << got.height;
    }
    EXPECT_TRUE(ratio::DrawFrom({0, 0}, {5, 5}, ratio::Ratio{1, 1}, wxSize(0, 10)).IsEmpty());
}

TEST(SelectionRatio, GripsResizeAtTheRatioAndMovingKeepsTheSize) {
    using namespace grip;
    const wxSize image(1000, 800);
    const ratio::Ratio fourFive{4, 5};
    const wxRect start(100, 100, 40, 50); // 4:5 already
    const struct {
        wxRect start;
        unsigned held;
        wxPoint delta;
        ratio::Ratio r;
        wxRect expected;
    } cases[] = {
        // A corner resizes against the opposite one.
        {start, kRight | kBottom, {40, 50}, fourFive, {100, 100, 80, 100}},
        {start, kLeft | kTop, {-40, -10}, fourFive, {79, 74, 61, 76}},
        // An edge sets its side; the other follows, centred on the old middle.
        {start, kLeft, {-40, 0}, fourFive, {60, 75, 80, 100}},
        {start, kBottom, {0, 50}, fourFive, {80, 100, 80, 100}},
        // Past the opposite edge it turns over.
        {start, kRight, {-80, 0}, fourFive, {59, 99, 42, 53}},
        // Near the top the growth stops at the edge and the middle shifts to stay inside.
        {{100, 10, 40, 50}, kTop, {0, -100}, fourFive, {96, 0, 48, 60}},
        {{0, 300, 40, 50}, kRight, {200, 0}, fourFive, {0, 175, 240, 300}},
        // Moving keeps the size and stops at the edges.
        {start, kInside, {10, 10}, fourFive, {110, 110, 40, 50}},
        {start, kInside, {-500, 2000}, fourFive, {0, 750, 40, 50}},
        // A free selection resizes each edge on its own.
        {start, kRight | kBottom, {7, -3}, ratio::Ratio{}, {100, 100, 47, 47}},
    };
    for (const auto& c : cases) {
        const wxRect got = ratio::Resize(c.start, c.held, c.delta, c.r, image);
        EXPECT_EQ(got, c.expected)
            << "held " << c.held << " by " << c.delta.x << "," << c.delta.y << " got " << got.x
            << "," << got.y << " " << got.width << "x" << got.height;
        EXPECT_TRUE(wxRect(image).Contains(got));
        if (!c.r.IsFree()) {
            EXPECT_TRUE(KeepsRatio(got.GetSize(), c.r)) << got.width << "x" << got.height;
        }
    }
    // Free resizing is the grip's own.
    EXPECT_EQ(ratio::Resize(start, kLeft, {-30, 0}, ratio::Ratio{}, image),
              Drag(start, kLeft, {-30, 0}, image));
}

TEST(SelectionRatio, MenuEntriesMeanTheirRatiosAndOriginalThePictures) {
    const wxSize picture(3000, 2000);
    const struct {
        int index;
        long long w, h;
    } cases[] = {{0, 0, 0},  {1, 3000, 2000}, {2, 1, 1},  {3, 3, 2},  {4, 2, 3},
                 {5, 4, 3},  {6, 3, 4},       {7, 16, 9}, {8, 9, 16}, {9, 4, 5},
                 {10, 5, 4}, {11, 0, 0},      {-1, 0, 0}};
    for (const auto& c : cases) {
        const ratio::Ratio r = ratio::RatioOf(c.index, picture);
        EXPECT_EQ(r.w, c.w) << c.index;
        EXPECT_EQ(r.h, c.h) << c.index;
    }
    EXPECT_TRUE(ratio::RatioOf(0, picture).IsFree());
    EXPECT_EQ(ratio::kChoiceCount, 11);
}
