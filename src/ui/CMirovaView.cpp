/*
 * Ties a tmDocument to its MDI child window and routes that window's commands to the document.
 * OnCreate gets a frame from the maker set beforehand, puts a tmCanvas in it and attaches the
 * canvas as the document viewer's scroll area. OnClose undoes these steps once the document has
 * agreed to close. Drawing, printing and DrawArea all go through the document's tmImageViewer. The
 * zoom, fit and add-on handlers change the viewer or image and then call UpdateAllViews, whose
 * OnUpdate repaints the canvas. The main title and status bar follow the view that is current.
 */
#include "ui/CMirovaView.h"

#include "base/Settings.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/display/ZoomSteps.h"
#include "model/tmDocument.h"
#include "ui/DocumentStatus.h"
#include "ui/FolderStepping.h"
#include "ui/ImagePrintout.h"
#include "ui/SelectionCommands.h"
#include "ui/tmCanvas.h"
#include "ui/tmMainWindow.h"

#include <wx/app.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMirovaView, wxView);

wxBEGIN_EVENT_TABLE(CMirovaView, wxView)
    EVT_MENU(kFitToWindowId, CMirovaView::OnFitToWindow)
    EVT_MENU(kZoomInId, CMirovaView::OnZoomStep)
    EVT_MENU(kZoomOutId, CMirovaView::OnZoomStep)
    EVT_MENU_RANGE(kFirstAddOnId, kLastAddOnId, CMirovaView::OnAddOnMenu)
    EVT_UPDATE_UI(wxID_REVERT, CMirovaView::OnUpdateRevert)
    EVT_MENU_RANGE(kFirstRatioId, kLastRatioId, CMirovaView::OnSelectionRatio)
    EVT_MENU(kSelectAllId, CMirovaView::OnSelectAll)
    EVT_MENU(kNextImageId, CMirovaView::OnFolderCommand)
    EVT_MENU(kPreviousImageId, CMirovaView::OnFolderCommand)
    EVT_MENU(kMoveToTrashId, CMirovaView::OnFolderCommand)
    EVT_UPDATE_UI(kNextImageId, CMirovaView::OnUpdateFolderCommand)
    EVT_UPDATE_UI(kPreviousImageId, CMirovaView::OnUpdateFolderCommand)
    EVT_UPDATE_UI(kMoveToTrashId, CMirovaView::OnUpdateFolderCommand)
wxEND_EVENT_TABLE()

wxString MainTitleFor(const wxString& tab) {
    // An empty label gives the program's name alone: "" gives kAppTitle, while "IMG_1.JPG" gives
    // "IMG_1.JPG - " followed by kAppTitle.
    if (tab.empty())
        return settings::kAppTitle;
    return tab + " - " + settings::kAppTitle;
}

// A function-local static counter starting at 0 and shared by all views, so the first view is
// titled NewPhoto0.jpg and the second NewPhoto1.jpg.
int& NextNewPhotoNumber() {
    static int number = 0;
    return number;
}

tmDocument* CMirovaView::GetImageDocument() const {
    // Gives null for a document that is not a tmDocument, which is why every caller checks the
    // result.
    return dynamic_cast<tmDocument*>(GetDocument());
}

bool CMirovaView::OnCreate(wxDocument* doc, long) {
    // Without a maker from SetChildFrameMaker there is no window to hold the view, so creation
    // fails.
    if (!m_MakeChildFrame)
        return false;
    // The number is taken before the frame is made, so a failed maker still uses one up.
    const wxString title = wxString::Format("NewPhoto%d.jpg", NextNewPhotoNumber()++);
    m_Frame = m_MakeChildFrame(doc, this);
    if (!m_Frame)
        return false;
    m_Frame->SetTitle(title);
    m_Canvas = CreateCanvas(m_Frame, this);
    if (tmDocument* imageDoc = GetImageDocument())
        imageDoc->m_ImageViewer.AttachScrollArea(m_Canvas);
    m_Frame->Show(true);
    Activate(true);
    ShowTitle();
    return true;
}

