/*
 * Exercises the editor's document windows inside the running test application: opening, refusing,
 * creating, saving and closing tmDocument objects through the document manager, and checking
 * titles, menus, cascade positions, scroll areas and the dialogs shown on the way. The
 * anonymous-namespace helpers build one-colour images, read files back as bytes, lower the
 * file-system user id so a root run sees permissions as an ordinary user does, and drive the GTK
 * file chooser. Most dialogs are intercepted with wxTEST_DIALOG expectations, consumed in the
 * order the dialogs appear. The long-name save test instead lets a real modal box run, presses
 * Return from a timer and measures the box on the X display. Two tests start the built editor as a
 * separate process through EditorProcess and judge it by its standard error and the signal that
 * ends it.
 */
#include "EditorProcess.h"
#include "EditTestSupport.h"
#include "GuiTestSupport.h"

#include "app/tmApp.h"
#include "base/Settings.h"
#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/DocumentFrame.h"
#include "ui/tmCanvas.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/cmdproc.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

// Passing false skips clearing the new image, since SetRGB over the whole rectangle then sets
// every pixel to the one colour anyway.
wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}

// Returns the file's raw bytes; if the file cannot be opened the stream yields nothing and the
// result is an empty string.
std::string ReadAll(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Root (as CI runs) reads even a file of mode 000: the file system identity is dropped to an
// ordinary user's while the program tries. Without root this changes nothing, and such a user
// cannot read the file anyway.
class OrdinaryUser {
public:
    // setfsuid returns the file-system user id in force before the call; it is kept here for the
    // destructor to put back.
    OrdinaryUser() : m_Previous(setfsuid(65534)) {}
    ~OrdinaryUser() { setfsuid(m_Previous); }

private:
    int m_Previous;
};

// Chooses a file in the Open dialog (GetPath of the GTK chooser only follows once it is shown),
// then drops the file system identity for what the program does with it.
class ChooseFileAsOrdinaryUser : public wxExpectModalBase<wxFileDialog, ChooseFileAsOrdinaryUser> {
public:
    // m_User points at a unique_ptr owned by the caller, so the lowered identity created inside
    // OnInvoked lasts until the caller's scope ends, covering the open that follows the dialog.
    ChooseFileAsOrdinaryUser(const wxString& path, std::unique_ptr<OrdinaryUser>* user)
        : m_Path(path), m_User(user) {}

protected:
    // The chooser is shown and hidden again without a modal loop of its own; returning wxID_OK
    // makes the document manager take the path as chosen.
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(m_Path);
        dialog->Show();
        WaitUntil([&] { return dialog->GetPath() == m_Path; });
        dialog->Hide();
        // The identity is lowered only after the chooser has taken the path, so the dialog itself
        // runs as before and only the program's reading of the file is restricted.
        m_User->reset(new OrdinaryUser);
        return wxID_OK;
    }

private:
    wxString m_Path;
    std::unique_ptr<OrdinaryUser>* m_User;
};

} // namespace

using DocumentWindowTest = GuiTest;

