/*
 * Tests WrapLongWords with a width function that counts 'W' as three units. Words no wider than
 * the room stay whole, while longer ones are split across new lines, preferring a break after a
 * '/' in the second half of the room. No character may be lost or moved: "WWWWa" at room 7 becomes
 * "WW" (6 units) and "WWa" (7 units).
 */
#include "base/WrapLongWords.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

// One unit a character; 'W' counts three, as a wide glyph would.
int Units(const wxString& text) {
    int width = 0;
    for (wxUniChar c : text)
        width += c == 'W' ? 3 : 1;
    return width;
}

// Measures the widest piece between spaces or newlines, as Units counts it, so the test can check
// the wrapped text's widest line segment.
int WidestWord(const wxString& text) {
    wxString words = text;
    words.Replace("\n", " ");
    int widest = 0;
    for (const wxString& word : wxSplit(words, ' ', '\0'))
        widest = std::max(widest, Units(word));
    return widest;
}

} // namespace

TEST(WrapLongWords, OnlyWordsWiderThanTheRoomAreBroken) {
    const struct {
        const char* text;
        int room;
        const char* expected;
    } cases[] = {
        {"short words stay as they are", 6, "short words stay as they are"},
        {"", 5, ""},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abcdefghij\nk"},
        {"x abcdefghijklmnopqrstuvwxy z", 10, "x abcdefghij\nklmnopqrst\nuvwxy z"},
        {"line one\nabcdefghijkl.", 5, "line one\nabcde\nfghij\nkl."},
        {"WWWWa", 7, "WW\nWWa"},
        // After a '/' in the second half of the room, not in the first.
        {"/home/user/pictures/holiday.png", 12, "/home/user/\npictures/\nholiday.png"},
        {"ab/cdefghijklmnop", 10, "ab/cdefghi\njklmnop"},
        {"\"/tmp/x\". No", 4, "\"/\ntmp/\nx\". No"},
    };
    for (const auto& c : cases) {
        const wxString wrapped = WrapLongWords(c.text, c.room, Units);
        EXPECT_EQ(wrapped, wxString(c.expected)) << c.text;
    }
}

TEST(WrapLongWords, EveryWordFitsAndNoCharacterIsLost) {
    const wxString name = wxString('n', 255) + ".png";
    const wxString message = "The image could not be saved as \"" + name +
                             "\".\nCannot reach the file: /very/" + wxString('d', 90) + "/x";
    for (int room : {1, 7, 40, 100, 400}) {
        const wxString wrapped = WrapLongWords(message, room, Units);
        // A single 'W' is three units wide and cannot be split, so at room 1 the widest piece may
        // still reach three.
        EXPECT_LE(WidestWord(wrapped), std::max(room, 3)) << room;
        // Removing every newline from both texts, the message's own one included, shows that
        // wrapping only inserted line breaks and changed no character.
        wxString joined = wrapped;
        joined.Replace("\n", "");
        wxString original = message;
        original.Replace("\n", "");
        EXPECT_EQ(joined, original) << room;
    }
}
