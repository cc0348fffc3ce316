#include "ui/DocumentFrame.h"

#include "addons/zoom/FullScreen.h"
#include "addons/zoom/Zoom.h"
#include "base/Pictures.h"
#include "model/addon/cAddOnHandler.h"
#include "ui/CMirovaView.h"
#include "ui/SelectionCommands.h"
#include "ui/tmFrame.h"

#include <utility>
#include <wx/accel.h>
#include <wx/cmdproc.h>
#include <wx/menu.h>

namespace {

int g_nextChildX = 0;
int g_nextChildY = 0;

// GTK gives a standard item whose label names no shortcut the stock one (Close would show and
// take Ctrl+W, which is White Balance's). Appended under a neutral id the item gets none; it then
// takes its standard id, by which the document manager handles and enables it.
void AppendWithoutStockShortcut(wxMenu* menu, int id, const wxString& label) {
    constexpr int kNeutralId = wxID_HIGHEST + 1;
    menu->Append(kNeutralId, label)->SetId(id);
}

// Zoom In and Out with every key a user tries for them, Fit to Window, 1 for 100 % and F11 for
// Full Screen (whose label keeps naming Ctrl-F).
void AppendZoomCommands(wxMenu* view, cAddOnHandler& registry) {
    for (wxMenuItem* item : view->GetMenuItems()) {
        const int index = item->GetId() - kFirstAddOnId;
        if (index < 0 || index >= registry.GetCount())
            continue;
        if (dynamic_cast<tmView100Procent*>(registry.Get(index)))
            item->AddExtraAccel(wxAcceleratorEntry(wxACCEL_NORMAL, '1', item->GetId()));
        else if (dynamic_cast<tmViewFullScreen*>(registry.Get(index)))
            item->AddExtraAccel(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F11, item->GetId()));
    }
    view->AppendSeparator();
    wxMenuItem* in = view->Append(kZoomInId, wxGetTranslation("Zoom &In\tCtrl-+"));
    for (const auto& [flags, key] : {std::pair{wxACCEL_NORMAL, int('+')},
                                     {wxACCEL_NORMAL, '='},
                                     {wxACCEL_CTRL, '='},
                                     {wxACCEL_NORMAL, WXK_NUMPAD_ADD},
                                     {wxACCEL_CTRL, WXK_NUMPAD_ADD}})
        in->AddExtraAccel(wxAcceleratorEntry(flags, key, kZoomInId));
    wxMenuItem* out = view->Append(kZoomOutId, wxGetTranslation("Zoom &Out\tCtrl--"));
    for (const auto& [flags, key] : {std::pair{wxACCEL_NORMAL, int('-')},
                                     {wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT},
                                     {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT}})
        out->AddExtraAccel(wxAcceleratorEntry(flags, key, kZoomOutId));
    view->Append(kFitToWindowId, wxGetTranslation("Fit to &Window\tCtrl-0"));
}

// Next and Previous Image on the keys image viewers use: Space and BackSpace (the canvas passes
// those plain keys on, see tmCanvas::OnChar), and Alt with the arrows as in a browser.
void AppendFolderSteps(wxMenu* view) {
    view->AppendSeparator();
    view->Append(kNextImageId, wxGetTranslation("&Next Image\tSpace"))
        ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_ALT, WXK_RIGHT, kNextImageId));
    view->Append(kPreviousImageId, wxGetTranslation("&Previous Image\tBack"))
        ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_ALT, WXK_LEFT, kPreviousImageId));
}

} // namespace

wxPoint TakeNextChildFramePosition() {
    const wxPoint position(g_nextChildX, g_nextChildY);
    g_nextChildX += 30;
    g_nextChildY += 20;
    if (g_nextChildX > 420) {
        g_nextChildX = 0;
        g_nextChildY = 0;
    }
    return position;
}

wxDocMDIChildFrame* CreateDocumentFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* mainFrame,
                                        cAddOnHandler& registry) {
    auto* frame = new wxDocMDIChildFrame(doc, view, mainFrame, wxID_ANY, "Child Frame",
                                         TakeNextChildFramePosition(), wxSize(700, 500),
                                         wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE, "frame");
    frame->SetIcon(wxIcon(pictures::kMirovaIconXpm));

    auto* file = new wxMenu;
    file->Append(wxID_OPEN, wxGetTranslation("&Open...\tCtrl-O"));
    AppendWithoutStockShortcut(file, wxID_CLOSE, wxGetTranslation("&Close\tCtrl-F4"));
    file->Append(wxID_SAVE, wxGetTranslation("&Save\tCtrl-S"));
    AppendWithoutStockShortcut(file, wxID_SAVEAS, wxGetTranslation("Save &As..."));
    AppendWithoutStockShortcut(file, wxID_REVERT, wxGetTranslation("&Revert"));
    file->Append(kMoveToTrashId, wxGetTranslation("Move to &Trash\tDel"));
    file->AppendSeparator();
    file->Append(wxID_PRINT, wxGetTranslation("&Print...\tCtrl-P"));
    AppendWithoutStockShortcut(file, wxID_PRINT_SETUP, wxGetTranslation("Print &Setup..."));
    AppendWithoutStockShortcut(file, wxID_PREVIEW, wxGetTranslation("Print Pre&view"));
    file->AppendSeparator();
    // Ctrl+Q quits as in most programs; the label keeps naming the older Alt+X.
    file->Append(wxID_EXIT, wxGetTranslation("E&xit\tAlt-X"))
        ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Q', wxID_EXIT));

    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, wxGetTranslation("&File"));

    wxMenu* edit = registry.CreateMenu(cAddOnHandler::kEdit);
    if (!edit)
        edit = new wxMenu;
    edit->Insert(0, wxID_UNDO, wxGetTranslation("&Undo\tCtrl-Z"));
    edit->Insert(1, wxID_REDO, wxGetTranslation("&Redo\tCtrl-Y"));
    doc->GetCommandProcessor()->SetEditMenu(edit);
    doc->GetCommandProcessor()->SetMenuStrings();
    // The view's own selection commands follow the registry's.
    edit->AppendSeparator();
    edit->Append(kSelectAllId, wxGetTranslation("Select &All\tCtrl-A"));
    edit->AppendSubMenu(CreateSelectionRatioMenu(), wxGetTranslation("Selection &Ratio"));

    wxMenu* viewMenu = registry.CreateMenu(cAddOnHandler::kView);
    if (viewMenu) {
        AppendZoomCommands(viewMenu, registry);
        AppendFolderSteps(viewMenu);
        viewMenu->AppendSeparator();
        viewMenu->AppendCheckItem(kImageInformationId,
                                  wxGetTranslation("Image &Information\tCtrl-I"));
    }
    wxMenu* effect = registry.CreateMenu(cAddOnHandler::kEffect);
    wxMenu* image = registry.CreateMenu(cAddOnHandler::kImage);
    wxMenu* tools = registry.CreateMenu(cAddOnHandler::kTools);

    menuBar->Append(edit, wxGetTranslation("&Edit"));
    if (viewMenu)
        menuBar->Append(viewMenu, wxGetTranslation("&View"));
    if (image)
        menuBar->Append(image, wxGetTranslation("&Image"));
    if (effect)
        menuBar->Append(effect, wxGetTranslation("&Effect"));
    if (tools)
        menuBar->Append(tools, "&Tools");
    menuBar->Append(CreateHelpMenu(), wxGetTranslation("&Help"));
    frame->SetMenuBar(menuBar);
    return frame;
}
