// Every dialog and message box of the program as the user sees it on screen: its real modal loop,
// its title, the texts GTK actually draws on its buttons, and that Escape still cancels. When
// TM_WALKTHROUGH_SHOTS names a folder, a picture of the screen is saved there for each window,
// so a person can look at the layout.
#include "../EditTestSupport.h"

#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/StraightenDialog.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Copy.h"
#include "addons/edit/Crop.h"
#include "addons/edit/Paste.h"
#include "addons/effects/Blur.h"
#include "addons/tools/Rename.h"
#include "addons/zoom/FullScreen.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmFrame.h"

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>
#include <wx/button.h>
#include <wx/docmdi.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// GTK's own view of a button: the text it draws and whether it swapped in a stock item. Looked
// up at run time so the tests need no GTK headers; the toolkit has loaded GTK already.
struct GtkButtonText {
    wxString text;
    bool stock = false;
};

GtkButtonText ShownText(wxButton* button) {
    using GetLabel = const char* (*)(void*);
    using GetUseStock = int (*)(void*);
    static auto getLabel = reinterpret_cast<GetLabel>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    static auto getUseStock =
        reinterpret_cast<GetUseStock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    GtkButtonText shown;
    if (!getLabel || !getUseStock || !button)
        return shown;
    const char* label = getLabel(button->GetHandle());
    shown.text = label ? wxString::FromUTF8(label) : wxString();
    shown.stock = getUseStock(button->GetHandle()) != 0;
    return shown;
}

// Saves what the screen shows now, when the run asks for pictures.
void Shoot(const wxString& name) {
    const char* dir = std::getenv("TM_WALKTHROUGH_SHOTS");
    if (!dir || !*dir)
        return;
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Drawing reaches the X server before the picture is taken.
    PumpEvents(150);
    wxExecute("import -window root " + wxString(dir) + "/" + name + ".png",
              wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

wxDialog* ModalDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window))
            if (dialog->IsModal() && dialog->IsShown())
                return dialog;
    return nullptr;
}

// Lets `action` open one dialog for real. Once the dialog is on screen and drawn, `look` runs
// inside its modal loop; then the dialog is sent Escape (retried until its loop ends). Returns
// the code the dialog ended with, or wxID_NONE when none came up.
int RunRealDialog(const std::function<void()>& action, const std::function<void(wxDialog&)>& look) {
    struct Watch : wxModalDialogHook {
        wxDialog* dialog = nullptr;
        int result = wxID_NONE;
        // The file chooser passes the hook twice on its way in: count dialogs, not entries.
        std::set<wxDialog*> shown;
        int Enter(wxDialog* d) override {
            dialog = d;
            shown.insert(d);
            return wxID_NONE;
        }
        void Exit(wxDialog* d) override {
            result = d->GetReturnCode();
            dialog = nullptr;
        }
    } watch;
    bool looked = false;
    wxTimer step;
    int ticks = 0;
    step.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxDialog* dialog = watch.dialog;
        if (!dialog)
            return;
        if (ticks > 60) {
            // Escape did not reach it: fail rather than hang the run.
            ADD_FAILURE() << "the dialog ignored Escape";
            dialog->EndModal(wxID_ABORT);
            return;
        }
        if (!looked) {
            // Give GTK a few rounds to map and paint the window before looking at it.
            if (ticks < 4)
                return;
            looked = true;
            dialog->Raise();
            dialog->SetFocus();
            look(*dialog);
            return;
        }
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    step.Start(100);
    AllowRealModalDialogs(true);
    watch.Register();
    action();
    watch.Unregister();
    AllowRealModalDialogs(false);
    step.Stop();
    PumpEvents(100);
    EXPECT_EQ(watch.shown.size(), 1u);
    EXPECT_TRUE(looked);
    EXPECT_EQ(ModalDialog(), nullptr);
    return watch.shown.empty() ? wxID_NONE : watch.result;
}

