// An animated WebP opens in a real window at its first frame, and the main window's status bar
// says that it is one of several.
#include "GuiTestSupport.h"

#include "TestPaths.h"
#include "WebpFiles.h"
#include "model/tmDocument.h"
#include "ui/tmFrame.h"

#include <fstream>
#include <wx/statusbr.h>

using WebpAnimationNoteTest = GuiTest;

TEST_F(WebpAnimationNoteTest, TheStatusBarSaysWhichFrameIsShown) {
    const std::string dir = MakeTempDir("webp-note");
    const webpfiles::Bytes bytes = webpfiles::Animation(80, 50, 4);
    const std::string path = dir + "/moving.webp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    wxStatusBar* bar = MainFrame()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    bar->SetStatusText("");
    tmDocument* doc = OpenDocument(wxString::FromUTF8(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(80, 50));
    EXPECT_EQ(bar->GetStatusText(0), "Animated WebP: showing the first of 4 frames");
    CloseAllDocuments();
}