tmCanvas* CMirovaView::CreateCanvas(wxDocMDIChildFrame* parent, CMirovaView* view) {
    const wxSize size = parent->GetClientSize();
    auto* canvas = new tmCanvas(view, parent, wxPoint(0, 0), size);
    canvas->SetCursor(wxCursor(wxCURSOR_ARROW));
    // Starts with a 500 by 500 pixel scroll area in 10-pixel steps at the origin.
    canvas->SetScrollbars(10, 10, 50, 50, 0, 0, false);
    return canvas;
}

void CMirovaView::OnDraw(wxDC* dc) {
    // Printing and preview come here with their own DC.
    if (tmDocument* doc = GetImageDocument())
        doc->m_ImageViewer.Draw(*dc);
}

wxPrintout* CMirovaView::OnCreatePrintout() {
    tmDocument* doc = GetImageDocument();
    // Any other kind of document gets the framework's default printout.
    if (!doc)
        return wxView::OnCreatePrintout();
    return new tmImagePrintout(doc, doc->GetDocumentManager()->GetPageSetupDialogData(),
                               doc->GetUserReadableName());
}

void CMirovaView::DrawArea(wxDC& dc, const wxRect& area, const wxPoint& at) {
    if (tmDocument* doc = GetImageDocument())
        doc->m_ImageViewer.Draw(dc, area, at);
}

void CMirovaView::ShowStatus(const tmDocument* doc) const {
    ShowDocumentStatus(MainWindowOf(m_Frame), doc);
}

void CMirovaView::OnUpdate(wxView*, wxObject*) {
    if (m_Canvas)
        m_Canvas->Refresh(true, nullptr);
    // Only the current view writes the status bar, so an update of a window behind does not
    // overwrite the texts of the one in front.
    if (GetDocumentManager() && GetDocumentManager()->GetCurrentView() == this)
        ShowStatus(GetImageDocument());
}

void CMirovaView::OnActivateView(bool activate, wxView*, wxView*) {
    // The status bar and the title follow the document window whose tab is in front.
    if (activate) {
        ShowStatus(GetImageDocument());
        ShowTitle();
        // The arrow keys scroll the image in front without a click on it first.
        if (m_Canvas)
            m_Canvas->SetFocus();
    }
}

void CMirovaView::OnChangeFilename() {
    wxView::OnChangeFilename();
    if (GetDocumentManager() && GetDocumentManager()->GetCurrentView() == this)
        ShowTitle();
}

void CMirovaView::ShowTitle() const {
    // Without a frame or an MDI parent the title stays as it is; otherwise it is set only when it
    // differs.
    if (wxMDIParentFrame* main = m_Frame ? m_Frame->GetMDIParent() : nullptr) {
        const wxString title = MainTitleFor(m_Frame->GetTitle());
        if (main->GetTitle() != title)
            main->SetTitle(title);
    }
}

void CMirovaView::OnFitToWindow(wxCommandEvent&) {
    tmDocument* doc = GetImageDocument();
    // There is nothing to fit without a canvas or a loaded image.
    if (!m_Canvas || !doc || !doc->m_ImageHandler.m_Current.IsOk())
        return;
    // The picture stays fitted while the window changes size, until the user picks a zoom.
    doc->m_ImageViewer.FitToWindow(tmImageViewer::Fit::kWindow);
    doc->UpdateAllViews(nullptr, nullptr);
    m_Canvas->TrackPointer();
}

void CMirovaView::OnZoomStep(wxCommandEvent& event) {
    tmDocument* doc = GetImageDocument();
    if (!m_Canvas || !doc || !doc->m_ImageHandler.m_Current.IsOk())
        return;
    tmImageViewer& viewer = doc->m_ImageViewer;
    const float zoom = StepZoomLevel(viewer.GetZoom(), event.GetId() == kZoomInId ? 1 : -1);
    // When StepZoomLevel returns the current zoom, nothing is changed and nothing is repainted.
    if (zoom == viewer.GetZoom())
        return;
    viewer.SetZoom(zoom);
    // The scroll range is updated before the repaint, so the canvas is drawn with the range of the
    // new zoom.
    viewer.UpdateScrollArea();
    doc->UpdateAllViews(nullptr, nullptr);
    m_Canvas->TrackPointer();
}

