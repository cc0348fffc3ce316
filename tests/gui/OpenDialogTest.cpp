/*
 * Checks the file chooser behind the Open command and the upper-case patterns it is handed.
 * CheckRowsAndChoose stands in for the chooser's modal run: it checks the flags and each wildcard
 * row against kRowTexts, then picks a path. The GUI test drives Open with it to open an upper-case
 * camera-named JPEG. A plain unit test checks WithUpperCasePatterns on its own.
 */
#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tokenzr.h>

namespace {

// The rows and their texts as the user reads them, in order.
const char* const kRowTexts[] = {
    "Bitmap (*.bmp;*.cur;*.ico;*.gif;*.jpeg;*.jpg;*.pcx;*.png;*.pnm;*.tif;*.xpm;*.heic;*.heif;"
    "*.avif;*.webp;*.jxl;*.tiff;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;*.pef) ",
    "Windows bitmap (*.bmp) ",
    "Cursor bitmap (*.cur) ",
    "GIF bitmap (*.gif) ",
    "Icon bitmap (*.ico) ",
    "JPEG image (*.jpeg;*.jpg) ",
    "PCX bitmap (*.pcx) ",
    "PNG bitmap (*.png) ",
    "TIFF bitmap (*.tif;*.tiff) ",
    "XPM pixmap (*.xpm) ",
    "HEIF/AVIF image (*.heic;*.heif;*.avif) ",
    "WebP image (*.webp) ",
    "JPEG XL image (*.jxl) ",
    "Camera RAW image (*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;*.pef) ",
};

// Whether GTK's case-sensitive matching lets `name` through the row's patterns.
bool RowShows(const wxString& patterns, const wxString& name) {
    // The '\0' escape argument makes wxSplit treat no character as an escape. wxMatchWild's false
    // makes a leading dot an ordinary character, so only letter case decides the match.
    for (const wxString& pattern : wxSplit(patterns, ';', '\0'))
        if (wxMatchWild(pattern, name, false))
            return true;
    return false;
}

// Checks what the chooser was handed, then picks `path` as a user would (GTK takes the name
// only from a shown chooser).
class CheckRowsAndChoose : public wxExpectModalBase<wxFileDialog, CheckRowsAndChoose> {
public:
    explicit CheckRowsAndChoose(const wxString& path) : m_Path(path) {}

protected:
    int OnInvoked(wxFileDialog* chooser) const override {
        // A picture is chosen by its look: the chooser shows a preview of the selected file.
        EXPECT_TRUE(chooser->HasFlag(wxFD_PREVIEW));
        EXPECT_TRUE(chooser->HasFlag(wxFD_FILE_MUST_EXIST));
        // The wildcard alternates description and patterns, so N rows split into 2N parts.
        const wxArrayString parts = wxSplit(chooser->GetWildcard(), '|', '\0');
        EXPECT_EQ(parts.size(), 2 * std::size(kRowTexts)) << chooser->GetWildcard();
        // The second bound stops a short wildcard from being indexed past its end; the size
        // mismatch is already reported above.
        for (size_t row = 0; row < std::size(kRowTexts) && 2 * row + 1 < parts.size(); ++row) {
            EXPECT_EQ(parts[2 * row], kRowTexts[row]);
            const wxString patterns = parts[2 * row + 1];
            // Every extension the row names is matched in lower and in upper case, nothing else.
            const wxString shown = wxString(kRowTexts[row]).AfterFirst('(').BeforeLast(')');
            for (const wxString& pattern : wxSplit(shown, ';', '\0')) {
                const wxString ext = pattern.AfterFirst('.');
                EXPECT_TRUE(RowShows(patterns, "photo." + ext)) << patterns;
                EXPECT_TRUE(RowShows(patterns, "IMG_0001." + ext.Upper())) << patterns;
            }
            EXPECT_FALSE(RowShows(patterns, "notes.txt")) << patterns;
            // With two extensions the row must hold exactly four patterns: a lower and an upper
            // form each, and nothing extra.
            EXPECT_EQ(wxSplit(patterns, ';', '\0').size(), 2 * wxSplit(shown, ';', '\0').size());
        }
        // The name is set before showing, then polled until the chooser reports it, so wxID_OK
        // returns with the path really taken.
        chooser->SetPath(m_Path);
        chooser->Show();
        EXPECT_TRUE(WaitUntil([&] { return chooser->GetPath() == m_Path; }, 5000));
        chooser->Hide();
        return wxID_OK;
    }

private:
    wxString m_Path;
};

} // namespace

using OpenDialogTest = GuiTest;

TEST_F(OpenDialogTest, CameraFilesNamedInUpperCaseAreOfferedAndOpen) {
    const wxString dir = MakeTempDir("camera");
    const wxString path = dir + "/IMG_0001.JPG";
    ASSERT_TRUE(wxImage(32, 24).SaveFile(path, wxBITMAP_TYPE_JPEG));
    const size_t before = DocManager()->GetDocuments().GetCount();
    // The menu event goes straight to the frame's handler, so the same route as a user's Open
    // brings up the chooser.
    wxTEST_DIALOG(
        {
            wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
            MainFrame()->GetEventHandler()->ProcessEvent(open);
        },
        CheckRowsAndChoose(path));
    ASSERT_EQ(DocManager()->GetDocuments().GetCount(), before + 1);
    // The newly opened document is the last one in the manager's list, as the count check above
    // shows one was added.
    auto* doc = dynamic_cast<tmDocument*>(DocManager()->GetDocuments().GetLast()->GetData());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetFilename(), path);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(32, 24));
    // The upper-case ".JPG" file is opened through the template described as "Bitmap".
    EXPECT_EQ(doc->GetDocumentTemplate()->GetDescription(), "Bitmap");
}

TEST(OpenDialogPatternsTest, UpperCaseFormsFollowTheGivenPatterns) {
    const struct {
        const char* given;
        const char* handed;
    } cases[] = {
        {"*.png", "*.png;*.PNG"},
        {"*.jpeg;*.jpg", "*.jpeg;*.jpg;*.JPEG;*.JPG"},
        {"*", "*"},
        {"*.BMP", "*.BMP"},
    };
    // Each lower-case pattern gains an upper-case copy, appended after all the given ones in the
    // same order. "*" and a pattern already in upper case stay as given.
    for (const auto& c : cases)
        EXPECT_EQ(WithUpperCasePatterns(c.given), c.handed) << c.given;
}
