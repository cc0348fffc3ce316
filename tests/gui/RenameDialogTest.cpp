// The batch rename dialog in the running application, on real temporary directories.
#include "AddOnCatalogue.h"
#include "GuiTestSupport.h"

#include "addons/tools/Rename.h"
#include "model/addon/cAddOnHandler.h"
#include "TestPaths.h"
#include "ui/tmFrame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace fs = std::filesystem;

namespace {

using Row = std::pair<wxString, wxString>;
using Rows = std::vector<Row>;

// Each file holds its own first name, so a test can tell where a file went.
void MakeFiles(const std::string& dir, std::initializer_list<const char*> names) {
    // Each name gets a fresh stream that is closed at the end of its statement, so the content is
    // on disk before the test looks at the directory; a file already there is overwritten.
    for (const char* name : names)
        std::ofstream(dir + "/" + name) << name;
}

// Only the direct children of dir, files and folders alike, hidden ones included. A set, so
// comparisons ignore the order the directory returns.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The whole file as one string; a file that cannot be opened reads as empty.
std::string Contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pairs of column 0 (old name) and column 1 (new name), top row first, so a test can compare both
// the content and the order of the list.
Rows ListedRows(const tmRenameDlg& dialog) {
    Rows rows;
    for (long i = 0; i < dialog.m_List->GetItemCount(); ++i)
        rows.emplace_back(dialog.m_List->GetItemText(i, 0), dialog.m_List->GetItemText(i, 1));
    return rows;
}

// Plain files in the order the directory returns them, as the dialog walks it.
std::vector<std::string> WalkOrder(const std::string& dir) {
    // Expected rows are built from this listing rather than from sorted names, because the list
    // keeps the directory's own order, only reversed.
    return batchrename::ListDirectory(dir).files;
}

// Sends the button event through the button's own handler, as a click would. The ASSERT only
// leaves this helper, so the calling test carries on after a missing button.
void Click(tmRenameDlg& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    // The event object is set so a handler that asks which window sent the event finds the button.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The dialog reads these three fields when a button is clicked, so a test fills them before
// clicking.
void Fill(tmRenameDlg& dialog, const wxString& directory, const wxString& source,
          const wxString& replacement) {
    dialog.m_SourceDirectory->SetValue(directory);
    dialog.m_SourceName->SetValue(source);
    dialog.m_RenameTo->SetValue(replacement);
}

// Found by type rather than by a fixed index; -1 when no tmRename is registered, which callers
// assert against.
int RenameToolIndex() {
    cAddOnHandler* registry = MainFrame()->GetAddOnHandler();
    for (int i = 0; i < registry->GetCount(); ++i)
        if (dynamic_cast<tmRename*>(registry->Get(i)))
            return i;
    return -1;
}

// Tools > "Fast rename..." in a document window, as the user chooses it.
void RunRenameTool() {
    // The main frame's menu bar holds only File and Help, so a document window is opened first to
    // get a Tools menu.
    NewDocument();
    const int index = RenameToolIndex();
    ASSERT_GE(index, 0);
    // An add-on's menu identifier is its registry index offset by kFirstAddOnId.
    ChooseMenu(kFirstAddOnId + index);
}

// Drives the rename dialog in place of its modal loop. The dialog is shown modelessly so that
// whether a button closed it can be seen: closing then hides it.
class DriveRenameDialog : public wxExpectModalBase<tmRenameDlg, DriveRenameDialog> {
public:
    // The expectation is used up when the code under test calls ShowModal on a tmRenameDlg;
    // OnInvoked's result becomes ShowModal's return value.
    explicit DriveRenameDialog(std::function<void(tmRenameDlg&)> drive)
        : m_Drive(std::move(drive)) {}

protected:
    int OnInvoked(tmRenameDlg* dialog) const override {
        // Pumping after Show lets the events that showing queues run before the test drives the
        // dialog.
        dialog->Show();
        PumpEvents(20);
        m_Drive(*dialog);
        // Still shown means no button closed it, which counts as Cancel; otherwise the code the
        // closing button set is returned, as ShowModal would return it.
        const int result = dialog->IsShown() ? wxID_CANCEL : dialog->GetReturnCode();
        // Hidden so the dialog is no longer on screen once the caller carries on as after
        // ShowModal.
        dialog->Hide();
        return result;
    }

private:
    // Called once per invocation with the live dialog.
    std::function<void(tmRenameDlg&)> m_Drive;
};

// A message box with exactly this text and caption, answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(const wxString& message, const wxString& caption)
        : m_Message(message), m_Caption(caption) {}

protected:
    // Text and caption must match exactly; answering OK is all a message box allows.
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_EQ(dialog->GetMessage(), m_Message);
        EXPECT_EQ(dialog->GetCaption(), m_Caption);
        return wxID_OK;
    }

private:
    wxString m_Message, m_Caption;
};

