// Next / Previous Image through a folder from the keyboard, the save question on the way, and
// Move to Trash.
#include "AddOnMenuId.h"
#include "EditTestSupport.h"
#include "GuiTestSupport.h"
#include "TestPaths.h"

#include "addons/adjust/Negative.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/FolderStepping.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>

namespace {

// A folder as cameras and people leave them: three photos of different sizes, notes and a file
// named as a photo that holds none.
wxString MakePhotoFolder(const std::string& where) {
    const wxString folder = wxString::FromUTF8(where);
    const struct {
        const char* name;
        int width;
    } photos[] = {{"IMG_1.png", 8}, {"IMG_2.png", 10}, {"IMG_10.png", 12}};
    for (const auto& photo : photos) {
        wxImage image(photo.width, 6);
        image.SetRGB(wxRect(0, 0, photo.width, 6), 40, 90, 160);
        EXPECT_TRUE(image.SaveFile(folder + "/" + photo.name, wxBITMAP_TYPE_PNG));
    }
    std::ofstream(std::string(folder.utf8_str()) + "/notes.txt") << "shot on the coast\n";
    std::ofstream(std::string(folder.utf8_str()) + "/broken.png") << "not a picture\n";
    return folder;
}

wxString ShownName(tmDocument* doc) {
    return wxFileName(doc->GetFilename()).GetFullName();
}

wxString StatusLine() {
    return MainFrame()->GetStatusBar()->GetStatusText(0);
}

// Presses a key on the document's canvas as the user would and waits for the events to settle.
void PressOnCanvas(tmDocument* doc, int key, int modifiers = wxMOD_NONE) {
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    PumpEvents(30);
    wxUIActionSimulator().Char(key, modifiers);
    PumpEvents(150);
}

bool SameDevice(const wxString& a, const wxString& b) {
    struct stat first, second;
    return ::stat(a.fn_str(), &first) == 0 && ::stat(b.fn_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// Answers the save question, checking it names the shown image.
Drive<wxMessageDialog> AnswerSaveQuestion(const wxString& name, int answer) {
    return Drive<wxMessageDialog>([name, answer](wxMessageDialog& box) {
        EXPECT_EQ(box.GetMessage(), "Do you want to save changes to " + name + "?");
        return answer;
    });
}

Drive<wxMessageDialog> AnswerTrashQuestion(const wxString& name, int answer) {
    return Drive<wxMessageDialog>([name, answer](wxMessageDialog& box) {
        EXPECT_EQ(box.GetMessage(), "Move \"" + name + "\" to the trash?");
        EXPECT_EQ(box.GetCaption(), "Move to Trash");
        EXPECT_TRUE(box.GetMessageDialogStyle() & wxNO_DEFAULT);
        return answer;
    });
}

} // namespace

using FolderStepTest = GuiTest;

TEST_F(FolderStepTest, KeysStepThroughThePhotosInFileManagerOrderAndStopAtTheEnds) {
    const wxString folder = MakePhotoFolder(MakeTempDir("steps"));
    tmDocument* doc = OpenDocument(folder + "/IMG_1.png");
    ASSERT_NE(doc, nullptr);
    CMirovaView* view = ViewOf(doc);
    struct Step {
        int key;
        int modifiers;
        const char* shown;  // the file shown after the key
        int width;          // its picture's width
        const char* status; // the status line, when the step met an end
    };
    const Step steps[] = {
        {' ', wxMOD_NONE, "IMG_2.png", 10, nullptr},
        {' ', wxMOD_NONE, "IMG_10.png", 12, nullptr},
        {' ', wxMOD_NONE, "IMG_10.png", 12, kLastImageText},
        {WXK_BACK, wxMOD_NONE, "IMG_2.png", 10, nullptr},
        {WXK_LEFT, wxMOD_ALT, "IMG_1.png", 8, nullptr},
        {WXK_BACK, wxMOD_NONE, "IMG_1.png", 8, kFirstImageText},
        {WXK_RIGHT, wxMOD_ALT, "IMG_2.png", 10, nullptr},
        {WXK_RIGHT, wxMOD_ALT, "IMG_10.png", 12, nullptr},
        {WXK_RIGHT, wxMOD_ALT, "IMG_10.png", 12, kLastImageText},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(wxString::Format("key %d to %s", step.key, step.shown).ToStdString());
        MainFrame()->SetStatusText("", 0);
        PressOnCanvas(doc, step.key, step.modifiers);
        // The same document and window, now naming the other file in its tab and the title.
        ASSERT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
        ASSERT_EQ(ViewOf(doc), view);
        EXPECT_EQ(ShownName(doc), step.shown);
        EXPECT_EQ(view->m_Frame->GetTitle(), step.shown);
        EXPECT_EQ(MainFrame()->GetTitle(), MainTitleFor(step.shown));
        EXPECT_EQ(doc->m_ImageHandler.m_Current.GetWidth(), step.width);
        EXPECT_EQ(doc->m_ImageHandler.m_Base.GetWidth(), step.width);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(StatusLine(), step.status ? wxString(step.status) : wxString());
    }
}

TEST_F(FolderStepTest, AModifiedImageAsksFirstAndTheStepStartsAFreshHistory) {
    struct Case {
        int answer;
        const char* shown;  // after the step
        bool savedNegative; // IMG_1.png on disk holds the changed picture
    };
    const Case cases[] = {{wxID_CANCEL, "IMG_1.png", false},
                          {wxID_NO, "IMG_2.png", false},
                          {wxID_YES, "IMG_2.png", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const wxString folder = MakePhotoFolder(MakeTempDir("steps-ask"));
        tmDocument* doc = OpenDocument(folder + "/IMG_1.png");
        ASSERT_NE(doc, nullptr);
        ChooseMenu(MenuIdOf<tmNegativeEffect>());
        ASSERT_TRUE(doc->IsModified());
        ASSERT_TRUE(doc->GetCommandProcessor()->CanUndo());
        wxTEST_DIALOG(ChooseMenu(kNextImageId), AnswerSaveQuestion("IMG_1.png", c.answer));
        EXPECT_EQ(ShownName(doc), c.shown);
        const bool stepped = c.answer != wxID_CANCEL;
        // A step leaves nothing to undo; Cancel keeps the change and its undo.
        EXPECT_EQ(doc->IsModified(), !stepped);
        EXPECT_EQ(doc->GetCommandProcessor()->CanUndo(), !stepped);
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), stepped ? 0 : 1);
        const unsigned char red = c.savedNegative ? (unsigned char)(255 - 40) : (unsigned char)(40);
        wxImage onDisk(folder + "/IMG_1.png");
        ASSERT_TRUE(onDisk.IsOk());
        EXPECT_EQ(onDisk.GetRed(0, 0), red);
        if (stepped) {
            // Undo has nothing to take back into the other picture.
            ChooseMenu(wxID_UNDO);
            EXPECT_EQ(doc->m_ImageHandler.m_Current.GetRed(0, 0), 40);
            EXPECT_EQ(ShownName(doc), "IMG_2.png");
        }
        CloseAllDocuments();
    }
}

TEST_F(FolderStepTest, TheSaveQuestionRunsItsRealModalLoopAndReturnSaves) {
    const wxString folder = MakePhotoFolder(MakeTempDir("steps-real"));
    tmDocument* doc = OpenDocument(folder + "/IMG_1.png");
    ASSERT_NE(doc, nullptr);
    ChooseMenu(MenuIdOf<tmNegativeEffect>());
    ASSERT_TRUE(doc->IsModified());
    EXPECT_EQ(RunWithRealMessageBox([] { ChooseMenu(kNextImageId); }),
              "Do you want to save changes to IMG_1.png?");
    EXPECT_EQ(ShownName(doc), "IMG_2.png");
    EXPECT_EQ(wxImage(folder + "/IMG_1.png").GetRed(0, 0), 255 - 40);
}

TEST_F(FolderStepTest, ImagesWithoutAFileOfTheirOwnOfferNeitherStepNorTrash) {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    wxMenuBar* bar = ViewOf(doc)->m_Frame->GetMenuBar();
    ViewOf(doc)->m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(30);
    for (int id : {kNextImageId, kPreviousImageId, kMoveToTrashId}) {
        ASSERT_NE(bar->FindItem(id), nullptr) << id;
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
        // Sent anyway (no dialog may come: the harness fails on one).
        ChooseMenu(id);
    }
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);

