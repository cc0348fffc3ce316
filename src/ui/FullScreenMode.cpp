#include "ui/FullScreenMode.h"

#include "ui/NotebookTabs.h"

#include <wx/aui/aui.h>
#include <wx/mdi.h>
#include <wx/menu.h>

namespace {

std::vector<wxMenuBar*> DocumentMenuBars(wxMDIParentFrame& frame) {
    std::vector<wxMenuBar*> bars;
    if (wxWindow* client = frame.GetClientWindow()) {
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
void HideOwnMenuBar(wxMDIParentFrame& frame) {
    if (wxMenuBar* own = frame.GetMenuBar()) {
        if (own->IsShown())
            own->Show(false);
        if (own->IsAttached())
            own->Detach();
    }
}

void HideMenuBars(wxMDIParentFrame& frame) {
    HideOwnMenuBar(frame);
    // A document window's bar stays attached to its window; only its visibility changes.
    for (wxMenuBar* bar : DocumentMenuBars(frame))
        if (bar->IsShown())
            bar->Show(false);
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
            for (const wxAcceleratorEntry& extra : item->GetExtraAccels())
                entries.emplace_back(extra.GetFlags(), extra.GetKeyCode(), item->GetId());
        }
    }
}

// GTK may ignore the accelerators of a hidden menu bar (the toolkit's own full screen installs
// a table for that reason); the frame's own table keeps them, Ctrl-F above all, working. The
// command identifiers are the same in every document window.
void InstallMenuAccelerators(wxMDIParentFrame& frame, int leaveCommandId) {
    // Escape is the way out of full screen that users try first.
    std::vector<wxAcceleratorEntry> entries{{wxACCEL_NORMAL, WXK_ESCAPE, leaveCommandId}};
    if (wxMDIChildFrame* active = frame.GetActiveChild())
        AddAccelerators(active->GetMenuBar(), entries);
    AddAccelerators(frame.GetMenuBar(), entries);
    frame.SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

} // namespace

tmFullScreenMode::tmFullScreenMode(wxMDIParentFrame& frame, wxAuiManager& docking)
    : m_Frame(frame), m_Docking(docking) {}

// On GTK the MDI parent shows the active document window's menu bar again at every idle time
// (and its own when no document window has one). This runs right after that, on the same
// idle pass, so no menu bar is ever drawn while in full screen.
void tmFullScreenMode::KeepMenuBarsHidden(wxIdleEvent& event) {
    event.Skip();
    HideMenuBars(m_Frame);
}

void tmFullScreenMode::Enter(int leaveCommandId) {
    m_Accelerators = *m_Frame.GetAcceleratorTable();
    m_HiddenToolBarPanes.clear();

    m_Frame.ShowFullScreen(true, wxFULLSCREEN_ALL);

    // The tool bar is a docked (or floating) pane of the docking manager, not the frame's own
    // tool bar, so the frame's full screen leaves it alone.
    wxAuiPaneInfoArray& panes = m_Docking.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes[i].IsToolbar() && panes[i].IsShown()) {
            m_HiddenToolBarPanes.push_back(panes[i].name);
            panes[i].Hide();
        }
    }
    m_Docking.Update();
    m_TabsWereShown = notebooktabs::TabsShown(m_Frame);
    notebooktabs::ShowTabs(m_Frame, false);

    InstallMenuAccelerators(m_Frame, leaveCommandId);
    HideMenuBars(m_Frame);
    m_Frame.Bind(wxEVT_IDLE, &tmFullScreenMode::KeepMenuBarsHidden, this);
    m_Notice.ShowOnce(&m_Frame);
}

void tmFullScreenMode::Leave() {
    m_Notice.Hide();
    m_Frame.Unbind(wxEVT_IDLE, &tmFullScreenMode::KeepMenuBarsHidden, this);
    m_Frame.ShowFullScreen(false, wxFULLSCREEN_ALL);
    notebooktabs::ShowTabs(m_Frame, m_TabsWereShown);
    m_Frame.SetAcceleratorTable(m_Accelerators);

    for (const wxString& name : m_HiddenToolBarPanes) {
        wxAuiPaneInfo& pane = m_Docking.GetPane(name);
        if (pane.IsOk())
            pane.Show();
    }
    m_HiddenToolBarPanes.clear();
    m_Docking.Update();

    // The active document window's menu bar, or the frame's own when there is none: what the
    // MDI parent would show at the next idle time, shown at once.
    wxMDIChildFrame* active = m_Frame.GetActiveChild();
    wxMenuBar* documentBar = active ? active->GetMenuBar() : nullptr;
    if (documentBar) {
        documentBar->Show(true);
        HideOwnMenuBar(m_Frame);
    } else if (wxMenuBar* own = m_Frame.GetMenuBar()) {
        own->Show(true);
        if (!own->IsAttached())
            own->Attach(&m_Frame);
    }
    m_Frame.SendSizeEvent();
}