// A refusal: the caption and a part of the message that names the problem.
class ExpectRefusal : public wxExpectModalBase<wxMessageDialog, ExpectRefusal> {
public:
    ExpectRefusal(const wxString& caption, const wxString& part)
        : m_Caption(caption), m_Part(part) {}

protected:
    // The message is matched only in part, since it names the offending text; the fixed sentence
    // confirms the refusal came before any file was touched.
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_EQ(dialog->GetCaption(), m_Caption);
        EXPECT_TRUE(dialog->GetMessage().Contains(m_Part)) << dialog->GetMessage();
        EXPECT_TRUE(dialog->GetMessage().Contains("Nothing has been renamed."))
            << dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString m_Caption, m_Part;
};

// Compared exactly, so the space before the first newline and both line breaks are part of the
// expectation.
const char* const kTakenMessage = "One or more new files exists! \nPlease move or delete the "
                                  "existing file(s) first\nbefore renaming.";

// Each test runs with a fresh temporary directory as working directory, because the dialog's
// directory field starts from it.
class RenameDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Saved first, so TearDown can return to it even when a test changes the working directory
        // again.
        m_SavedCwd = wxGetCwd();
        m_Dir = MakeTempDir("rename-dlg");
        ASSERT_TRUE(wxSetWorkingDirectory(m_Dir));
    }
    void TearDown() override {
        // Restored before the base teardown so later tests do not start inside this test's
        // temporary directory.
        wxSetWorkingDirectory(m_SavedCwd);
        GuiTest::TearDown();
    }

    wxString m_SavedCwd;
    std::string m_Dir;
};

} // namespace

// The index found by type must be the catalogue row's index, and every catalogue field must match
// the registered instance.
TEST_F(RenameDialogTest, IsTheToolsMenuAddOn) {
    const int index = RenameToolIndex();
    ASSERT_GE(index, 0);
    cAddOnBase* tool = MainFrame()->GetAddOnHandler()->Get(index);
    const addoncatalogue::AddOn& row = addoncatalogue::RowOf<tmRename>();
    EXPECT_EQ(index, row.index);
    EXPECT_EQ(tool->m_Category, row.category);
    EXPECT_EQ(tool->GetName(), row.label);
    EXPECT_EQ(tool->m_Info, row.info);
    EXPECT_EQ(tool->m_InPopupMenu, row.popup);
}