    const wxString folder = MakePhotoFolder(MakeTempDir("steps-enabled"));
    tmDocument* opened = OpenDocument(folder + "/IMG_2.png");
    ASSERT_NE(opened, nullptr);
    ViewOf(opened)->m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(30);
    for (int id : {kNextImageId, kPreviousImageId, kMoveToTrashId})
        EXPECT_TRUE(ViewOf(opened)->m_Frame->GetMenuBar()->IsEnabled(id)) << id;
}

TEST_F(FolderStepTest, TrashAsksAndNoKeepsTheFile) {
    const wxString folder = MakePhotoFolder(MakeTempDir("trash-no"));
    tmDocument* doc = OpenDocument(folder + "/IMG_2.png");
    ASSERT_NE(doc, nullptr);
    wxTEST_DIALOG(PressOnCanvas(doc, WXK_DELETE), AnswerTrashQuestion("IMG_2.png", wxID_NO));
    EXPECT_TRUE(wxFileExists(folder + "/IMG_2.png"));
    EXPECT_EQ(ShownName(doc), "IMG_2.png");
    // Return in the real box is No as well: the safe answer is the default.
    EXPECT_EQ(RunWithRealMessageBox([] { ChooseMenu(kMoveToTrashId); }),
              "Move \"IMG_2.png\" to the trash?");
    EXPECT_TRUE(wxFileExists(folder + "/IMG_2.png"));
    EXPECT_EQ(ShownName(doc), "IMG_2.png");
}