// Lets `action` show one message box for real, saves a picture of it once drawn, closes it with
// Return as a user would, and gives back its message.
wxString MessageBoxShot(const wxString& shot, const std::function<void()>& action) {
    MessageBoxWatch watch;
    wxTimer step;
    int ticks = 0;
    step.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!watch.open || ++ticks < 4)
            return;
        if (ticks == 4)
            Shoot(shot);
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    step.Start(100);
    AllowRealModalDialogs(true);
    watch.Register();
    action();
    watch.Unregister();
    AllowRealModalDialogs(false);
    step.Stop();
    PumpEvents(50);
    EXPECT_EQ(watch.shown, 1) << shot;
    EXPECT_FALSE(watch.open) << shot;
    return watch.message;
}

wxButton* ButtonNamed(wxWindow* dialog, const wxString& name) {
    return dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
}

struct ButtonText {
    const char* name;
    int id;
    const char* shown; // as GTK holds it: '&' becomes '_'
};

struct DialogCase {
    const char* shot;
    std::function<int()> menuId;
    const char* title;
    std::vector<ButtonText> buttons;
};

std::vector<DialogCase> DialogCases() {
    const std::vector<ButtonText> okCancel = {{"m_OK", wxID_OK, "OK"},
                                              {"m_Cancel", wxID_CANCEL, "_Cancel"}};
    return {
        {"dialog-blur", MenuIdOf<tmBlur>, "Blur", okCancel},
        {"dialog-brightness-contrast", MenuIdOf<tmBrightnessContrast>, "Brightness and Contrast",
         okCancel},
        {"dialog-white-balance", MenuIdOf<tmWhiteBalance>, "WhiteBalance", okCancel},
        {"dialog-resize", MenuIdOf<tmResize>, "Resize Image", okCancel},
        {"dialog-threshold", MenuIdOf<tmThresshold>, "Thresshold", okCancel},
        {"dialog-hue-saturation",
         MenuIdOf<tmHueSaturation>,
         "Hue/Saturation",
         {{"m_OK", wxID_OK, "OK"},
          {"m_Cancel", wxID_CANCEL, "_Cancel"},
          {"m_Reset", tmHueSaturationDialog::ID_RESET, "_Reset"}}},
        {"dialog-rotate-straighten",
         MenuIdOf<tmStraighten>,
         "Rotate/Straighten",
         {{"m_OK", wxID_OK, "OK"},
          {"m_Cancel", wxID_CANCEL, "_Cancel"},
          {"m_Reset", tmStraightenDialog::ID_RESET, "_Reset"}}},
        {"dialog-rename",
         MenuIdOf<tmRename>,
         "Rename",
         {{"btOK", wxID_OK, "OK"}, {"WxCancel", wxID_CANCEL, "Cancel"}}},
    };
}

class WalkthroughTest : public GuiTest {
protected:
    tmDocument* OpenPhoto() {
        wxImage image(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                image.SetRGB(x, y, uint8_t(x), uint8_t(y * 2), uint8_t(200 - x));
        return OpenDocument(WriteTempImage(image, "walkthrough.png"));
    }
};

} // namespace

TEST_F(WalkthroughTest, EveryDialogShowsItsTitleAndItsOwnButtonTextsAndEscapeCancels) {
    tmDocument* doc = OpenPhoto();
    ASSERT_NE(doc, nullptr);
    Shoot("main-window-with-document");
    for (const DialogCase& c : DialogCases()) {
        SCOPED_TRACE(c.title);
        const wxImage before = doc->m_ImageHandler.m_Current.Copy();
        const int result = RunRealDialog([&] { ChooseMenu(c.menuId()); },
                                         [&](wxDialog& dialog) {
                                             EXPECT_EQ(dialog.GetTitle(), c.title);
                                             for (const ButtonText& b : c.buttons) {
                                                 wxButton* button = ButtonNamed(&dialog, b.name);
                                                 ASSERT_NE(button, nullptr) << b.name;
                                                 EXPECT_EQ(button->GetId(), b.id) << b.name;
                                                 const GtkButtonText shown = ShownText(button);
                                                 EXPECT_FALSE(shown.stock) << b.name;
                                                 EXPECT_EQ(shown.text, b.shown) << b.name;
                                             }
                                             Shoot(c.shot);
                                         });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
        EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), before.GetSize());
    }
}

