/*
 * Checks tmCopy::AreaToCopy against a table of selections on a 640 x 480 image. Two corners in
 * either order give an inclusive rectangle, clipped to the image. A selection that is missing or
 * lies wholly outside gives the whole image and sets the flag; for example, 600,400 to 900,700
 * clips to 40 x 80.
 */
#include "addons/edit/Copy.h"
#include "model/display/tmSelectionHandler.h"

#include <gtest/gtest.h>

TEST(Copy, AreaIsTheSelectionInsideTheImageOrTheWholeImage) {
    const struct {
        bool selected;
        int x1, y1, x2, y2;
        wxRect area;
        bool whole;
    } cases[] = {
        {false, 10, 20, 19, 29, wxRect(0, 0, 640, 480), true}, // nothing selected
        {true, 30, 30, 30, 30, wxRect(30, 30, 1, 1), false},   // equal corners: one pixel
        {true, 10, 20, 19, 29, wxRect(10, 20, 10, 10), false},
        {true, 19, 29, 10, 20, wxRect(10, 20, 10, 10), false},       // corners in either order
        {true, 600, 400, 900, 700, wxRect(600, 400, 40, 80), false}, // partly outside
        {true, 700, 500, 900, 700, wxRect(0, 0, 640, 480), true},    // wholly outside
    };
    for (const auto& c : cases) {
        tmSelectionHandler s;
        s.m_Selected = c.selected;
        s.m_X1 = c.x1, s.m_Y1 = c.y1, s.m_X2 = c.x2, s.m_Y2 = c.y2;
        // Starts opposite to the expected flag, so the next check fails unless AreaToCopy writes
        // the flag in every case.
        bool whole = !c.whole;
        EXPECT_EQ(tmCopy::AreaToCopy(s, 640, 480, whole), c.area) << c.x1 << "," << c.y1;
        EXPECT_EQ(whole, c.whole) << c.x1 << "," << c.y1;
    }
}
