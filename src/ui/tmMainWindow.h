#pragma once

class wxMenu;
class wxStatusBar;
class wxWindow;

// What a document window and its canvas use of the main window that holds them.
class tmMainWindow {
public:
    // The menu a right click on a canvas opens; null when there is none.
    virtual wxMenu* CanvasPopupMenu() const = 0;
    // The status bar that describes the active document; null when there is none.
    virtual wxStatusBar* DocumentStatusBar() const = 0;

protected:
    // Never deleted through this interface: the main window ends its own life.
    ~tmMainWindow() = default;
};

// The main window that holds `window` (a document window or anything inside one), found
// through its parents; null when it lies in none.
tmMainWindow* MainWindowOf(wxWindow* window);
