// The ten parameterless operations on real document windows: their menus, running them from the
// menu bar, undo and redo through the Edit menu and the keyboard, and documents without a picture.
#include "AddOnCatalogue.h"
#include "EditTestSupport.h"

#include "addons/adjust/Mirror.h"
#include "addons/adjust/Negative.h"
#include "addons/effects/Tint.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"
#include "SamePicture.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <wx/cmdproc.h>
#include <wx/dir.h>
#include <wx/docmdi.h>
#include <wx/menu.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <wx/mstream.h>
#include <random>
#include <vector>

namespace {

wxMenu* MenuTitled(wxMenuBar* bar, const wxString& title) {
    const int at = bar->FindMenu(title);
    return at == wxNOT_FOUND ? nullptr : bar->GetMenu(size_t(at));
}

// A picture with alpha whose every operation changes it: random colours, not square.
wxImage Picture() {
    wxImage image(48, 30, false);
    std::mt19937 rng(17);
    for (size_t i = 0; i < 48 * 30 * 3; ++i)
        image.GetData()[i] = uint8_t(rng());
    image.SetAlpha();
    for (size_t i = 0; i < 48 * 30; ++i)
        image.GetAlpha()[i] = uint8_t(rng());
    return image;
}
using testpictures::SamePixels;

cAddOnBase* AddOnOf(int id) {
    return MainFrame()->GetAddOnHandler()->Get(id - kFirstAddOnId);
}

// What the add-on makes of the image, applied directly.
wxImage Applied(int id, const wxImage& image) {
    tmImage work = image;
    tmAddOnCommand record;
    AddOnOf(id)->Apply(&work, &record);
    return work;
}

// The parameterless operations, in menu order.
std::vector<const addoncatalogue::AddOn*> Operations() {
    return addoncatalogue::OfKind(addoncatalogue::Kind::kPlain);
}

std::vector<int> OperationIds() {
    std::vector<int> ids;
    for (const addoncatalogue::AddOn* row : Operations())
        ids.push_back(row->MenuId());
    return ids;
}

// A menu's labels as the catalogue says the registry builds it.
std::vector<wxString> ExpectedLabels(int category) {
    std::vector<wxString> labels;
    for (const addoncatalogue::AddOn* row : addoncatalogue::InMenu(category))
        labels.push_back(row->label);
    return labels;
}

class PixelOpsMenuTest : public GuiTest {
protected:
    tmDocument* OpenPicture() {
        m_Picture = Picture();
        tmDocument* doc = OpenDocument(WriteTempImage(m_Picture, "pixelops.png"));
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    static const wxImage& Current(tmDocument* doc) { return doc->m_ImageHandler.m_Current; }
    static wxString UndoLabel() {
        wxMenuItem* undo = ActiveMenuBar()->FindItem(wxID_UNDO);
        return undo ? undo->GetItemLabel() : wxString();
    }
    wxImage m_Picture;
};

} // namespace

TEST_F(PixelOpsMenuTest, DocumentMenuBarHoldsTheOperationsInTableOrder) {
    ASSERT_NE(OpenPicture(), nullptr);
    wxMenuBar* bar = ActiveMenuBar();
    ASSERT_NE(bar, MainFrame()->GetMenuBar());
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    EXPECT_EQ(titles, (std::vector<wxString>{"&File", "&Edit", "&View", "&Image", "&Effect",
                                             "&Tools", "&Help"}));

    const wxMenuItemList& edit = MenuTitled(bar, "&Edit")->GetMenuItems();
    ASSERT_GE(edit.size(), 3u);
    EXPECT_EQ(edit[0]->GetId(), wxID_UNDO);
    EXPECT_EQ(edit[1]->GetId(), wxID_REDO);
    EXPECT_TRUE(edit[2]->IsSeparator());
    EXPECT_FALSE(edit[0]->IsEnabled()); // nothing to undo yet

    EXPECT_EQ(MenuLabels(MenuTitled(bar, "&Image")), ExpectedLabels(cAddOnHandler::kImage));
    EXPECT_EQ(MenuLabels(MenuTitled(bar, "&Effect")), ExpectedLabels(cAddOnHandler::kEffect));

    // Identifiers are 15000 + the registry index of the catalogue.
    for (const addoncatalogue::AddOn* row : Operations()) {
        const int id = row->MenuId();
        EXPECT_TRUE(addoncatalogue::IsOf(*row, AddOnOf(id)));
        ASSERT_NE(bar->FindItem(id), nullptr) << id;
        EXPECT_EQ(bar->GetLabel(id), row->label);
        // The canvas popup menu holds those flagged for it (none of them).
        EXPECT_EQ(MainFrame()->CanvasPopupMenu()->FindItem(id) != nullptr, row->popup) << id;
    }
}

TEST_F(PixelOpsMenuTest, NegativeFromTheMenuThenUndoAndRedoThroughTheEditMenu) {
    tmDocument* doc = OpenPicture();
    ASSERT_NE(doc, nullptr);
    const int negative = MenuIdOf<tmNegativeEffect>();
    ChooseMenu(negative);
    ASSERT_TRUE(Current(doc).IsOk());
    EXPECT_FALSE(SamePixels(Current(doc), m_Picture));
    EXPECT_TRUE(SamePixels(Current(doc), Applied(negative, m_Picture)));
    EXPECT_TRUE(doc->IsModified());
    // The processor names the change by its label ("&Undo Negative" with its accelerator text).
    EXPECT_NE(UndoLabel().Find("Negative"), wxNOT_FOUND) << UndoLabel();
    EXPECT_TRUE(ActiveMenuBar()->IsEnabled(wxID_UNDO));
    EXPECT_FALSE(ActiveMenuBar()->IsEnabled(wxID_REDO));

    ChooseMenu(wxID_UNDO);
    EXPECT_TRUE(SamePixels(Current(doc), m_Picture));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(ActiveMenuBar()->IsEnabled(wxID_REDO));
    EXPECT_NE(ActiveMenuBar()->FindItem(wxID_REDO)->GetItemLabel().Find("Negative"), wxNOT_FOUND);

    ChooseMenu(wxID_REDO);
    EXPECT_TRUE(SamePixels(Current(doc), Applied(negative, m_Picture)));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(PixelOpsMenuTest, EveryOperationFromItsMenuItemAndBackByUndo) {
    tmDocument* doc = OpenPicture();
    ASSERT_NE(doc, nullptr);
    wxImage expected = m_Picture;
    std::vector<wxImage> history{expected};
    for (int id : OperationIds()) {
        ChooseMenu(id);
        expected = Applied(id, expected);
        history.push_back(expected);
        EXPECT_TRUE(SamePixels(Current(doc), expected)) << AddOnOf(id)->m_Name;
        EXPECT_NE(UndoLabel().Find(AddOnOf(id)->m_Name), wxNOT_FOUND) << UndoLabel();
    }
    const int count = int(OperationIds().size());
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), count);
    for (int k = count - 1; k >= 0; --k) {
        ChooseMenu(wxID_UNDO);
        EXPECT_TRUE(SamePixels(Current(doc), history[size_t(k)])) << "after undo to " << k;
    }
    EXPECT_TRUE(SamePixels(doc->m_ImageHandler.m_Base, m_Picture));
}

