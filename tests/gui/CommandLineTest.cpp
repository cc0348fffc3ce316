#include "GuiTestSupport.h"

#include "base/FileNames.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmDocManager.h"

#include "ExifRecipes.h"
#include "TestPaths.h"

#include <wx/docmdi.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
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
    // .psd is not an extension of any template, whatever the content; .tiff is, and the content
    // decides how it is read.
    const wxString unlisted = wxFileName(first).GetPath() + "/unlisted.psd";
    ASSERT_TRUE(wxCopyFile(first, unlisted));
    const wxString listed = wxFileName(first).GetPath() + "/scan.tiff";
    ASSERT_TRUE(wxCopyFile(first, listed));

    const WorkingDirectory cwd(wxFileName(second).GetPath());
    wxArrayString names;
    for (const wxString& name :
         {third, wxString("missing.png"), wxString("second.jpg"), unlisted, listed, first})
        names.push_back(name);
    static_cast<tmDocManager*>(DocManager())->OpenNamedFiles(names);

    struct Expected {
        wxString path;
        wxSize size;
    };
    const Expected expected[] = {
        {third, {9, 9}}, {second, {12, 40}}, {listed, {31, 17}}, {first, {31, 17}}};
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

// A name need not be UTF-8 (a Latin-1 "café" is not): such a file named on the command line
// opens, turned as its metadata says, and saves under such a name, always by the very bytes.
TEST_F(CommandLineTest, NamesThatAreNotUtf8OpenAndSaveByTheirBytes) {
    const std::string dir = MakeTempDir("latin1") + "/fotos\xe9";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string photo = dir + "/caf\xe9.jpg";
    wxImage stored(40, 20);
    wxMemoryOutputStream encoded;
    ASSERT_TRUE(stored.SaveFile(encoded, wxBITMAP_TYPE_JPEG));
    exifrecipe::Bytes jpeg(encoded.GetSize());
    encoded.CopyTo(jpeg.data(), jpeg.size());
    jpeg = exifrecipe::WithExif(jpeg, exifrecipe::Build({{exifrecipe::Ascii(0x010f, "Tester"),
                                                          exifrecipe::Short(0x0112, 6)}}));
    std::ofstream(photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));

    ClearLog();
    wxArrayString names;
    names.push_back(FileNameString(photo));
    static_cast<tmDocManager*>(DocManager())->OpenNamedFiles(names);
    const auto docs = DocManager()->GetDocumentsVector();
    ASSERT_EQ(docs.size(), 1u);
    auto* doc = static_cast<tmDocument*>(docs[0]);
    EXPECT_EQ(FileNameBytes(doc->GetFilename()), photo);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(20, 40));

    const std::string saved = dir + "/sav\xe9.jpg";
    ASSERT_TRUE(doc->OnSaveDocument(FileNameString(saved)));
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0) << "written under the bytes asked for";
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(saved);
    file->readMetadata();
    EXPECT_EQ(file->exifData()["Exif.Image.Make"].toString(), "Tester");
    EXPECT_EQ(file->exifData()["Exif.Image.Orientation"].toString(), "1");
    EXPECT_EQ(wxImage(FileNameString(saved)).GetSize(), wxSize(20, 40));
    EXPECT_TRUE(LoggedMessages().empty());
    CloseAllDocuments();

    // The real program reaches such an argument too: it names a text file back, by its bytes.
    const std::string notes = dir + "/not\xe9s.txt";
    std::ofstream(notes) << "text";
    const std::string err = dir + "/stderr.txt";
    const std::string command =
        std::string("timeout 5 '") + TM_EDITOR_PATH + "' '" + notes + "' 2>'" + err + "'";
    EXPECT_NE(system(command.c_str()), 0) << "it runs until stopped";
    std::ifstream in(err, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("tavrin-mirova: \"" + notes +
                        "\" is not opened: the extension \"txt\" is not one of an image file."),
              std::string::npos)
        << text;
}