// A file without read permission is refused before a document exists: one message naming it and
// the system's reason, no document, no window, no title number spent; from the command line or a
// drop (silent) and from the Open dialog alike.
TEST_F(DocumentWindowTest, AnUnreadableFileIsRefusedBeforeAnyWindowOpens) {
    // The folder stays open to everyone: only the file itself is unreadable.
    const wxString dir = MakeTempDir("locked");
    // The folder is made listable so that the only obstacle is the file's own mode and the
    // system's reason comes out as EACCES.
    ASSERT_EQ(chmod(dir.fn_str(), 0755), 0);
    const wxString path = dir + "/locked.png";
    ASSERT_TRUE(Solid(6, 6, 9, 9, 9).SaveFile(path, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(chmod(path.fn_str(), 0), 0);
    // The expected reason is the C library's text for EACCES; it is compared in lower case below,
    // so only the wording has to match, not its capitals.
    wxString reason(std::strerror(EACCES));
    const wxString expected = "The image \"locked.png\" cannot be opened: ";
    // The first pass opens by path under a lowered identity; the second calls CreateDocument with
    // an empty path and no flags, which brings up the Open dialog.
    for (const bool throughDialog : {false, true}) {
        SCOPED_TRACE(throughDialog ? "Open dialog" : "silent");
        // These counts are taken before the attempt so that afterwards a new document, top-level
        // window, MDI child or spent NewPhoto number would each show as a difference.
        const int number = NextNewPhotoNumber();
        const size_t windows = wxTopLevelWindows.GetCount();
        const size_t children = MainFrame()->GetChildren().GetCount();
        wxString message, caption;
        if (throughDialog) {
            std::unique_ptr<OrdinaryUser> user;
            // The two expectations are consumed in order: first the file chooser, then the error
            // box, whose text and caption KeepMessage stores.
            wxTEST_DIALOG(DocManager()->CreateDocument(wxString(), 0),
                          ChooseFileAsOrdinaryUser(path, &user), KeepMessage(&message, &caption));
        } else {
            OrdinaryUser user;
            wxTEST_DIALOG(EXPECT_EQ(OpenDocument(path), nullptr), KeepMessage(&message, &caption));
        }
        // Pending events are handled first, so a window created or closed after the call returned
        // would still be seen in the counts below.
        PumpEvents(20);
        EXPECT_TRUE(message.StartsWith(expected)) << message;
        // What follows the fixed prefix must be the reason plus a full stop, for example
        // "permission denied." once lowered.
        EXPECT_EQ(message.Mid(expected.length()).Lower(), reason.Lower() + ".");
        EXPECT_EQ(caption, "Open Error");
        EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 0u);
        EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
        EXPECT_EQ(MainFrame()->GetChildren().GetCount(), children);
        EXPECT_EQ(NextNewPhotoNumber(), number);
    }
    // Readable again, it opens as any other file.
    ASSERT_EQ(chmod(path.fn_str(), 0644), 0);
    // With mode 0644 the same path opens, so the refusal above came from the permission alone.
    EXPECT_NE(OpenDocument(path), nullptr);
}

TEST_F(DocumentWindowTest, NewMakesABlackImageTitledWithTheNextNumber) {
    // The number is read before New, which is expected to take exactly this number for its title.
    const int number = NextNewPhotoNumber();
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    CMirovaView* view = ViewOf(doc);
    EXPECT_EQ(view->m_Frame->GetTitle(), wxString::Format("NewPhoto%d.jpg", number));
    const tmImage& image = doc->m_ImageHandler.m_Current;
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(100, 100));
    // The channels are unsigned, so a zero sum means red, green and blue are each zero at the
    // three pixels sampled.
    EXPECT_EQ(image.GetRed(50, 50) + image.GetGreen(99, 99) + image.GetBlue(0, 0), 0);
    // Sized for the picture, 100 x 100 at 100 %, plus the one pixel of the scroll area.
    EXPECT_EQ(ScrollArea(view->m_Canvas), wxSize(101, 101));
    // A new document has never been written and starts unmodified, so closing it alone should ask
    // nothing.
    EXPECT_FALSE(doc->GetDocumentSaved());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentWindowTest, OpenedFileGivesItsNameAndConsumesATitleNumber) {
    const wxString path = WriteTempImage(Solid(10, 10, 1, 2, 3), "photo.png");
    tmDocument* opened = OpenDocument(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(ViewOf(opened)->m_Frame->GetTitle(), "photo.png");
    // The number is read after the open, so whether or not opening advanced the counter, New must
    // take the value it holds at this point.
    const int number = NextNewPhotoNumber();
    tmDocument* fresh = NewDocument();
    EXPECT_EQ(ViewOf(fresh)->m_Frame->GetTitle(), wxString::Format("NewPhoto%d.jpg", number));
}

TEST_F(DocumentWindowTest, TheTenTemplatesComeFirstAndTodaysPhotoFormatsAfterThem) {
    wxList& templates = DocManager()->GetTemplates();
    const char* descriptions[] = {
        "Bitmap",          "Windows bitmap", "Cursor bitmap", "GIF bitmap",      "Icon bitmap",
        "JPEG image",      "PCX bitmap",     "PNG bitmap",    "TIFF bitmap",     "XPM pixmap",
        "HEIF/AVIF image", "WebP image",     "JPEG XL image", "Camera RAW image"};
    // Fourteen templates in all; the first, "Bitmap", is the one whose filter and names are
    // checked below.
    ASSERT_EQ(templates.GetCount(), std::size(descriptions));
    int i = 0;
    for (auto* node = templates.GetFirst(); node; node = node->GetNext(), ++i) {
        auto* t = static_cast<wxDocTemplate*>(node->GetData());
        EXPECT_EQ(t->GetDescription(), descriptions[i]);
        // Each template must be visible, or it would not be offered in the file dialog's type
        // list.
        EXPECT_TRUE(t->IsVisible());
    }
    // The filter string is compared whole, so the order of the patterns is part of what is
    // expected.
    auto* first = static_cast<wxDocTemplate*>(templates.GetFirst()->GetData());
    EXPECT_EQ(
        first->GetFileFilter(),
        "*.bmp;*.cur;*.ico;*.gif;*.jpeg;*.jpg;*.pcx;*.png;*.pnm;*.tif;*.xpm;*.heic;*.heif;*.avif;"
        "*.webp;*.jxl;*.tiff;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;*.pef");
    EXPECT_EQ(first->GetDocumentName(), "All Supported Bitmap Doc");
    EXPECT_EQ(first->GetViewName(), "All supported Bitmap View");
}

TEST_F(DocumentWindowTest, DocumentWindowFileMenu) {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    wxMenuBar* bar = ViewOf(doc)->m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(bar->GetMenuCount() - 1), "&Help");
    std::vector<int> ids;
    for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
        ids.push_back(item->IsSeparator() ? -1 : item->GetId());
    EXPECT_EQ(ids, (std::vector<int>{wxID_OPEN, wxID_CLOSE, wxID_SAVE, wxID_SAVEAS, wxID_REVERT,
                                     kMoveToTrashId, -1, wxID_PRINT, wxID_PRINT_SETUP, wxID_PREVIEW,
                                     -1, wxID_EXIT}));
    wxMenu* edit = bar->GetMenu(1);
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(edit->FindItemByPosition(0)->GetId(), wxID_UNDO);
    EXPECT_EQ(edit->FindItemByPosition(1)->GetId(), wxID_REDO);
}