TEST_F(PixelOpsMenuTest, ControlZUndoesOnce) {
    tmDocument* doc = OpenPicture();
    ASSERT_NE(doc, nullptr);
    ChooseMenu(MenuIdOf<tmMirrorHorizontal>());
    ChooseMenu(MenuIdOf<tmTintBlue>());
    const wxImage mirrored = Applied(MenuIdOf<tmMirrorHorizontal>(), m_Picture);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    wxUIActionSimulator sim;
    sim.MouseMove(canvas->ClientToScreen(wxPoint(100, 100)));
    PumpEvents(50);
    sim.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(WaitUntil([&] { return doc->m_CommandHandler.GetCount() == 1; }, 2000));
    PumpEvents(100);
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1); // one key press, one undo
    EXPECT_TRUE(SamePixels(Current(doc), mirrored));
}

namespace {

// Every operation, undo and redo on each file (all of which hold no readable image): the
// document stays without a picture and nothing breaks.
void RunOperationsOnFilesWithoutPicture(const wxArrayString& files) {
    ASSERT_FALSE(files.empty());
    for (const wxString& file : files) {
        SCOPED_TRACE(file.ToStdString());
        tmDocument* doc = nullptr;
        // It opens after its one "cannot be opened" message.
        wxTEST_DIALOG(doc = OpenDocument(file),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Open Error"));
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->m_ImageHandler.m_Current.IsOk());
        for (int id : OperationIds())
            ChooseMenu(id);
        ChooseMenu(wxID_UNDO);
        ChooseMenu(wxID_REDO);
        EXPECT_FALSE(doc->m_ImageHandler.m_Current.IsOk());
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
        EXPECT_FALSE(doc->IsModified());
        CloseAllDocuments();
    }
}

// Files that claim to be PNG images and are not readable ones, made from a good picture.
wxArrayString MadeCorruptFiles() {
    wxImage good(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            good.SetRGB(x, y, uint8_t(x * 16), uint8_t(y * 20), 99);
    wxMemoryOutputStream encoded;
    EXPECT_TRUE(good.SaveFile(encoded, wxBITMAP_TYPE_PNG));
    std::string png(encoded.GetSize(), '\0');
    encoded.CopyTo(png.data(), png.size());
    std::string badSignature = png, badHeaderCrc = png;
    badSignature[1] ^= 0x20;
    badHeaderCrc[29] ^= 0xFF; // the first byte of the header chunk's check sum
    const std::pair<const char*, std::string> cases[] = {
        {"empty.png", ""},
        {"text.png", "this is not a picture\n"},
        {"signature-only.png", png.substr(0, 8)},
        {"header-only.png", png.substr(0, 33)},
        {"half.png", png.substr(0, png.size() / 2)},
        {"bad-signature.png", badSignature},
        {"bad-header-crc.png", badHeaderCrc},
    };
    const wxString dir = MakeTempDir("corrupt-made");
    wxArrayString files;
    for (const auto& [name, bytes] : cases) {
        const wxString path = dir + "/" + name;
        std::ofstream(path.utf8_string(), std::ios::binary) << bytes;
        files.push_back(path);
    }
    return files;
}

} // namespace

TEST_F(PixelOpsMenuTest, OperationsOnCorruptFilesChangeNothingAndDoNotCrash) {
    TM_NEEDS_CORPUS();
    wxArrayString files;
    wxDir::GetAllFiles(PngSuiteDir() + "/png", &files, "x*.png", wxDIR_FILES);
    RunOperationsOnFilesWithoutPicture(files);
}

TEST_F(PixelOpsMenuTest, OperationsOnMadeCorruptFilesChangeNothingAndDoNotCrash) {
    RunOperationsOnFilesWithoutPicture(MadeCorruptFiles());
}

TEST_F(PixelOpsMenuTest, WebsiteFromADocumentWindowStillReachesTheMainFrame) {
    tmDocument* doc = OpenPicture();
    ASSERT_NE(doc, nullptr);
    int reached = 0;
    // Bound handlers come before the frame's own, so the browser is never started.
    auto count = [&](wxCommandEvent&) { ++reached; };
    MainFrame()->Bind(wxEVT_MENU, count, tmFrame::kWebsiteId);
    ChooseMenu(tmFrame::kWebsiteId);
    MainFrame()->Unbind(wxEVT_MENU, count, tmFrame::kWebsiteId);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(doc->GetCommandProcessor()->GetCommands().GetCount(), 0u); // no add-on ran
    EXPECT_TRUE(SamePixels(Current(doc), m_Picture));
}
