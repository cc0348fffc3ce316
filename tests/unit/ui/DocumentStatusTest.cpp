/*
 * Checks the four texts DocumentStatusTexts builds: image size, zoom as a rounded percentage,
 * pointer position and selection size, the last two empty while the pointer is hidden and nothing
 * is selected.
 */
#include "model/display/tmPointer.h"
#include "model/display/tmSelectionHandler.h"
#include "ui/DocumentStatus.h"

#include <gtest/gtest.h>

TEST(DocumentStatus, TextsOfSizeZoomPointerAndSelection) {
    const wxString times = wxString::FromUTF8("\xC3\x97");
    tmPointer pointer;
    tmSelectionHandler selection;
    auto texts = DocumentStatusTexts(wxSize(6000, 4000), 0.1f, pointer, selection);
    EXPECT_EQ(texts[0], "6000 " + times + " 4000");
    EXPECT_EQ(texts[1], "10%");
    EXPECT_EQ(texts[2], "");
    EXPECT_EQ(texts[3], "");

    pointer.SetVisible(true);
    pointer.SetPosition(12, 3400);
    selection.m_Selected = true;
    // From x 10 to 40 and y 5 to 30, the selection covers 31 by 26 pixels.
    selection.m_X1 = 40, selection.m_Y1 = 30, selection.m_X2 = 10, selection.m_Y2 = 5;
    texts = DocumentStatusTexts(wxSize(6000, 4000), 0.3137f, pointer, selection);
    EXPECT_EQ(texts[1], "31%");
    EXPECT_EQ(texts[2], "12, 3400");
    EXPECT_EQ(texts[3], "31 " + times + " 26"); // corners in any order, both included

    for (const wxString& text : DocumentStatusTexts(wxSize(), 1.0f, pointer, selection))
        EXPECT_EQ(text, "");
}