TEST_F(RenameDialogTest, ControlsInTabOrderWithNamesIdsAndTexts) {
    struct Expected {
        const char* name;
        int id;
        const char* label;
        wxPoint pos;
    };
    // The tab order: rows top to bottom, each left to right, the group box first.
    const Expected expected[] = {
        {"groupBox", 1009, "Options", {16, 16}},
        {"WxStaticText1", 1002, "Directory:", {40, 40}},
        {"edtSourceDirectory", 1003, nullptr, {136, 40}},
        {"btDirectory", 1001, nullptr, {288, 35}},
        {"WxStaticText2", 1004, "Source Name:", {40, 72}},
        {"edtSourceName", 1006, "IMG", {136, 72}},
        {"WxStaticText3", 1005, "Rename to:", {40, 104}},
        {"edtRenameTo", 1007, "NEWNAME", {136, 104}},
        {"listCtrl", 1008, nullptr, {30, 136}},
        {"btPreview", 1011, "Preview", {16, 352}},
        {"btListFile", 1013, "List Files", {96, 352}},
        {"WxCancel", wxID_CANCEL, "Cancel", {192, 352}},
        {"btOK", wxID_OK, "OK", {272, 352}},
    };
    // Built directly with no parent and never shown; its children exist in creation order, which
    // the table mirrors.
    tmRenameDlg dialog(nullptr, "Rename");
    EXPECT_EQ(dialog.GetId(), 1);
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetTitle(), "Rename");
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(dialog.HasFlag(wxDIALOG_NO_PARENT));

    const wxWindowList& children = dialog.GetChildren();
    // Sizes are asserted equal first, so expected[i++] below cannot run past the table.
    ASSERT_EQ(children.size(), std::size(expected));
    size_t i = 0;
    for (wxWindow* child : children) {
        const Expected& e = expected[i++];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(child->GetName(), e.name);
        EXPECT_EQ(child->GetId(), e.id);
        EXPECT_EQ(child->GetPosition(), e.pos);
        EXPECT_EQ(child->GetFont().GetPointSize(), 8);
        // Text controls are skipped here; their contents are checked through GetValue below.
        if (e.label && !dynamic_cast<wxTextCtrl*>(child)) {
            EXPECT_EQ(child->GetLabel(), e.label);
        }
    }
    EXPECT_EQ(dialog.m_RenameTo->GetValue(), "NEWNAME");
    EXPECT_EQ(dialog.m_SourceName->GetValue(), "IMG");
    // The default directory is the working directory SetUp chose.
    EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), m_Dir);

    wxListItem column;
    // Without this mask GetColumn would not fill in the text and width read below.
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_EQ(dialog.m_List->GetColumnCount(), 2);
    ASSERT_TRUE(dialog.m_List->GetColumn(0, column));
    EXPECT_EQ(column.GetText(), "Old Name");
    EXPECT_EQ(column.GetWidth(), 150);
    ASSERT_TRUE(dialog.m_List->GetColumn(1, column));
    EXPECT_EQ(column.GetText(), "New Name");
    EXPECT_EQ(column.GetWidth(), 200);
    EXPECT_TRUE(dialog.m_List->HasFlag(wxLC_REPORT));

    EXPECT_EQ(dialog.m_Directory->GetBitmapLabel().GetSize(), wxSize(16, 15));
}

TEST_F(RenameDialogTest, ListFilesShowsEveryPlainFileAndPreviewOnlyMatches) {
    MakeFiles(m_Dir,
              {"IMG_0001.JPG", "img_0003.jpg", "IMGIMG.png", "holiday_IMG.png", ".IMG_hidden"});
    // A folder whose name matches, and a matching file inside it, test that folders are not listed
    // and the walk does not descend.
    fs::create_directory(m_Dir + "/IMG_folder");
    MakeFiles(m_Dir + "/IMG_folder", {"IMG_inner.JPG"});
    // Snapshot of the directory, to prove that listing and previewing rename nothing.
    const std::set<std::string> before = Entries(m_Dir);

    // Every row goes in at the top: the list shows the walk reversed.
    Rows plain;
    // Inserting at the front reproduces the reversal; "---" is what List Files shows as the new
    // name.
    for (const std::string& name : WalkOrder(m_Dir))
        plain.insert(plain.begin(), Row(name, "---"));
    Rows preview;
    for (const std::string& name : WalkOrder(m_Dir)) {
        // An empty result means no match, so the row is left out of the preview.
        if (auto newName = batchrename::NewName(name, "IMG", "NEWNAME"))
            preview.insert(preview.begin(), Row(name, *newName));
    }
    // Five files but four rows: the listing leaves one file out. Three previews: "img_0003.jpg"
    // does not match because the match is case-sensitive.
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(preview.size(), 3u);
    // "IMGIMG.png" becomes "NEWNAMEIMG.png", so only the first "IMG" is replaced, and
    // "holiday_IMG.png" shows a match need not start the name.
    const std::set<Row> expectedPreview = {{"IMG_0001.JPG", "NEWNAME_0001.JPG"},
                                           {"IMGIMG.png", "NEWNAMEIMG.png"},
                                           {"holiday_IMG.png", "holiday_NEWNAME.png"}};

    // wxTEST_DIALOG fails the test if the tool returns without showing a tmRenameDlg.
    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), m_Dir);
                      EXPECT_EQ(ListedRows(dialog), plain); // listed when the dialog starts

                      Click(dialog, tmRenameDlg::ID_BTPREVIEW);
                      EXPECT_EQ(ListedRows(dialog), preview);
                      // Compared as a set as well, because the order alone depends on the
                      // directory.
                      EXPECT_EQ(std::set<Row>(preview.begin(), preview.end()), expectedPreview);

                      // List Files ignores the source name.
                      dialog.m_SourceName->SetValue("nothing matches this");
                      // With a source name that matches nothing, the list still shows all four
                      // files.
                      Click(dialog, tmRenameDlg::ID_BTLISTFILE);
                      EXPECT_EQ(ListedRows(dialog), plain);

                      // Cancel hides the dialog, so the driver returns its return code rather than
                      // wxID_CANCEL by default.
                      Click(dialog, wxID_CANCEL);
                      EXPECT_FALSE(dialog.IsShown());
                  }));
    // Listing and previewing leave the directory exactly as it was.
    EXPECT_EQ(Entries(m_Dir), before);
}

