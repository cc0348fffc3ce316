#pragma once

class tmDocument;

// What add-ons may ask of the program's main window. The window belongs to the user interface,
// which installs itself here; a program without one (the batch command, headless tests) installs
// nothing, and the add-ons that need it then do only what needs no window.
class tmAddOnHost {
public:
    // A new document with its window, as File > New makes it but without asking which kind;
    // null when none could be made.
    virtual tmDocument* CreateNewDocument() = 0;
    // Shows the main window full screen, without menu bars, tool bar, status bar and tabs, the
    // pictures fitted on black; the command `leaveCommandId` (and Escape, which sends it) keeps
    // working and leads back. The first time a notice that goes by itself says so.
    virtual void EnterFullScreen(int leaveCommandId) = 0;
    // Shows the main window as it was before EnterFullScreen, each picture at its zoom and
    // scroll position of then.
    virtual void LeaveFullScreen() = 0;

protected:
    // Never deleted through this interface: the main window ends its own life.
    ~tmAddOnHost() = default;
};

// The installed host, or null.
tmAddOnHost* GetAddOnHost();
void SetAddOnHost(tmAddOnHost* host);
