#pragma once
#include "model/addon/cAddOnBase.h"

// Switches the main window between normal and full-screen display. Entering tells the user how
// to get back; running it again (menu, popup menu or Ctrl-F) restores the normal window.
class tmViewFullScreen : public cAddOnBase {
public:
    tmViewFullScreen();

    short Execute(tmImageHandler* images) override;

    // Whether the main window is in full-screen display; one flag for the whole program.
    static bool s_FullScreen;
};
