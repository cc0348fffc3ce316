/*
 * Opens every .png of the suite's "png" folder, in sorted name order, and splits them by first
 * letter. A name starting with "x" marks a file that must not load. Every other file must open
 * with a picture, the width its name gives, and, for 8-bit files with a reference JSON, exactly
 * those colours wherever alpha is not 0. Each file that must not load has to open as a document
 * without a picture. It must give one "Open Error" message naming the file and a reason, and it
 * must refuse to save. Every document, good or bad, is then drawn, given a selection and refreshed
 * through ExerciseDocument before all documents are closed.
 */
#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace fs = std::filesystem;

namespace {

// The decoded RGBA values stored beside each image: a flat JSON array of numbers.
std::vector<int> ReadRgba(const fs::path& json) {
    // Any run of digits becomes one number, and every other character ends the run. For example,
    // "[255, 0,3]" gives 255, 0, 3.
    std::ifstream in(json);
    std::vector<int> values;
    std::string token;
    char c;
    while (in.get(c)) {
        if (c >= '0' && c <= '9') {
            token += c;
        } else if (!token.empty()) {
            values.push_back(std::stoi(token));
            token.clear();
        }
    }
    return values;
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(PngSuiteDir() + "/png"))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    // Directory iteration has no fixed order, so sorting keeps the order of the files, and of any
    // failures, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

bool IsCorrupt(const fs::path& p) {
    // Only the first character of the file name decides whether a file counts as corrupt.
    return p.filename().string()[0] == 'x';
}

// Draws what the document's canvas would show and selects and saves, which must all survive
// whatever the document holds.
void ExerciseDocument(tmDocument* doc) {
    // Draws the top-left 64 x 64 of the view into a memory bitmap. Deselecting the bitmap
    // afterwards releases it from the DC.
    wxBitmap target(64, 64);
    wxMemoryDC dc(target);
    ViewOf(doc)->DrawArea(dc, wxRect(0, 0, 64, 64));
    dc.SelectObject(wxNullBitmap);
    // Marks a selection with only its right edge set, then repaints the canvas with it so that
    // drawing the selection is exercised too.
    doc->m_Selection.m_Selected = true;
    doc->m_Selection.m_X2 = 5;
    ViewOf(doc)->m_Canvas->Refresh();
    PumpEvents(5);
}

} // namespace

using PngSuiteTest = GuiTest;

TEST_F(PngSuiteTest, EveryValidFileOpensWithItsSizeAndColours) {
    TM_NEEDS_CORPUS();
    int checkedColours = 0;
    for (const fs::path& file : SuiteFiles()) {
        if (IsCorrupt(file))
            continue;
        SCOPED_TRACE(file.filename().string());
        tmDocument* doc = OpenDocument(file.string());
        ASSERT_NE(doc, nullptr);
        const tmImage& image = doc->m_ImageHandler.m_Current;
        ASSERT_TRUE(image.IsOk());
        const std::string name = file.stem().string();
        // Names carry the size for the size test files (s01..s40 are 1x1 .. 40x40).
        if (name[0] == 's' && isdigit(name[1])) {
            EXPECT_EQ(image.GetWidth(), std::stoi(name.substr(1, 2)));
        }
        const fs::path json = fs::path(PngSuiteDir()) / "json" / (name + ".json");
        // Only 8-character stems ending in "08" count, so "basn2c08" is checked and "basn2c16" is
        // not.
        const bool eightBit = name.size() == 8 && name.substr(6, 2) == "08";
        if (eightBit && fs::exists(json)) {
            const std::vector<int> rgba = ReadRgba(json);
            // The reference holds four values, R, G, B and A, per pixel, row by row.
            ASSERT_EQ(rgba.size(), size_t(image.GetWidth()) * image.GetHeight() * 4);
            for (int y = 0; y < image.GetHeight(); ++y) {
                for (int x = 0; x < image.GetWidth(); ++x) {
                    // For example, in a 32-pixel-wide image, pixel (3, 2) starts at (2 * 32 + 3) *
                    // 4 = 268.
                    const size_t i = (size_t(y) * image.GetWidth() + x) * 4;
                    if (rgba[i + 3] == 0)
                        continue; // the colour of a fully transparent pixel is not defined
                    ASSERT_EQ(image.GetRed(x, y), rgba[i]) << x << "," << y;
                    ASSERT_EQ(image.GetGreen(x, y), rgba[i + 1]) << x << "," << y;
                    ASSERT_EQ(image.GetBlue(x, y), rgba[i + 2]) << x << "," << y;
                }
            }
            ++checkedColours;
        }
        ExerciseDocument(doc);
        CloseAllDocuments();
    }
    // Requiring more than 20 colour checks catches a missing or empty json folder, which would
    // otherwise skip every comparison silently.
    EXPECT_GT(checkedColours, 20);
}

TEST_F(PngSuiteTest, CorruptFilesOpenWithoutAPictureAndNothingBreaks) {
    TM_NEEDS_CORPUS();
    const wxString saveDir = MakeTempDir("corrupt");
    for (const fs::path& file : SuiteFiles()) {
        if (!IsCorrupt(file))
            continue;
        SCOPED_TRACE(file.filename().string());
        tmDocument* doc = nullptr;
        wxString message, caption;
        // KeepMessage records the text and caption of the dialog shown while opening, so both can
        // be checked below.
        wxTEST_DIALOG(doc = OpenDocument(file.string()), KeepMessage(&message, &caption));
        ASSERT_NE(doc, nullptr);
        EXPECT_FALSE(doc->m_ImageHandler.m_Current.IsOk());
        const wxString start = "The image \"" + file.filename().string() + "\" cannot be opened: ";
        EXPECT_TRUE(message.StartsWith(start)) << message;
        // More than two characters after the prefix means a reason is given, not just a stray
        // mark.
        EXPECT_GT(message.length(), start.length() + 2) << "a reason follows";
        EXPECT_TRUE(message.EndsWith(".")) << message;
        EXPECT_EQ(caption, "Open Error");
        // A document without a picture has a scroll area of just 1 x 1.
        EXPECT_EQ(ScrollArea(ViewOf(doc)->m_Canvas), wxSize(1, 1));
        ExerciseDocument(doc);
        // Saving a document without a picture fails with a message and writes nothing.
        const wxString target = saveDir + "/" + file.filename().string();
        // The save must return false and show exactly one message dialog, which is closed with OK.
        wxTEST_DIALOG(EXPECT_FALSE(doc->OnSaveDocument(target)),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("nothing to save"));
        EXPECT_FALSE(wxFileExists(target));
        CloseAllDocuments();
    }
    // Each failure was told once, in the message above: the toolkit's own log text stays quiet.
    EXPECT_TRUE(LoggedMessages().empty());
}