TEST_F(DocumentWindowTest, WindowsCascadeAndTheSixteenthStartsOver) {
    // The fifteen places windows take in turn; the run may be anywhere in the cycle already.
    std::vector<wxPoint> cycle;
    // Step i sits at (30 i, 20 i); the last, i = 14, is (420, 280).
    for (int i = 0; i < 15; ++i)
        cycle.push_back(wxPoint(30 * i, 20 * i));
    std::vector<wxPoint> seen;
    // Thirty-one positions are two full cycles of fifteen plus one, so the wrap back to the start
    // is seen at least twice whatever the starting point.
    for (int i = 0; i < 31; ++i)
        seen.push_back(TakeNextChildFramePosition());
    // The position counter is shared across tests and may already be partway through the cycle, so
    // the run's first position is located in the cycle before anything else is compared.
    const auto start = std::find(cycle.begin(), cycle.end(), seen[0]);
    ASSERT_NE(start, cycle.end()) << seen[0].x << "," << seen[0].y;
    const size_t first = size_t(start - cycle.begin());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cycle[(first + i) % cycle.size()]) << i;
    // From (0, 0): the fifteenth at (420, 280), the sixteenth at (0, 0) again.
    const size_t origin = (cycle.size() - first) % cycle.size();
    EXPECT_EQ(seen[origin], wxPoint(0, 0));
    EXPECT_EQ(seen[origin + 14], wxPoint(420, 280));
    EXPECT_EQ(seen[origin + 15], wxPoint(0, 0));
}

