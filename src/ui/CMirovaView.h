#pragma once
#include <wx/docmdi.h>
#include <wx/docview.h>

class tmCanvas;
class tmDocument;

// View > "Fit to Window": the view's own command, not an add-on of the registry.
inline constexpr int kFitToWindowId = 20001;

// What makes the window of a document and its menu bar for a new view: the application's
// CreateChildFrame, handed down so that the view needs nothing from the layer above it.
using tmChildFrameMaker = wxDocMDIChildFrame* (*)(wxDocument* doc, wxView* view);

// The one view of a document: its window, the canvas in it, drawing and add-on dispatch.
class CMirovaView : public wxView {
public:
    CMirovaView() = default;

    // What makes the view's window; given right after the view is made (see tmDocTemplate),
    // before OnCreate.
    void SetChildFrameMaker(tmChildFrameMaker make) { m_MakeChildFrame = make; }

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    // Print and Print Preview show the whole picture fitted to the page.
    wxPrintout* OnCreatePrintout() override;

    // Draws the visible part of the picture (in unscaled scrolled coordinates).
    void DrawArea(wxDC& dc, const wxRect& area);
    tmDocument* GetImageDocument() const;

    static tmCanvas* CreateCanvas(wxDocMDIChildFrame* parent, CMirovaView* view);

    wxDocMDIChildFrame* m_Frame = nullptr;
    tmCanvas* m_Canvas = nullptr;

private:
    // Shows `doc`'s texts (none for null) in the status bar of the main window.
    void ShowStatus(const tmDocument* doc) const;
    void OnAddOnMenu(wxCommandEvent& event);
    void OnFitToWindow(wxCommandEvent& event);

    tmChildFrameMaker m_MakeChildFrame = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMirovaView);
    wxDECLARE_EVENT_TABLE();
};

// Number of the next "NewPhoto%d.jpg" title; every view created takes one.
int& NextNewPhotoNumber();
