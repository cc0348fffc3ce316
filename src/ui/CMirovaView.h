#pragma once
#include <wx/docmdi.h>
#include <wx/docview.h>

class tmCanvas;

// View > "Fit to Window": the view's own command, not an add-on of the registry.
inline constexpr int kFitToWindowId = 20001;
class tmDocument;

// The one view of a document: its window, the canvas in it, drawing and add-on dispatch.
class CMirovaView : public wxView {
public:
    CMirovaView() = default;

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
    void OnAddOnMenu(wxCommandEvent& event);
    void OnFitToWindow(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CMirovaView);
    wxDECLARE_EVENT_TABLE();
};

// Number of the next "NewPhoto%d.jpg" title; every view created takes one.
int& NextNewPhotoNumber();
