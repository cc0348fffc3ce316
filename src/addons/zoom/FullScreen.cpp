#include "addons/zoom/FullScreen.h"

#include "model/addon/cAddOnHandler.h"
#include "model/addon/tmAddOnHost.h"

bool tmViewFullScreen::s_FullScreen = false;

tmViewFullScreen::tmViewFullScreen() {
    Init("Full Screen\tCtrl-F", "Show full screen window.", true);
}

short tmViewFullScreen::Execute(tmImageHandler*) {
    // Without a main window there is no full screen: the flag would only keep Escape from the
    // canvas.
    tmAddOnHost* host = GetAddOnHost();
    if (!host)
        return 0;
    // Set before the host acts, so that the windows it shows see the mode they are in.
    s_FullScreen = !s_FullScreen;
    if (s_FullScreen)
        host->EnterFullScreen(kFirstAddOnId + m_Index);
    else
        host->LeaveFullScreen();
    return 0;
}
