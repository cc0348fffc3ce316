#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmDocManager.h"

#include <wx/docmdi.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <iterator>
#include <vector>

using CommandLineTest = GuiTest;

namespace {

// Restores the working directory however the test ends.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const wxString& dir) : m_Saved(wxGetCwd()) {
        wxSetWorkingDirectory(dir);
    }
    ~WorkingDirectory() { wxSetWorkingDirectory(m_Saved); }

private:
    wxString m_Saved;
};

} // namespace

// What a file manager's %F hands over: several photos, some of which the editor cannot take.
TEST_F(CommandLineTest, EveryNamedImageOpensInItsOwnWindowInTheOrderGiven) {
    const wxString first = WriteTempImage(wxImage(31, 17), "first.png");
    const wxString second = WriteTempImage(wxImage(12, 40), "second.jpg");
    const wxString third = WriteTempImage(wxImage(9, 9), "third.bmp");
    // .tiff is not an extension of any template, whatever the content.
    const wxString unlisted = wxFileName(first).GetPath() + "/unlisted.tiff";
    ASSERT_TRUE(wxCopyFile(first, unlisted));

    const WorkingDirectory cwd(wxFileName(second).GetPath());
    wxArrayString names;
    for (const wxString& name :
         {third, wxString("missing.png"), wxString("second.jpg"), unlisted, first})
        names.push_back(name);
    static_cast<tmDocManager*>(DocManager())->OpenNamedFiles(names);

    struct Expected {
        wxString path;
        wxSize size;
    };
    const Expected expected[] = {{third, {9, 9}}, {second, {12, 40}}, {first, {31, 17}}};
    const auto docs = DocManager()->GetDocumentsVector();
    ASSERT_EQ(docs.size(), std::size(expected));
    std::vector<wxWindow*> frames;
    for (size_t i = 0; i < docs.size(); ++i) {
        auto* doc = static_cast<tmDocument*>(docs[i]);
        EXPECT_EQ(doc->GetFilename(), expected[i].path);
        EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), expected[i].size);
        wxWindow* frame = ViewOf(doc)->GetFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(dynamic_cast<wxDocMDIChildFrame*>(frame), nullptr);
        EXPECT_EQ(std::count(frames.begin(), frames.end(), frame), 0);
        frames.push_back(frame);
    }
    EXPECT_TRUE(LoggedMessages().empty());
}
