// Save on a picture opened from a file the program cannot write (a GIF) is Save As, proposing
// the same name as a PNG; Save As itself still refuses a name it cannot write.
#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "TestPaths.h"

#include <fstream>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>

namespace {

// A 2 x 1 GIF, red then blue, written byte by byte: the toolkit writes no GIF from RGB pixels.
wxString WriteGif(const wxString& dir) {
    static const unsigned char kGif[] = {
        'G',  'I', 'F',  '8',  '9', 'a',  2, 0, 1, 0, 0x80, 0, 0, // screen, 2-colour table
        0xFF, 0,   0,    0,    0,   0xFF,                         // red, blue
        0x2C, 0,   0,    0,    0,   2,    0, 1, 0, 0,             // the image, 2 x 1
        2,    2,   0x44, 0x0A, 0,   0x3B};                        // codes: clear 0 1 end
    const wxString path = dir + "/anim.gif";
    std::ofstream(path.fn_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    return path;
}

// The Save As file dialog: notes the name it proposes, then chooses `path` (the GTK chooser
// only reports names once shown).
class ChooseSaveAs : public wxExpectModalBase<wxFileDialog, ChooseSaveAs> {
public:
    ChooseSaveAs(const wxString& path, wxString* proposed) : m_Path(path), m_Proposed(proposed) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
        dialog->Show();
        WaitUntil([&] { return !dialog->GetFilename().empty(); });
        *m_Proposed = dialog->GetFilename();
        dialog->SetPath(m_Path);
        WaitUntil([&] { return dialog->GetPath() == m_Path; });
        dialog->Hide();
        return wxID_OK;
    }

private:
    wxString m_Path;
    wxString* m_Proposed;
};

bool StartsAsPng(const wxString& path) {
    std::ifstream in(path.fn_str(), std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    return in && std::string(magic + 1, 3) == "PNG";
}

} // namespace

using SaveUnwritableTest = GuiTest;

TEST_F(SaveUnwritableTest, ControlSOnAGifOpensSaveAsProposingAPng) {
    const wxString dir = MakeTempDir("save-gif");
    const wxString gif = WriteGif(dir);
    tmDocument* doc = OpenDocument(gif);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(2, 1));
    doc->Modify(true); // Save is offered for a changed picture only
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    wxUIActionSimulator sim;
    sim.MouseMove(canvas->ClientToScreen(wxPoint(20, 20)));
    PumpEvents(50);
    const wxString png = dir + "/anim.png";
    wxString proposed;
    const auto pressControlS = [&] {
        sim.Char('s', wxMOD_CONTROL);
        WaitUntil([&] { return !doc->IsModified(); });
    };
    wxTEST_DIALOG(pressControlS(), ChooseSaveAs(png, &proposed));
    EXPECT_EQ(proposed, "anim.png");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFilename(), png);
    ASSERT_TRUE(StartsAsPng(png));
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(png, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetSize(), wxSize(2, 1));
    EXPECT_EQ(saved.GetRed(0, 0), 255);
    EXPECT_EQ(saved.GetBlue(1, 0), 255);
    EXPECT_TRUE(wxFileExists(gif)) << "the GIF stays as it was";
}

TEST_F(SaveUnwritableTest, CancellingTheProposedSaveAsKeepsTheGifAsTheDocumentsFile) {
    const wxString dir = MakeTempDir("save-gif-cancel");
    const wxString gif = WriteGif(dir);
    tmDocument* doc = OpenDocument(gif);
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    wxTEST_DIALOG(EXPECT_FALSE(doc->Save()), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    EXPECT_EQ(doc->GetFilename(), gif);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(wxFileExists(dir + "/anim.png"));
}

TEST_F(SaveUnwritableTest, SaveAsToAnUnwritableNameStillSaysWhy) {
    const wxString dir = MakeTempDir("save-as-gif");
    const wxString gif = WriteGif(dir);
    tmDocument* doc = OpenDocument(gif);
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    wxString proposed, message;
    wxTEST_DIALOG(EXPECT_FALSE(doc->SaveAs()), ChooseSaveAs(dir + "/copy.gif", &proposed),
                  KeepMessage(&message));
    EXPECT_EQ(proposed, "anim.gif");
    EXPECT_NE(message.Find("supported file format"), wxNOT_FOUND) << message;
    EXPECT_FALSE(wxFileExists(dir + "/copy.gif"));
    EXPECT_EQ(doc->GetFilename(), gif);
}