TEST_F(DocumentWindowTest, ContentDecidesLoadingAndExtensionDecidesSaving) {
    wxImage picture = Solid(12, 7, 200, 100, 50);
    const wxString dir = MakeTempDir("content");
    const wxString path = dir + "/picture.bmp";
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG)); // a PNG under a .bmp name
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_ImageHandler.m_Current.IsOk());
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(12, 7));
    // A red of 200 at (3, 3) shows the pixels were decoded from the PNG content, not refused for
    // its .bmp name.
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetRed(3, 3), 200);
    doc->Modify(true);
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->IsModified());
    // The BMP signature "BM" shows that the save wrote the format of the .bmp extension, not the
    // PNG the file held before.
    EXPECT_EQ(ReadAll(path).substr(0, 2), "BM");
}

TEST_F(DocumentWindowTest, UnsupportedExtensionIsRefusedAndTheFileIsUntouched) {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    const wxString dir = MakeTempDir("refuse");
    // Each existing target holds "keep me", so any write before the refusal would show in ReadAll
    // below; a name without an extension is refused too.
    for (const char* name : {"image.gif", "scan.tif", "noextension"}) {
        const wxString target = dir + "/" + name;
        std::ofstream(target.utf8_string()) << "keep me";
        wxTEST_DIALOG(EXPECT_FALSE(doc->OnSaveDocument(target)),
                      ExpectMessageBox("Error: Please the supported file format!",
                                       "Format is not supported", wxOK | wxCENTRE));
        EXPECT_EQ(ReadAll(target), "keep me") << name;
        // A refused save leaves the document modified, so its changes are still counted as
        // unsaved.
        EXPECT_TRUE(doc->IsModified());
    }
    const wxString fresh = dir + "/never.gif";
    wxTEST_DIALOG(doc->OnSaveDocument(fresh),
                  ExpectMessageBox("Error: Please the supported file format!",
                                   "Format is not supported", wxOK | wxCENTRE));
    // A target that did not exist before the refused save must not have been created.
    EXPECT_FALSE(wxFileExists(fresh));
}

TEST_F(DocumentWindowTest, ScrollAreaFollowsImageSizeTimesZoom) {
    tmDocument* doc = OpenDocument(WriteTempImage(Solid(1001, 601, 9, 9, 9), "wide.png"));
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    // At 100 % the 1001 by 601 picture gives 1002 by 602, one pixel more each way.
    EXPECT_EQ(ScrollArea(canvas), wxSize(1002, 602));
    const struct {
        float zoom;
        wxSize area;
    } cases[] = {{0.25f, {251, 151}}, {2.0f, {2003, 1203}}, {0.1f, {101, 61}}};
    for (const auto& c : cases) {
        doc->m_ImageViewer.SetZoom(c.zoom);
        doc->m_ImageViewer.UpdateScrollArea();
        EXPECT_EQ(ScrollArea(canvas), c.area) << c.zoom;
    }
}

TEST_F(DocumentWindowTest, ModifiedDocumentClosingCancelledKeepsTheWindow) {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    // The selection flag is set so that the cancelled close can be shown to leave the document's
    // state as it was.
    doc->m_Selection.m_Selected = true;
    const wxString name = doc->GetUserReadableName();
    ASSERT_FALSE(name.empty());
    wxTEST_DIALOG(EXPECT_FALSE(doc->Close()), Drive<wxMessageDialog>([&](wxMessageDialog& box) {
                      EXPECT_EQ(box.GetMessage(), "Do you want to save changes to " + name + "?");
                      EXPECT_EQ(box.GetCaption(), wxTheApp->GetAppDisplayName());
                      return wxID_CANCEL;
                  }));
    // The canvas still exists after the Cancel, so the view and its window were not torn down.
    EXPECT_NE(ViewOf(doc)->m_Canvas, nullptr);
    EXPECT_TRUE(doc->m_Selection.m_Selected);
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
}

