#pragma once
#include "model/display/tmImageViewer.h"

#include <vector>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class tmCanvas;
class wxDocManager;

// What full screen does to the open pictures: each is fitted and centred on black, and given
// back its zoom and scroll position once the window has its old size again.
class tmFullScreenViews : public wxEvtHandler {
public:
    tmFullScreenViews();
    ~tmFullScreenViews() override { StopWaiting(); }
    tmFullScreenViews(const tmFullScreenViews&) = delete;
    tmFullScreenViews& operator=(const tmFullScreenViews&) = delete;

    void Enter(wxDocManager& manager);
    void Leave(wxDocManager& manager);

private:
    // By canvas: a document closed meanwhile has no view, and its canvas goes with it.
    struct Kept {
        wxWeakRef<tmCanvas> canvas;
        tmImageViewer::Placement placement;
        wxSize size;
    };
    static void Restore(const Kept& kept);
    // A canvas still waiting for its old size got a new one.
    void OnCanvasSize(wxSizeEvent& event);
    void StopWaiting();

    std::vector<Kept> m_Kept;
    std::vector<Kept> m_Waiting;
    // Waiting ends soon in any case: a later resize by the user is no way back.
    wxTimer m_StopWaiting;
};
