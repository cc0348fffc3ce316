#include "addons/zoom/FullScreen.h"

#include "app/tmApp.h"
#include "model/addon/cAddOnHandler.h"
#include "ui/tmFrame.h"
#include "model/tmDocument.h"

#include <vector>
#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

bool tmViewFullScreen::s_FullScreen = false;

namespace {

// What full screen took away, to give it back on the way out.
struct SavedWindowState {
    wxAcceleratorTable accelerators;
    std::vector<wxString> toolBarPanes;
};

SavedWindowState& Saved() {
    static SavedWindowState state;
    return state;
}

std::vector<wxMenuBar*> DocumentMenuBars(tmFrame* frame) {
    std::vector<wxMenuBar*> bars;
    if (wxWindow* client = frame->GetClientWindow()) {
        for (wxWindow* child : client->GetChildren()) {
            // A checked cast: the client window may hold other children too.
            auto* document = dynamic_cast<wxMDIChildFrame*>(child);
            if (document && document->GetMenuBar())
                bars.push_back(document->GetMenuBar());
        }
    }
    return bars;
}

// The MDI parent keeps its own menu bar attached exactly while it is shown, and attaches it
// again (asserting that it is not) whenever it shows it; hiding it must detach it too.
void HideOwnMenuBar(tmFrame* frame) {
    if (wxMenuBar* own = frame->GetMenuBar()) {
        if (own->IsShown())
            own->Show(false);
        if (own->IsAttached())
            own->Detach();
    }
}

void HideMenuBars(tmFrame* frame) {
    HideOwnMenuBar(frame);
    // A document window's bar stays attached to its window; only its visibility changes.
    for (wxMenuBar* bar : DocumentMenuBars(frame))
        if (bar->IsShown())
            bar->Show(false);
}

// On GTK the MDI parent shows the active document window's menu bar again at every idle time
// (and its own when no document window has one). This runs right after that, on the same
// idle pass, so no menu bar is ever drawn while in full screen.
void KeepMenuBarsHidden(wxIdleEvent& event) {
    event.Skip();
    if (tmFrame* frame = GetMainFrame())
        HideMenuBars(frame);
}

void AddAccelerators(wxMenuBar* bar, std::vector<wxAcceleratorEntry>& entries) {
    if (!bar)
        return;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) {
            if (wxAcceleratorEntry* accel = item->GetAccel()) {
                entries.emplace_back(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
                delete accel;
            }
        }
    }
}

// GTK may ignore the accelerators of a hidden menu bar (the toolkit's own full screen installs
// a table for that reason); the frame's own table keeps them, Ctrl-F above all, working. The
// command identifiers are the same in every document window.
void InstallMenuAccelerators(tmFrame* frame, int fullScreenId) {
    // Escape is the way out of full screen that users try first.
    std::vector<wxAcceleratorEntry> entries{{wxACCEL_NORMAL, WXK_ESCAPE, fullScreenId}};
    if (wxMDIChildFrame* active = frame->GetActiveChild())
        AddAccelerators(active->GetMenuBar(), entries);
    AddAccelerators(frame->GetMenuBar(), entries);
    frame->SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

void EnterFullScreen(tmFrame* frame, int fullScreenId) {
    SavedWindowState& saved = Saved();
    saved.accelerators = *frame->GetAcceleratorTable();
    saved.toolBarPanes.clear();

    frame->ShowFullScreen(true, wxFULLSCREEN_ALL);

    // The tool bar is a docked (or floating) pane of the docking manager, not the frame's own
    // tool bar, so the frame's full screen leaves it alone.
    wxAuiManager& aui = frame->GetAuiManager();
    wxAuiPaneInfoArray& panes = aui.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes[i].IsToolbar() && panes[i].IsShown()) {
            saved.toolBarPanes.push_back(panes[i].name);
            panes[i].Hide();
        }
    }
    aui.Update();

    InstallMenuAccelerators(frame, fullScreenId);
    HideMenuBars(frame);
    frame->Bind(wxEVT_IDLE, &KeepMenuBarsHidden);
}

void LeaveFullScreen(tmFrame* frame) {
    SavedWindowState& saved = Saved();
    frame->Unbind(wxEVT_IDLE, &KeepMenuBarsHidden);
    frame->ShowFullScreen(false, wxFULLSCREEN_ALL);
    frame->SetAcceleratorTable(saved.accelerators);

    wxAuiManager& aui = frame->GetAuiManager();
    for (const wxString& name : saved.toolBarPanes) {
        wxAuiPaneInfo& pane = aui.GetPane(name);
        if (pane.IsOk())
            pane.Show();
    }
    saved.toolBarPanes.clear();
    aui.Update();

    // The active document window's menu bar, or the frame's own when there is none: what the
    // MDI parent would show at the next idle time, shown at once.
    wxMDIChildFrame* active = frame->GetActiveChild();
    wxMenuBar* documentBar = active ? active->GetMenuBar() : nullptr;
    if (documentBar) {
        documentBar->Show(true);
        HideOwnMenuBar(frame);
    } else if (wxMenuBar* own = frame->GetMenuBar()) {
        own->Show(true);
        if (!own->IsAttached())
            own->Attach(frame);
    }
    frame->SendSizeEvent();
}

} // namespace

tmViewFullScreen::tmViewFullScreen() {
    Init("Full Screen\tCtrl-F", "Show full screen window.", true);
}

short tmViewFullScreen::Execute(tmImageHandler*) {
    s_FullScreen = !s_FullScreen;
    if (tmFrame* frame = GetMainFrame()) {
        if (s_FullScreen)
            EnterFullScreen(frame, kFirstAddOnId + m_Index);
        else
            LeaveFullScreen(frame);
    }
    if (s_FullScreen) {
        wxMessageDialog(m_Document ? m_Document->GetDocumentWindow() : nullptr,
                        wxGetTranslation("Press Control-F to restore the normal window."),
                        wxGetTranslation("Information"), wxOK)
            .ShowModal();
    }
    return 0;
}
