#include "model/display/tmSelectionHandler.h"

#include <gtest/gtest.h>

TEST(Selection, NormalizePutsCornersInOrder) {
    const struct {
        int x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;
    } cases[] = {
        {40, 30, 10, 5, 10, 5, 40, 30},   // both reversed
        {40, 5, 10, 30, 10, 5, 40, 30},   // only x reversed
        {10, 30, 40, 5, 10, 5, 40, 30},   // only y reversed
        {10, 5, 40, 30, 10, 5, 40, 30},   // already in order
        {7, 9, 7, 2, 7, 2, 7, 9},         // one column
        {3, 3, 3, 3, 3, 3, 3, 3},         // a click
        {-4, 12, -9, -1, -9, -1, -4, 12}, // dragged beyond the image's top-left
    };
    for (const auto& c : cases) {
        tmSelectionHandler s;
        s.m_Selected = true;
        s.m_StartNew = false;
        s.m_X1 = c.x1, s.m_Y1 = c.y1, s.m_X2 = c.x2, s.m_Y2 = c.y2;
        const wxRect before = s.UsableRect(1000, 1000);
        s.Normalize();
        EXPECT_EQ(s.m_X1, c.ex1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(s.m_Y1, c.ey1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(s.m_X2, c.ex2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(s.m_Y2, c.ey2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // Ordering the corners neither selects nor deselects, and keeps the same pixels usable.
        EXPECT_TRUE(s.m_Selected);
        EXPECT_FALSE(s.m_StartNew);
        EXPECT_EQ(s.UsableRect(1000, 1000), before);
    }
    // Both corners are part of the selection: 40 - 10 + 1 columns, 30 - 5 + 1 rows.
    tmSelectionHandler s;
    s.m_Selected = true;
    s.m_X1 = 40, s.m_Y1 = 30, s.m_X2 = 10, s.m_Y2 = 5;
    s.Normalize();
    EXPECT_EQ(s.UsableRect(100, 100), wxRect(10, 5, 31, 26));
}

TEST(Selection, UsableRectIsTheSelectionInsideTheImage) {
    const struct {
        bool selected;
        int x1, y1, x2, y2;
        wxRect expected;
    } cases[] = {
        {false, 0, 0, 9, 9, wxRect()},                   // nothing selected
        {true, 5, 5, 5, 5, wxRect(5, 5, 1, 1)},          // equal corners: one pixel
        {true, 2, 3, 11, 8, wxRect(2, 3, 10, 6)},        // inside
        {true, 11, 8, 2, 3, wxRect(2, 3, 10, 6)},        // corners in the other order
        {true, 90, 40, 150, 80, wxRect(90, 40, 10, 10)}, // partly outside (image shrank)
        {true, 120, 60, 150, 80, wxRect()},              // wholly outside
    };
    for (const auto& c : cases) {
        tmSelectionHandler s;
        s.m_Selected = c.selected;
        s.m_X1 = c.x1, s.m_Y1 = c.y1, s.m_X2 = c.x2, s.m_Y2 = c.y2;
        const wxRect r = s.UsableRect(100, 50);
        EXPECT_EQ(r.IsEmpty() ? wxRect() : r, c.expected) << c.x1 << "," << c.y1;
    }
}

TEST(Selection, DragFromCornerToCorner) {
    tmSelectionHandler s;
    EXPECT_FALSE(s.IsDragging());
    s.BeginDrag(40, 30);
    s.DragTo(40, 30);
    EXPECT_TRUE(s.IsDragging());
    EXPECT_TRUE(s.m_Selected);
    s.DragTo(10, 5);
    // While dragging the corners stay as the mouse left them: the first is where it started.
    EXPECT_EQ(s.FirstCorner(), wxPoint(40, 30));
    EXPECT_EQ(s.SecondCorner(), wxPoint(10, 5));
    EXPECT_EQ(s.Bounds(), wxRect(10, 5, 31, 26));
    s.EndDrag(12, 6);
    EXPECT_FALSE(s.IsDragging());
    EXPECT_TRUE(s.m_Selected);
    EXPECT_EQ(s.FirstCorner(), wxPoint(12, 6));
    EXPECT_EQ(s.SecondCorner(), wxPoint(40, 30));

    // A drag ended where it stands (the mouse was taken away) keeps its last corner, in order.
    s.BeginDrag(8, 9);
    s.DragTo(2, 20);
    s.EndDrag();
    EXPECT_FALSE(s.IsDragging());
    EXPECT_EQ(s.Bounds(), wxRect(2, 9, 7, 12));
    EXPECT_EQ(s.FirstCorner(), wxPoint(2, 9));

    // Hidden, nothing is usable, but the corners stay (Paste still places at the first one).
    s.Hide();
    EXPECT_FALSE(s.m_Selected);
    EXPECT_TRUE(s.UsableRect(100, 100).IsEmpty());
    EXPECT_EQ(s.FirstCorner(), wxPoint(2, 9));
}
