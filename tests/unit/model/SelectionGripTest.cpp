#include "model/display/SelectionGrip.h"

#include <gtest/gtest.h>

TEST(SelectionGrip, APressTakesTheEdgeCornerOrInsideWithinFourScreenPixels) {
    using namespace grip;
    // Pixels 10..29 by 20..39: at 200 % the outline runs from device 20 to 59 and 40 to 79.
    const wxRect selection(10, 20, 20, 20);
    const struct {
        float zoom;
        wxPoint device;
        unsigned held;
    } cases[] = {
        {2.0f, {40, 60}, kInside},
        {2.0f, {20, 60}, kLeft},
        {2.0f, {16, 60}, kLeft},
        {2.0f, {15, 60}, kNone},
        {2.0f, {63, 60}, kRight},
        {2.0f, {64, 60}, kNone},
        {2.0f, {40, 44}, kTop},
        {2.0f, {40, 45}, kInside},
        {2.0f, {40, 83}, kBottom},
        {2.0f, {18, 38}, kLeft | kTop},
        {2.0f, {62, 82}, kRight | kBottom},
        {2.0f, {100, 100}, kNone},
        // At 10 % the whole selection is two device pixels: the nearer edge wins, never inside.
        {0.1f, {1, 2}, kLeft | kTop},
        {0.1f, {3, 4}, kRight | kBottom},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTest(selection, c.zoom, c.device), c.held)
            << c.zoom << " at " << c.device.x << "," << c.device.y;
    EXPECT_EQ(HitTest(wxRect(), 1.0f, {0, 0}), unsigned(kNone));
}

TEST(SelectionGrip, DraggingMovesOrResizesWithinTheImage) {
    using namespace grip;
    const wxSize image(100, 80);
    const wxRect start(10, 20, 30, 40); // pixels 10..39 by 20..59
    const struct {
        unsigned held;
        wxPoint delta;
        wxRect expected;
    } cases[] = {
        {kInside, {5, -3}, {15, 17, 30, 40}},
        {kInside, {-50, 90}, {0, 40, 30, 40}}, // held at the image's edges, size kept
        {kLeft, {-4, 9}, {6, 20, 34, 40}},
        {kLeft, {100, 0}, {39, 20, 1, 40}}, // stops at the opposite edge
        {kRight | kBottom, {10, 5}, {10, 20, 40, 45}},
        {kRight | kBottom, {200, 200}, {10, 20, 90, 60}},
        {kTop, {0, -30}, {10, 0, 30, 60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Drag(start, c.held, c.delta, image), c.expected)
            << c.held << " by " << c.delta.x << "," << c.delta.y;
}