TEST_F(RenameDialogTest, OkRenamesThePreviewedFilesAndReportsTheCount) {
    MakeFiles(m_Dir, {"IMG_0001.JPG", "IMG_0002.JPG", "img_0003.jpg", ".IMG_hidden"});
    fs::create_directory(m_Dir + "/IMG_folder");

    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      // OK without a preview uses the default fields, "IMG" to "NEWNAME".
                      Click(dialog, wxID_OK);
                      EXPECT_FALSE(dialog.IsShown()) << "OK closes the dialog";
                      // The list is emptied once the rename has run.
                      EXPECT_EQ(dialog.m_List->GetItemCount(), 0);
                  }),
                  ExpectMessage("2 files are renamed!", "Rename Done"));

    // Two renamed: the lowercase file does not match, and the hidden file and the folder keep
    // their names.
    EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"NEWNAME_0001.JPG", "NEWNAME_0002.JPG",
                                                     "img_0003.jpg", ".IMG_hidden", "IMG_folder"}));
    // Each file still holds its old name as content, so it was moved rather than created anew.
    EXPECT_EQ(Contents(m_Dir + "/NEWNAME_0001.JPG"), "IMG_0001.JPG");
    EXPECT_EQ(Contents(m_Dir + "/NEWNAME_0002.JPG"), "IMG_0002.JPG");
}

// A rename that stops part-way tells how many files already carry their new names. In a sticky
// folder an ordinary user may rename only their own files: one of root's stops the run.
TEST_F(RenameDialogTest, ARenameStoppedPartWaySaysHowManyFilesWereRenamed) {
    // Giving files to another owner needs chown, which only root may do here.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    MakeFiles(m_Dir, {"IMG_a", "IMG_b", "IMG_c", "IMG_d", "IMG_root"});
    for (const char* mine : {"IMG_a", "IMG_b", "IMG_c", "IMG_d"})
        ASSERT_EQ(chown((m_Dir + "/" + mine).c_str(), 65534, 65534), 0);
    // 01777 is the sticky bit plus full rights for everyone, so the other user may rename its own
    // files but not root's.
    ASSERT_EQ(chmod(m_Dir.c_str(), 01777), 0);

    wxString message, caption;
    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      // Only the filesystem identity changes, and only for the click; setfsuid
                      // returns the previous value, which is restored at once so cleanup runs as
                      // root.
                      const int previous = setfsuid(65534);
                      Click(dialog, wxID_OK);
                      setfsuid(previous);
                      EXPECT_FALSE(dialog.IsShown());
                  }),
                  KeepMessage(&message, &caption));

    // Counted afterwards, because how many files are renamed before the root-owned one stops the
    // run depends on the directory order; rfind at 0 is a prefix test.
    int renamed = 0;
    for (const std::string& name : Entries(m_Dir))
        renamed += name.rfind("NEWNAME", 0) == 0;
    EXPECT_TRUE(Entries(m_Dir).count("IMG_root")) << "root's file kept its name";
    // The count in the message must equal the files that really carry new names.
    EXPECT_EQ(message, wxString::Format(
                           "Error: Renaming failed!\n%d files had already been renamed.", renamed));
    EXPECT_EQ(caption, "Rename Error");
}

