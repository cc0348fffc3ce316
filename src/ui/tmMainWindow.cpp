#include "ui/tmMainWindow.h"

#include <wx/window.h>

tmMainWindow* MainWindowOf(wxWindow* window) {
    // Asked afresh each time rather than kept: a main window being torn down is no longer one.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* main = dynamic_cast<tmMainWindow*>(w))
            return main;
    return nullptr;
}