TEST_F(DocumentWindowTest, ExitAsksAboutEveryModifiedImageAndACancelClosesNone) {
    // The answers given for the first and the second image; the last is always Cancel.
    const std::vector<int> cases[] = {
        {wxID_CANCEL}, {wxID_YES, wxID_CANCEL}, {wxID_NO, wxID_CANCEL}};
    for (const std::vector<int>& answers : cases) {
        SCOPED_TRACE(testing::Message() << "answers " << answers.size());
        tmDocument* first = OpenDocument(WriteTempImage(Solid(8, 6, 1, 2, 3), "first.png"));
        tmDocument* second = OpenDocument(WriteTempImage(Solid(8, 6, 4, 5, 6), "second.png"));
        ASSERT_TRUE(first && second);
        first->Modify(true);
        second->Modify(true);
        const wxDateTime written = wxFileName(first->GetFilename()).GetModificationTime();
        std::vector<wxString> asked;
        size_t next = 0;
        auto answer = [&](wxMessageDialog& box) {
            asked.push_back(box.GetMessage());
            // The index is clamped to the last answer; for {wxID_CANCEL} only one box is expected
            // to appear at all.
            return answers[std::min(next++, answers.size() - 1)];
        };
        // A vetoable close event on the main frame stands for the user quitting; the handler must
        // set the veto on Cancel.
        wxCloseEvent exit(wxEVT_CLOSE_WINDOW, MainFrame()->GetId());
        exit.SetEventObject(MainFrame());
        exit.SetCanVeto(true);
        // One Drive per box that should appear: a Cancel on the first image ends the questions, so
        // a second expectation would be left unconsumed.
        if (answers.size() == 1) {
            wxTEST_DIALOG(MainFrame()->ProcessWindowEvent(exit), Drive<wxMessageDialog>(answer));
        } else {
            wxTEST_DIALOG(MainFrame()->ProcessWindowEvent(exit), Drive<wxMessageDialog>(answer),
                          Drive<wxMessageDialog>(answer));
        }
        // A veto means the exit was called off rather than carried out.
        EXPECT_TRUE(exit.GetVeto());
        ASSERT_EQ(asked.size(), answers.size());
        EXPECT_EQ(asked[0], "Do you want to save changes to " + first->GetUserReadableName() + "?");
        if (answers.size() > 1) {
            EXPECT_EQ(asked[1],
                      "Do you want to save changes to " + second->GetUserReadableName() + "?");
        }
        // Both stay open with their changes; nothing was written on the way to the Cancel.
        EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 2u);
        EXPECT_TRUE(first->IsModified());
        EXPECT_TRUE(second->IsModified());
        // Even with Yes given for the first image, its file keeps its modification time and the
        // document stays modified, so a Yes followed by a Cancel writes nothing.
        EXPECT_EQ(wxFileName(first->GetFilename()).GetModificationTime(), written);
        // Cleared so that CloseAllDocuments closes both without asking again.
        first->Modify(false);
        second->Modify(false);
        CloseAllDocuments();
    }
}

TEST_F(DocumentWindowTest, RelativePathsBecomeAbsolute) {
    const wxString path = WriteTempImage(Solid(4, 4, 0, 0, 0), "rel.png");
    const wxString before = wxGetCwd();
    wxSetWorkingDirectory(wxPathOnly(path));
    tmDocument* doc = OpenDocument("rel.png");
    // The working directory is restored before the assertion, since a failing ASSERT returns at
    // once and would leave it changed for later tests.
    wxSetWorkingDirectory(before);
    ASSERT_NE(doc, nullptr);
    // The stored file name is the absolute path WriteTempImage returned, not the relative one
    // given.
    EXPECT_EQ(doc->GetFilename(), path);
}

