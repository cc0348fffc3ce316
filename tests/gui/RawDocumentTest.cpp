// A camera RAW file opens in the editor as a developed, upright picture, and Save on it, since
// the program writes no RAW files, is Save As proposing the same name as a JPEG.
#include "GuiTestSupport.h"

#include "model/tmDocument.h"
#include "TestPaths.h"

#include "DngFiles.h"

#include <fstream>
#include <wx/docview.h>
#include <wx/filedlg.h>

using RawDocumentTest = GuiTest;

TEST_F(RawDocumentTest, SaveOnARawPictureProposesAJpeg) {
    const std::vector<unsigned char> dng = dngfiles::MakeDng({});
    const wxString path = MakeTempDir("raw-document") + "/IMG_0042.dng";
    std::ofstream(path.fn_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(dng.data()), std::streamsize(dng.size()));
    // The document templates (the Open dialog's rows) are where the program lists RAW files.
    ASSERT_NE(DocManager()->FindTemplateForPath(path), nullptr);
    tmDocument* doc = OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(48, 64));
    doc->Modify(true);
    wxString proposed;
    wxTEST_DIALOG(EXPECT_FALSE(doc->Save()), Drive<wxFileDialog>([&](wxFileDialog& dialog) {
                      EXPECT_TRUE(dialog.HasFlag(wxFD_SAVE));
                      // The GTK chooser reports names once shown.
                      dialog.Show();
                      WaitUntil([&] { return !dialog.GetFilename().empty(); });
                      proposed = dialog.GetFilename();
                      dialog.Hide();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(proposed, "IMG_0042.jpg");
    EXPECT_EQ(doc->GetFilename(), path);
    EXPECT_TRUE(doc->IsModified());
}
