#pragma once
#include "ui/FullScreenNotice.h"

#include <vector>
#include <wx/accel.h>
#include <wx/string.h>

class wxAuiManager;
class wxIdleEvent;
class wxMDIParentFrame;

// Full-screen display of the main window. The frame's own full screen leaves the menu bars, the
// docked tool bar and the document tabs showing on GTK, so those are hidden here too, and the
// menu shortcuts are kept working without a menu bar. The first time in a run a notice tells
// how to leave.
class tmFullScreenMode {
public:
    tmFullScreenMode(wxMDIParentFrame& frame, wxAuiManager& docking);

    // `leaveCommandId` is the command that leads back; Escape sends it as well.
    void Enter(int leaveCommandId);
    void Leave();

    tmFullScreenNotice& Notice() { return m_Notice; }

private:
    void KeepMenuBarsHidden(wxIdleEvent& event);

    wxMDIParentFrame& m_Frame;
    wxAuiManager& m_Docking;
    // What full screen took away, to give it back on the way out.
    wxAcceleratorTable m_Accelerators;
    std::vector<wxString> m_HiddenToolBarPanes;
    bool m_TabsWereShown = true;
    tmFullScreenNotice m_Notice;
};
