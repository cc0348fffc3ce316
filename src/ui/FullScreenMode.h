#pragma once
#include <vector>
#include <wx/accel.h>
#include <wx/string.h>

class wxAuiManager;
class wxIdleEvent;
class wxMDIParentFrame;

// Full-screen display of the main window. The frame's own full screen leaves the menu bars and
// the docked tool bar showing on GTK, so those are hidden here too, and the menu shortcuts are
// kept working without a menu bar.
class tmFullScreenMode {
public:
    tmFullScreenMode(wxMDIParentFrame& frame, wxAuiManager& docking);

    // `leaveCommandId` is the command that leads back; Escape sends it as well.
    void Enter(int leaveCommandId);
    void Leave();

private:
    void KeepMenuBarsHidden(wxIdleEvent& event);

    wxMDIParentFrame& m_Frame;
    wxAuiManager& m_Docking;
    // What full screen took away, to give it back on the way out.
    wxAcceleratorTable m_Accelerators;
    std::vector<wxString> m_HiddenToolBarPanes;
};