TEST_F(RenameDialogTest, OkRenamesInTheDirectoryItPreviewedEvenForARelativePath) {
    // Entering "sub" twice would land in sub/sub: the rename must act on what was listed.
    const std::string sub = m_Dir + "/sub";
    // The nested "sub/sub" folder catches a second resolution of the relative path from inside
    // "sub".
    fs::create_directories(sub + "/sub");
    MakeFiles(sub, {"IMG_1.JPG"});
    MakeFiles(sub + "/sub", {"IMG_2.JPG"});
    MakeFiles(m_Dir, {"IMG_3.JPG"});

    // "sub" is relative to the working directory, m_Dir; OK lists and renames there in one go.
    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      Fill(dialog, "sub", "IMG", "NEW");
                      Click(dialog, wxID_OK);
                  }),
                  ExpectMessage("1 files are renamed!", "Rename Done"));

    // Only "IMG_1.JPG" is renamed, matching the count of one in the message.
    EXPECT_EQ(Entries(sub), (std::set<std::string>{"NEW_1.JPG", "sub"}));
    EXPECT_EQ(Entries(sub + "/sub"), (std::set<std::string>{"IMG_2.JPG"}));
    // The file in m_Dir keeps its name, so the rename did not act on the working directory either.
    EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"IMG_3.JPG", "sub"}));
    // The program's working folder is where it was, not the renamed one.
    EXPECT_EQ(wxGetCwd(), wxString(m_Dir));
}

TEST_F(RenameDialogTest, NoMatchingFileRenamesNothingAndSaysSo) {
    // "img.jpg" does not match "IMG" because of case, so nothing matches.
    MakeFiles(m_Dir, {"a.txt", "img.jpg"});
    wxTEST_DIALOG(RunRenameTool(),
                  DriveRenameDialog([&](tmRenameDlg& dialog) { Click(dialog, wxID_OK); }),
                  ExpectMessage("0 files are renamed!", "Rename Done"));
    EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"a.txt", "img.jpg"}));
}

TEST_F(RenameDialogTest, TakenNewNameRenamesNothingAndKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* source;
        const char* replacement;
    };
    // "two files coinciding": "Ax.txt" and "xA.txt" with "A" removed both become "x.txt". "a
    // hidden file": "IMG.cfg" would become the existing ".cfg". "the file's own name": IMG to IMG
    // gives a name that already exists.
    const Case cases[] = {
        {"an existing file",
         {"IMG_0001.JPG", "IMG_0002.JPG", "NEWNAME_0002.JPG"},
         {},
         "IMG",
         "NEWNAME"},
        {"the file's own name", {"IMG_0001.JPG"}, {}, "IMG", "IMG"},
        {"two files coinciding", {"Ax.txt", "xA.txt", "b.txt"}, {}, "A", ""},
        {"an existing folder", {"IMG_0001.JPG"}, {"NEWNAME_0001.JPG"}, "IMG", "NEWNAME"},
        {"a hidden file", {"IMG.cfg", ".cfg"}, {}, "IMG", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so files from one case cannot make another one collide.
        const std::string dir = MakeTempDir("rename-taken");
        for (const char* file : c.files)
            MakeFiles(dir, {file});
        for (const char* folder : c.folders)
            fs::create_directory(dir + "/" + folder);
        const std::set<std::string> before = Entries(dir);

        wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                          // The directory is given explicitly, since dir is not the working
                          // directory.
                          Fill(dialog, dir, c.source, c.replacement);
                          Click(dialog, wxID_OK);
                          // After the warning the dialog stays up with the preview, so the user
                          // can change the names and try again.
                          EXPECT_TRUE(dialog.IsShown()) << "the dialog stays open";
                          EXPECT_GT(dialog.m_List->GetItemCount(), 0) << "with the preview";
                          Click(dialog, wxID_CANCEL);
                      }),
                      ExpectMessage(kTakenMessage, "File Name Exists!"));
        EXPECT_EQ(Entries(dir), before);
        // RunRenameTool opens a new document each time; closing them keeps one case's windows out
        // of the next.
        CloseAllDocuments();
    }
}