TEST_F(DocumentWindowTest, FilesWithoutATemplateAreSkippedSilently) {
    const wxString dir = MakeTempDir("skip");
    std::ofstream((dir + "/notes.txt").utf8_string()) << "hello";
    // A text file, a missing file and a folder each give no document and no logged message.
    EXPECT_EQ(OpenDocument(dir + "/notes.txt"), nullptr);
    EXPECT_EQ(OpenDocument(dir + "/missing.png"), nullptr);
    EXPECT_EQ(OpenDocument(dir), nullptr);
    EXPECT_TRUE(LoggedMessages().empty());
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 0u);
}

TEST_F(DocumentWindowTest, RecentFilesStayInMemory) {
    wxFileHistory* history = DocManager()->GetFileHistory();
    ASSERT_NE(history, nullptr);
    const wxString path = WriteTempImage(Solid(4, 4, 0, 0, 0), "recent.png");
    ASSERT_NE(OpenDocument(path), nullptr);
    ASSERT_GT(history->GetCount(), 0u);
    EXPECT_EQ(history->GetHistoryFile(0), path);
    // GTK's own history class would also publish the file to the desktop's recently-used list
    // (the test program points XDG_DATA_HOME at a private folder).
    PumpEvents(300);
    const wxString published = wxString(getenv("XDG_DATA_HOME")) + "/recently-used.xbel";
    // If the file does not exist ReadAll gives an empty string, which also passes this check.
    EXPECT_EQ(ReadAll(published).find("recent.png"), std::string::npos);
}

// Saving through links rewrites the file the system reaches, ".." in a link counting from where
// the linked folder really is; the document is then saved, and only then.
TEST_F(DocumentWindowTest, SaveThroughLinksWritesTheRealFile) {
    namespace fs = std::filesystem;
    const fs::path d = MakeTempDir("save-links");
    fs::create_directories(d / "a");
    fs::create_directories(d / "b" / "c");
    // The real target holds text rather than an image, so decoding it as 100 by 100 afterwards
    // proves the save wrote it.
    std::ofstream(d / "b" / "t.png") << "old";
    fs::create_directory_symlink(d / "b" / "c", d / "a" / "linkdir");
    // From b/c, "../t.png" reaches b/t.png; read from the path a/linkdir instead, the same ".."
    // would point at a/t.png, which is checked to be absent below.
    fs::create_symlink("../t.png", d / "b" / "c" / "link.png");
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    ASSERT_TRUE(doc->OnSaveDocument((d / "a" / "linkdir" / "link.png").string()));
    EXPECT_FALSE(doc->IsModified());
    wxImage written((d / "b" / "t.png").string());
    ASSERT_TRUE(written.IsOk());
    // 100 by 100 is the size of the new document's black image.
    EXPECT_EQ(written.GetSize(), wxSize(100, 100));
    // link.png is still a link, so the file behind it was rewritten rather than the link replaced
    // by a file.
    EXPECT_TRUE(fs::is_symlink(d / "b" / "c" / "link.png"));
    EXPECT_FALSE(fs::exists(d / "a" / "t.png"));
}

