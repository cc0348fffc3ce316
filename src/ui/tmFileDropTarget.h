#pragma once
#include <wx/dnd.h>

class tmFrame;

// Opens the files dropped on the main window, each as its own document.
class tmFileDropTarget : public wxFileDropTarget {
public:
    explicit tmFileDropTarget(tmFrame* frame) : m_Frame(frame) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    tmFrame* m_Frame;
};