TEST_F(RenameDialogTest, SeparatorsAndUnusableNamesAreRefusedBeforeRenaming) {
    struct Case {
        std::string source;
        std::string replacement;
        const char* part; // what the message must name
    };
    // Every case would also rename "IMG_1" if the refusal came late.
    const Case cases[] = {
        {"IMG", "sub/", "\"/\""},
        {"IMG", "../", "\"/\""},
        {"IMG/", "x", "\"/\""},
        {"IMG", "", "\"IMG\""},
        {"IMG", ".", "\"IMG\""},
        {"IMG", "..", "\"IMG\""},
        {"IMG", std::string(300, 'x'), "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.replacement);
        const std::string dir = MakeTempDir("rename-refuse");
        // "IMG" is the file whose whole name is replaced; "IMG_1" is the file a late refusal would
        // already have renamed.
        MakeFiles(dir, {"IMG", "IMG_1"});
        fs::create_directory(dir + "/sub");
        const std::set<std::string> before = Entries(dir);

        wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                          Fill(dialog, dir, c.source, c.replacement);
                          Click(dialog, wxID_OK);
                          EXPECT_TRUE(dialog.IsShown()) << "the dialog stays open";
                          Click(dialog, wxID_CANCEL);
                      }),
                      ExpectRefusal("Invalid Name", c.part));
        EXPECT_EQ(Entries(dir), before);
        // The folder stays empty, so no file was moved into it through the separator.
        EXPECT_TRUE(Entries(dir + "/sub").empty());
        CloseAllDocuments();
    }
}

TEST_F(RenameDialogTest, CancelAndTheCloseBoxRenameNothing) {
    MakeFiles(m_Dir, {"IMG_0001.JPG"});
    // Close sends the same close request the window's close box does.
    const std::function<void(tmRenameDlg&)> ways[] = {
        [](tmRenameDlg& dialog) { Click(dialog, wxID_CANCEL); },
        [](tmRenameDlg& dialog) { EXPECT_TRUE(dialog.Close()); },
    };
    for (const auto& close : ways) {
        wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                          // Previewing first gives the dialog something it could rename.
                          Click(dialog, tmRenameDlg::ID_BTPREVIEW);
                          close(dialog);
                          EXPECT_FALSE(dialog.IsShown());
                      }));
        EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"IMG_0001.JPG"}));
    }
}

TEST_F(RenameDialogTest, MissingDirectoryResetsToTheWorkingDirectorySilently) {
    MakeFiles(m_Dir, {"IMG_here.JPG"});
    const std::string other = MakeTempDir("rename-other");
    MakeFiles(other, {"IMG_there.JPG"});

    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      dialog.m_SourceDirectory->SetValue(other);
                      // Listing another directory makes it the working directory, which the next
                      // step relies on.
                      Click(dialog, tmRenameDlg::ID_BTLISTFILE);
                      EXPECT_EQ(ListedRows(dialog), (Rows{{"IMG_there.JPG", "---"}}));

                      // The working directory is now `other`; a missing one falls back to it.
                      dialog.m_SourceDirectory->SetValue(m_Dir + "/no such folder");
                      Click(dialog, tmRenameDlg::ID_BTLISTFILE);
                      EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), other);
                      EXPECT_EQ(ListedRows(dialog), (Rows{{"IMG_there.JPG", "---"}}));

                      // An empty field falls back the same way, and Preview then shows the default
                      // rename of the file in `other`.
                      dialog.m_SourceDirectory->SetValue("");
                      Click(dialog, tmRenameDlg::ID_BTPREVIEW);
                      EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), other);
                      EXPECT_EQ(ListedRows(dialog), (Rows{{"IMG_there.JPG", "NEWNAME_there.JPG"}}));
                      Click(dialog, wxID_CANCEL);
                  }));
    EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"IMG_here.JPG"}));
    EXPECT_EQ(Entries(other), (std::set<std::string>{"IMG_there.JPG"}));
}

namespace {

// The directory chooser: checks how it was asked, then picks `choice` (or cancels when empty).
class ChooseDirectory : public wxExpectModalBase<wxDirDialog, ChooseDirectory> {
public:
    explicit ChooseDirectory(const wxString& choice) : m_Choice(choice) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override {
        EXPECT_EQ(dialog->GetMessage(), "Choose a directory");
        EXPECT_FALSE(dialog->HasFlag(wxDD_SHOW_HIDDEN));
        // Its parent is the rename dialog, whose window name is "dialog".
        EXPECT_EQ(dialog->GetParent()->GetName(), "dialog");
        if (m_Choice.empty())
            return wxID_CANCEL;
        // GTK's chooser reports a path only after the user accepted one in it; store the
        // answer where GetPath reads it.
        dialog->wxDirDialogBase::SetPath(m_Choice);
        return wxID_OK;
    }

private:
    wxString m_Choice;
};

} // namespace