TEST_F(DocumentWindowTest, SaveOntoALinkLoopSaysWhyAndKeepsTheLinks) {
    namespace fs = std::filesystem;
    const fs::path d = MakeTempDir("save-loop");
    // Two links naming each other, so resolving either fails with ELOOP.
    fs::create_symlink("b.png", d / "a.png");
    fs::create_symlink("a.png", d / "b.png");
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    const wxString expected = wxString("The image could not be saved as \"a.png\".\n") +
                              "Cannot reach the file: " + wxString(strerror(ELOOP));
    wxTEST_DIALOG(EXPECT_FALSE(doc->OnSaveDocument((d / "a.png").string())),
                  ExpectMessageBox(expected, "Save Error", wxOK | wxCENTRE));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->GetDocumentSaved());
    // Both links keep their targets after the failed save.
    EXPECT_EQ(fs::read_symlink(d / "a.png"), fs::path("b.png"));
    EXPECT_EQ(fs::read_symlink(d / "b.png"), fs::path("a.png"));
}

namespace {

// Widths of the windows named `title` as the X server has them (what the user sees).
std::vector<int> WindowWidths(const wxString& title) {
    wxArrayString out, err;
    // The title is anchored at both ends so only windows titled exactly so match; for each one
    // --shell prints lines of the form WIDTH=n, and if the tool fails nothing is printed and the
    // result is empty.
    wxExecute("xdotool search --name \"^" + title + "$\" getwindowgeometry --shell %@", out, err,
              wxEXEC_SYNC | wxEXEC_NOEVENTS);
    std::vector<int> widths;
    for (const wxString& line : out) {
        long width = 0;
        // Mid(6) skips the six characters of "WIDTH=".
        if (line.StartsWith("WIDTH=") && line.Mid(6).ToLong(&width))
            widths.push_back(int(width));
    }
    return widths;
}

} // namespace