TEST_F(FolderStepTest, TrashMovesTheFileIntoTheTrashAndShowsTheNextPhoto) {
    // The harness gives the program a data folder of its own, so this trash is the test's.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const wxString folder = MakePhotoFolder(MakeTempDir("trash-yes"));
    if (!SameDevice(folder, wxGetHomeDir()))
        GTEST_SKIP() << "the temporary folder lies outside the home file system: no trash there";
    const wxString trash = wxString::FromUTF8(data) + "/Trash/files/";
    struct Step {
        const char* trashed;
        const char* shown; // after it; empty when the window closed
    };
    // The next one, the previous one after the last, none after the only one; the broken file
    // and the notes are never shown nor trashed.
    const Step steps[] = {
        {"IMG_2.png", "IMG_10.png"}, {"IMG_10.png", "IMG_1.png"}, {"IMG_1.png", ""}};
    tmDocument* doc = OpenDocument(folder + "/IMG_2.png");
    ASSERT_NE(doc, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trashed);
        wxRemoveFile(trash + step.trashed);
        ASSERT_EQ(ShownName(doc), step.trashed);
        wxTEST_DIALOG(ChooseMenu(kMoveToTrashId), AnswerTrashQuestion(step.trashed, wxID_YES));
        PumpEvents(50);
        EXPECT_FALSE(wxFileExists(folder + "/" + step.trashed));
        EXPECT_TRUE(wxFileExists(trash + step.trashed));
        if (*step.shown) {
            EXPECT_EQ(ShownName(doc), step.shown);
            EXPECT_EQ(DocManager()->GetDocuments().GetCount(), 1u);
        } else {
            EXPECT_TRUE(WaitUntil([] { return DocManager()->GetDocuments().GetCount() == 0; }));
        }
    }
    EXPECT_TRUE(wxFileExists(folder + "/broken.png"));
    EXPECT_TRUE(wxFileExists(folder + "/notes.txt"));
}

TEST_F(FolderStepTest, WhereThereIsNoTrashTheFileStaysAndAMessageSaysSo) {
    // glib makes no trash on a system mount such as /dev/shm for a home elsewhere.
    if (!wxDirExists("/dev/shm") || SameDevice("/dev/shm", wxGetHomeDir()))
        GTEST_SKIP() << "no folder outside the home file system on a mount without a trash";
    const std::string where = "/dev/shm/tm-trash-XXXXXX";
    std::string pattern = where;
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const wxString folder = MakePhotoFolder(pattern);
    tmDocument* doc = OpenDocument(folder + "/IMG_1.png");
    ASSERT_NE(doc, nullptr);
    wxString refusal;
    wxTEST_DIALOG(ChooseMenu(kMoveToTrashId), AnswerTrashQuestion("IMG_1.png", wxID_YES),
                  KeepMessage(&refusal));
    EXPECT_TRUE(refusal.StartsWith("\"IMG_1.png\" was not moved: there is no trash where it "
                                   "lies, and it is not deleted instead."))
        << refusal;
    EXPECT_TRUE(wxFileExists(folder + "/IMG_1.png"));
    EXPECT_EQ(ShownName(doc), "IMG_1.png");
    CloseAllDocuments();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// After a step the next photo the same way is read while this one is shown; a file changed after
// it was read shows as it is now.
TEST_F(FolderStepTest, TheNextPhotoTheSameWayIsReadAheadAndAChangedOneShowsAsItIsNow) {
    const wxString folder = MakePhotoFolder(MakeTempDir("read-ahead-steps"));
    tmDocument* doc = OpenDocument(folder + "/IMG_1.png");
    ASSERT_NE(doc, nullptr);
    const auto readAheadOf = [doc] {
        for (int i = 0; i < 200 && doc->NeighbourReadAhead().Target().empty(); ++i)
            PumpEvents(20);
        return wxFileName(doc->NeighbourReadAhead().Target()).GetFullName();
    };

    PressOnCanvas(doc, ' ');
    ASSERT_EQ(ShownName(doc), "IMG_2.png");
    EXPECT_EQ(readAheadOf(), "IMG_10.png");
    PressOnCanvas(doc, ' ');
    EXPECT_EQ(ShownName(doc), "IMG_10.png");
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetWidth(), 12);

    PressOnCanvas(doc, WXK_BACK);
    ASSERT_EQ(ShownName(doc), "IMG_2.png");
    EXPECT_EQ(readAheadOf(), "IMG_1.png");
    wxImage changed(20, 6);
    ASSERT_TRUE(changed.SaveFile(folder + "/IMG_1.png", wxBITMAP_TYPE_PNG));
    PressOnCanvas(doc, WXK_BACK);
    EXPECT_EQ(ShownName(doc), "IMG_1.png");
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetWidth(), 20);
}
