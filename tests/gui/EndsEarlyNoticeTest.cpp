// A JPEG whose data ends early opens, its missing part grey, and the main window's status bar
// says so; a whole one says nothing there.
#include "GuiTestSupport.h"

#include "TestPaths.h"
#include "model/tmDocument.h"
#include "ui/tmFrame.h"

#include <fstream>
#include <iterator>
#include <wx/image.h>
#include <wx/statusbr.h>

using EndsEarlyNoticeTest = GuiTest;

TEST_F(EndsEarlyNoticeTest, AJpegThatEndsEarlyOpensWithANoticeInTheStatusBar) {
    wxImage picture(120, 90);
    for (int i = 0; i < 120 * 90 * 3; ++i)
        picture.GetData()[i] = static_cast<unsigned char>(i * 7);
    const wxString whole = WriteTempImage(picture, "whole.jpg");
    std::ifstream in(whole.utf8_string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string cut = MakeTempDir("ends-early") + "/cut.jpg";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    wxStatusBar* bar = MainFrame()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    bar->SetStatusText("");
    ASSERT_NE(OpenDocument(whole), nullptr);
    EXPECT_EQ(bar->GetStatusText(0), "");

    tmDocument* doc = OpenDocument(wxString::FromUTF8(cut));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(120, 90));
    EXPECT_EQ(bar->GetStatusText(0), "The file ends early: \"cut.jpg\" is not whole.");
    CloseAllDocuments();
}