// The error box of a save with a very long file name, through its real modal loop: the name
// breaks into lines, so the box stays narrower than the screen, and Return closes it.
TEST_F(DocumentWindowTest, SaveErrorForALongNameStaysWithinTheScreen) {
    const wxString name = wxString('n', 240) + ".png";
    // The folder "gone" is never created, so the save fails with ENOENT and the box names the
    // 244-character file.
    const wxString target = MakeTempDir("save-long") + "/gone/" + name;
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);

    // The hook only records the message box; returning wxID_NONE lets the dialog go on to run its
    // real modal loop.
    struct Watch : wxModalDialogHook {
        wxString message, caption;
        bool open = false;
        int shown = 0;
        int Enter(wxDialog* dialog) override {
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
                message = box->GetMessage();
                caption = box->GetCaption();
                open = true;
                ++shown;
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { open = false; }
    } watch;
    std::vector<int> widths;
    int ticks = 0;
    wxTimer step;
    // Ticks count only while the box is open; after a few, the widths are measured once, then
    // Return is pressed on each tick until the box closes, failing once sixty ticks have passed.
    step.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!watch.open || ++ticks < 4)
            return; // a few rounds for GTK to map and size the box
        if (widths.empty())
            widths = WindowWidths("Save Error");
        if (ticks > 60) {
            ADD_FAILURE() << "the box ignored Return";
            return;
        }
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    step.Start(100);
    // Real modal dialogs are allowed and the hook registered only around the save, so other tests
    // keep the intercepted dialogs.
    AllowRealModalDialogs(true);
    watch.Register();
    EXPECT_FALSE(doc->OnSaveDocument(target));
    watch.Unregister();
    AllowRealModalDialogs(false);
    // The timer is stopped before events are pumped, so no further Return is sent after the box
    // has gone.
    step.Stop();
    PumpEvents(50);

    EXPECT_EQ(watch.shown, 1);
    EXPECT_FALSE(watch.open);
    EXPECT_EQ(watch.caption, "Save Error");
    wxString unbroken = watch.message;
    // The message breaks the long name over lines, so line breaks are removed before searching for
    // the whole quoted name.
    unbroken.Replace("\n", "");
    EXPECT_NE(unbroken.find("\"" + name + "\"."), wxString::npos) << watch.message;
    EXPECT_NE(unbroken.find(wxString(strerror(ENOENT))), wxString::npos) << watch.message;
    ASSERT_FALSE(widths.empty()) << "no window titled Save Error on the display";
    for (int width : widths) {
        EXPECT_GT(width, 0);
        // Every window found must be of positive width and no wider than the display.
        EXPECT_LE(width, wxGetDisplaySize().GetWidth());
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentWindowTest, CommandLineArgumentsThatCannotOpenAreNamedWithTheirReason) {
    auto* manager = static_cast<tmDocManager*>(DocManager());
    const wxString dir = MakeTempDir("arguments");
    const wxString image = dir + "/photo.png";
    ASSERT_TRUE(Solid(3, 3, 1, 1, 1).SaveFile(image, wxBITMAP_TYPE_PNG));
    std::ofstream((dir + "/notes.txt").utf8_string()) << "text";
    // dangling.png names gone.png, which does not exist; link.png names the real image.
    ASSERT_EQ(symlink((dir + "/gone.png").fn_str(), (dir + "/dangling.png").fn_str()), 0);
    ASSERT_EQ(symlink(image.fn_str(), (dir + "/link.png").fn_str()), 0);
    const struct {
        wxString path;
        const char* problem; // empty: it opens
    } cases[] = {
        {dir, "it is a folder"},
        {dir + "/dangling.png", "it is a link to a file that does not exist"},
        {dir + "/missing.png", "it does not exist"},
        {dir + "/notes.txt", "the extension \"txt\" is not one of an image file"},
        {image, ""},
        {dir + "/link.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty string from CommandLineProblem means the path would open, as for the image and
        // for the link to it.
        EXPECT_EQ(manager->CommandLineProblem(c.path), c.problem);
    }

    // And the program says so on standard error, once, and starts without a document: it keeps
    // running with its main window, so only stopping it ends it.
    EditorProcess editor({(dir + "/notes.txt").utf8_string()});
    ASSERT_TRUE(editor.Started());
    const std::string said =
        "tavrin-mirova: \"" + (dir + "/notes.txt").utf8_string() +
        "\" is not opened: the extension \"txt\" is not one of an image file.\n";
    // A main window titled exactly with the application title shows the program started despite
    // the refused argument.
    EXPECT_FALSE(editor.WaitForWindow("^" + std::string(settings::kAppTitle) + "$").empty())
        << editor.StandardError();
    // Standard error may arrive after the window; waiting and then comparing it whole means a
    // second copy of the message would fail.
    WaitUntil([&] { return editor.StandardError() == said; });
    EXPECT_EQ(editor.StandardError(), said);
    const int status = editor.Terminate();
    // Ended by a signal means it was still running when Terminate stopped it; otherwise its own
    // exit status is reported.
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended by itself with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// The file that used to end the editor with a division by zero inside the toolkit's PNM reader:
// the real program, started on it, keeps running (showing its message) until it is stopped.
TEST_F(DocumentWindowTest, TheEditorSurvivesAPnmWithMaximumValueZero) {
    const wxString dir = MakeTempDir("hostile");
    const wxString path = dir + "/photo.jpg";
    // A PNM header for 2 by 2 pixels with maximum value 0, followed by 2 times 2 times 3 = 12 zero
    // bytes of pixel data, under a .jpg name.
    std::ofstream(path.utf8_string(), std::ios::binary)
        << std::string("P6\n2 2\n0\n") + std::string(12, '\0');
    EditorProcess editor({path.utf8_string()});
    ASSERT_TRUE(editor.Started());
    // Its message box shows once the reader is done with the file.
    EXPECT_FALSE(editor.WaitForWindow("^Open Error$").empty()) << editor.StandardError();
    EXPECT_TRUE(editor.Running());
    const int status = editor.Terminate();
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended by itself with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << "it must still run when stopped";
    // Whatever the program itself says starts with its name; the toolkit's own checks included.
    EXPECT_EQ(editor.StandardError().find("tavrin-mirova:"), std::string::npos)
        << editor.StandardError();
}
