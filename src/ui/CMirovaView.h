#pragma once
#include "ui/ViewCommands.h"

#include <wx/docmdi.h>
#include <wx/docview.h>

class tmCanvas;
class tmDocument;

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
    // The tab names the image, with '*' while it has unsaved changes; so does the main title.
    void OnChangeFilename() override;
    // Print and Print Preview show the whole picture fitted to the page.
    wxPrintout* OnCreatePrintout() override;

    // Draws the part `area` of the zoomed picture, moved by `at` (see tmImageViewer::Draw).
    void DrawArea(wxDC& dc, const wxRect& area, const wxPoint& at = wxPoint());
    tmDocument* GetImageDocument() const;

    static tmCanvas* CreateCanvas(wxDocMDIChildFrame* parent, CMirovaView* view);

    wxDocMDIChildFrame* m_Frame = nullptr;
    tmCanvas* m_Canvas = nullptr;

private:
    // Shows `doc`'s texts (none for null) in the status bar of the main window.
    void ShowStatus(const tmDocument* doc) const;
    // Names this view's image in the main window's title.
    void ShowTitle() const;
    void OnAddOnMenu(wxCommandEvent& event);
    void OnFitToWindow(wxCommandEvent& event);
    // Edit > Selection Ratio: the ratio every document window's selections keep from now on.
    void OnSelectionRatio(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    // Zoom In and Out: one step, keeping the point at the view's centre.
    void OnZoomStep(wxCommandEvent& event);
    // Revert is there for an image with a file, changed or not (a file changed by another
    // program is read again).
    void OnUpdateRevert(wxUpdateUIEvent& event);
    // Next Image, Previous Image and Move to Trash (see FolderStepping.h).
    void OnFolderCommand(wxCommandEvent& event);
    void OnUpdateFolderCommand(wxUpdateUIEvent& event);

    tmChildFrameMaker m_MakeChildFrame = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMirovaView);
    wxDECLARE_EVENT_TABLE();
};

// The main window's title while the image in a tab labelled `tab` is active ("IMG_0001.JPG -
// Tavrin Mirova 0.4.0"); the program's name alone for an empty label.
wxString MainTitleFor(const wxString& tab);

// Number of the next "NewPhoto%d.jpg" title; every view created takes one.
int& NextNewPhotoNumber();
