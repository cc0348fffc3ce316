#include "addons/zoom/FullScreen.h"

#include "model/addon/cAddOnHandler.h"
#include "model/addon/tmAddOnHost.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

bool tmViewFullScreen::s_FullScreen = false;

tmViewFullScreen::tmViewFullScreen() {
    Init("Full Screen\tCtrl-F", "Show full screen window.", true);
}

short tmViewFullScreen::Execute(tmImageHandler* images) {
    s_FullScreen = !s_FullScreen;
    if (tmAddOnHost* host = GetAddOnHost()) {
        if (s_FullScreen)
            host->EnterFullScreen(kFirstAddOnId + m_Index);
        else
            host->LeaveFullScreen();
    }
    if (s_FullScreen) {
        wxMessageBox(wxGetTranslation("Press Control-F to restore the normal window."),
                     wxGetTranslation("Information"), wxOK,
                     images && images->m_Document ? images->m_Document->GetDocumentWindow()
                                                  : nullptr);
    }
    return 0;
}