TEST_F(RenameDialogTest, DirectoryButtonChoosesTheDirectoryToList) {
    MakeFiles(m_Dir, {"IMG_here.JPG"});
    const std::string other = MakeTempDir("rename-chosen");
    MakeFiles(other, {"IMG_there.JPG"});

    wxTEST_DIALOG(RunRenameTool(), DriveRenameDialog([&](tmRenameDlg& dialog) {
                      // The first chooser answers `other`: the field, the list and the working
                      // directory all follow it.
                      Click(dialog, tmRenameDlg::ID_BTDIRECTORY);
                      EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), other);
                      EXPECT_EQ(ListedRows(dialog), (Rows{{"IMG_there.JPG", "---"}}));
                      EXPECT_EQ(wxGetCwd(), other);

                      // Cancelling the chooser keeps the directory and lists it again.
                      Click(dialog, tmRenameDlg::ID_BTDIRECTORY);
                      EXPECT_EQ(dialog.m_SourceDirectory->GetValue(), other);
                      EXPECT_EQ(ListedRows(dialog), (Rows{{"IMG_there.JPG", "---"}}));
                      Click(dialog, wxID_CANCEL);
                  }),
                  ChooseDirectory(other), ChooseDirectory(""));
    // Although choosing a directory moved the working directory while the dialog ran, it is back
    // at m_Dir once the tool returns.
    EXPECT_EQ(wxGetCwd(), wxString(m_Dir));
}

namespace {

// The first tmRenameDlg among the top-level windows, or null once none is left, which the last
// test reads as the dialog having been destroyed.
tmRenameDlg* OpenRenameDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<tmRenameDlg*>(window))
            return dialog;
    return nullptr;
}

// Runs `drive` from the event loop once a rename dialog runs its modal loop.
void DriveWhenModal(std::function<void(tmRenameDlg&)> drive, int triesLeft = 500) {
    // Queued to run from the event loop, which keeps running inside ShowModal; drive and the count
    // are copied, since the lambda outlives this call.
    wxTheApp->CallAfter([drive, triesLeft] {
        tmRenameDlg* dialog = OpenRenameDialog();
        // Each try that finds no modal dialog queues another, and after 500 the test fails instead
        // of retrying forever.
        if (dialog && dialog->IsModal())
            drive(*dialog);
        else if (triesLeft > 0)
            DriveWhenModal(drive, triesLeft - 1);
        else
            ADD_FAILURE() << "the rename dialog never ran its modal loop";
    });
}

} // namespace

// Unlike the other tests, the dialog runs its real ShowModal loop, so this test exercises how it
// ends and is cleaned up.
TEST_F(RenameDialogTest, RealModalLoopEndsByTheCloseBoxAndSurvivesTheNextIdle) {
    MakeFiles(m_Dir, {"IMG_0001.JPG", "IMG_0002.JPG"});
    NewDocument();
    const int index = RenameToolIndex();
    ASSERT_GE(index, 0);

    bool driven = false;
    // driven is captured by reference; this is valid because ChooseMenu below blocks until the
    // loop has ended, still inside this scope.
    DriveWhenModal([&driven](tmRenameDlg& dialog) {
        EXPECT_TRUE(dialog.IsShown());
        Click(dialog, tmRenameDlg::ID_BTPREVIEW);
        EXPECT_EQ(dialog.m_List->GetItemCount(), 2);
        driven = true;
        dialog.Close(); // what the close box does
    });
    // Real modal dialogs are allowed only around this one call and switched off again straight
    // after it.
    AllowRealModalDialogs(true);
    ChooseMenu(kFirstAddOnId + index); // returns when the modal loop ends
    AllowRealModalDialogs(false);

    // Shows the drive ran inside the loop rather than after it.
    EXPECT_TRUE(driven);
    PumpEvents(200); // the idle after the loop is where a wrongly destroyed dialog crashes
    // No rename dialog is left among the top-level windows after the idle.
    EXPECT_EQ(OpenRenameDialog(), nullptr);
    // Closing ends the dialog like Cancel: the previewed files keep their names.
    EXPECT_EQ(Entries(m_Dir), (std::set<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
}