TEST_F(WalkthroughTest, MessageBoxesShowTheirCaptionsAndTexts) {
    tmDocument* doc = OpenPhoto();
    ASSERT_NE(doc, nullptr);
    // The clipboard editing boxes.
    EXPECT_EQ(MessageBoxShot("message-copy-whole-image", [] { ChooseMenu(MenuIdOf<tmCopy>()); }),
              "The area has not been selected!\nAutomatically copy the whole image.");
    EXPECT_EQ(
        MessageBoxShot("message-crop-nothing-selected", [] { ChooseMenu(MenuIdOf<tmCrop>()); }),
        "Please select the area first!");
    PutTextOnClipboard("no picture here");
    EXPECT_EQ(MessageBoxShot("message-paste-error", [] { ChooseMenu(MenuIdOf<tmPaste>()); }),
              "Error: No bitmap data in the clipboard!");
    EXPECT_EQ(MessageBoxShot("message-about", [] { ChooseMenu(wxID_ABOUT); }).BeforeFirst('\n'),
              "Tavrin Mirova version 0.4.0");
    // Full screen shows no box: its way back is a notice that goes by itself.
    MainFrame()->FullScreenNotice().Forget();
    ChooseMenu(MenuIdOf<tmViewFullScreen>());
    PumpEvents(300);
    EXPECT_TRUE(MainFrame()->FullScreenNotice().IsShown());
    Shoot("full-screen-with-notice");
    ChooseMenu(MenuIdOf<tmViewFullScreen>()); // back to windows
    PumpEvents(300);
    Shoot("main-window-after-full-screen");
}

TEST_F(WalkthroughTest, EveryMenuOfADocumentWindowOpensFromTheKeyboard) {
    tmDocument* doc = OpenPhoto();
    ASSERT_NE(doc, nullptr);
    wxFrame* frame = ViewOf(doc)->m_Frame;
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<wxMenu*> opened;
    auto onOpen = [&](wxMenuEvent& event) {
        if (event.GetMenu() && !event.IsPopup())
            opened.push_back(event.GetMenu());
        event.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    frame->Raise();
    PumpEvents(100);
    wxUIActionSimulator keys;
    std::vector<wxMenu*> expected;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        // F10 opens the first menu; the right arrow walks along the bar.
        keys.Char(i == 0 ? WXK_F10 : WXK_RIGHT);
        PumpEvents(250);
        expected.push_back(bar->GetMenu(i));
        wxString title = bar->GetMenuLabelText(i);
        Shoot("menu-" + wxString::Format("%zu-", i + 1) + title.Lower());
    }
    keys.Char(WXK_ESCAPE);
    PumpEvents(100);
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_EQ(opened, expected);
}

// The chooser is GTK's own dialog; its real modal loop is not driven here (it can ignore a
// synthetic Escape under load and would then hang the run), only what the tool hands it.
class ExpectImageTypes : public wxExpectModalBase<wxFileDialog> {
protected:
    int OnInvoked(wxFileDialog* chooser) const override {
        EXPECT_TRUE(chooser->GetWildcard().StartsWith("Bitmap (")) << chooser->GetWildcard();
        EXPECT_TRUE(chooser->GetWildcard().Contains("PNG bitmap (*.png) |*.png"))
            << chooser->GetWildcard();
        return wxID_CANCEL;
    }
};

TEST_F(WalkthroughTest, OpenToolShowsTheFileChooserWithTheImageTypes) {
    const size_t before = DocManager()->GetDocuments().GetCount();
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_TOOL, wxID_OPEN);
            click.SetEventObject(MainFrame());
            MainFrame()->GetEventHandler()->ProcessEvent(click);
        },
        ExpectImageTypes());
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), before);
}