void CMirovaView::OnUpdateRevert(wxUpdateUIEvent& event) {
    const tmDocument* doc = GetImageDocument();
    event.Enable(doc && doc->CanRevert());
}

bool CMirovaView::OnClose(bool deleteWindow) {
    // When the document refuses or puts off the close, the view and its window stay as they are.
    if (!GetDocument()->Close())
        return false;
    if (m_Canvas) {
        // The viewer is detached only while it still points at this canvas, so a scroll area set
        // by another canvas is kept.
        if (tmDocument* doc = GetImageDocument();
            doc && doc->m_ImageViewer.ScrollArea() == m_Canvas)
            doc->m_ImageViewer.AttachScrollArea(nullptr);
        m_Canvas->ClearBackground();
        // Clearing the canvas's back pointer means events that still reach the canvas find no
        // view.
        m_Canvas->m_View = nullptr;
        m_Canvas = nullptr;
    }
    if (m_Frame) {
        m_Frame->SetTitle(wxTheApp->GetAppName());
        // Once this window is gone, the title names the image in front, or none.
        if (wxMDIParentFrame* main = m_Frame->GetMDIParent()) {
            wxDocManager* manager = GetDocumentManager();
            // Deferred until the close has finished, so the manager's current view is the one left
            // in front; without one, the title is the program's name alone.
            main->CallAfter([main, manager] {
                wxView* view = manager ? manager->GetCurrentView() : nullptr;
                wxWindow* frame = view ? view->GetFrame() : nullptr;
                main->SetTitle(MainTitleFor(frame ? frame->GetLabel() : wxString()));
            });
        }
    }
    ShowStatus(nullptr);
    SetFrame(nullptr);
    Activate(false);
    if (deleteWindow && m_Frame) {
        // Destroy rather than delete: the close may come from an event of the frame itself.
        m_Frame->Destroy();
        m_Frame = nullptr;
    }
    return true;
}

void CMirovaView::OnAddOnMenu(wxCommandEvent& event) {
    tmDocument* doc = GetImageDocument();
    cAddOnHandler* registry = GetAddOnRegistry();
    // The menu id minus kFirstAddOnId indexes the registry, so kFirstAddOnId + 3 runs add-on 3. An
    // unknown id or a missing document skips the event on to other handlers.
    cAddOnBase* addOn = registry ? registry->Get(event.GetId() - kFirstAddOnId) : nullptr;
    if (!addOn || !doc) {
        event.Skip();
        return;
    }
    // Preview is on only while the add-on runs. The scroll range is then redone to fit the image
    // as the add-on left it.
    doc->m_ImageViewer.SetPreviewActive(true);
    addOn->Execute(&doc->m_ImageHandler);
    doc->m_ImageViewer.SetPreviewActive(false);
    doc->m_ImageViewer.UpdateScrollArea();
    doc->UpdateAllViews(nullptr, nullptr);
}

void CMirovaView::OnSelectionRatio(wxCommandEvent& event) {
    // The id minus kFirstRatioId selects the ratio; the manager is passed because the ratio
    // applies to every document window.
    ChooseSelectionRatio(GetDocumentManager(), event.GetId() - kFirstRatioId);
}

void CMirovaView::OnSelectAll(wxCommandEvent&) {
    SelectAll(GetImageDocument());
}

void CMirovaView::OnFolderCommand(wxCommandEvent& event) {
    // Each may replace or close this view's document: nothing of it is used after.
    if (event.GetId() == kMoveToTrashId)
        MoveShownFileToTrash(*this);
    else
        StepThroughFolder(*this, event.GetId() == kNextImageId);
}

void CMirovaView::OnUpdateFolderCommand(wxUpdateUIEvent& event) {
    // Next Image, Previous Image and Move to Trash share one enabling rule.
    event.Enable(CanStepFromFile(*this));
}
