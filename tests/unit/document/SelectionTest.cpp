/*
 * Checks how tmSelectionHandler orders its corners and how UsableRect clips a selection to an
 * image of a given size, treating the corners as inclusive pixels.
 */
#include "document/tmSelectionHandler.h"

#include <gtest/gtest.h>

TEST(Selection, NormalizePutsCornersInOrder) {
    tmSelectionHandler s;
    s.m_X1 = 40, s.m_Y1 = 30, s.m_X2 = 10, s.m_Y2 = 5;
    s.Normalize();
    // wxRect is used here only to compare four numbers at once, so its width and height slots hold
    // the second corner (40, 30).
    EXPECT_EQ(wxRect(s.m_X1, s.m_Y1, s.m_X2, s.m_Y2), wxRect(10, 5, 40, 30));
    const wxRect drawn(wxPoint(40, 30), wxPoint(10, 5));
    // A rectangle built from two points is inclusive: 40 − 10 + 1 = 31 wide and 30 − 5 + 1 = 26
    // high.
    EXPECT_EQ(drawn.GetSize(), wxSize(31, 26));
}

TEST(Selection, UsableRectIsTheSelectionInsideTheImage) {
    const struct {
        bool selected;
        int x1, y1, x2, y2;
        wxRect expected;
    } cases[] = {
        {false, 0, 0, 9, 9, wxRect()},                   // nothing selected
        {true, 5, 5, 5, 5, wxRect()},                    // a click: equal corners
        {true, 2, 3, 11, 8, wxRect(2, 3, 10, 6)},        // inside
        {true, 11, 8, 2, 3, wxRect(2, 3, 10, 6)},        // corners in the other order
        {true, 90, 40, 150, 80, wxRect(90, 40, 10, 10)}, // partly outside (image shrank)
        {true, 120, 60, 150, 80, wxRect()},              // wholly outside
    };
    for (const auto& c : cases) {
        tmSelectionHandler s;
        s.m_Selected = c.selected;
        s.m_X1 = c.x1, s.m_Y1 = c.y1, s.m_X2 = c.x2, s.m_Y2 = c.y2;
        // Image of 100 × 50: corners 2,3 to 11,8 give 10 × 6, and 90,40 to 150,80 are clipped to
        // 90..99 by 40..49, which is 10 × 10.
        const wxRect r = s.UsableRect(100, 50);
        // Any empty result counts as wxRect(), whatever its position.
        EXPECT_EQ(r.IsEmpty() ? wxRect() : r, c.expected) << c.x1 << "," << c.y1;
    }
}
