#pragma once
#include "model/addon/cAddOnBase.h"

// Switches the main window between normal and full-screen display. Running it again (menu,
// popup menu, Ctrl-F or F11; Escape in full screen) restores the normal window. A program
// without a main window has no full screen.
class tmViewFullScreen : public cAddOnBase {
public:
    tmViewFullScreen();

    short Execute(tmImageHandler* images) override;

    // Whether the main window is in full-screen display; one flag for the whole program.
    static bool s_FullScreen;
};
