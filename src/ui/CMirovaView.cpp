#include "ui/CMirovaView.h"

#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/display/ZoomSteps.h"
#include "model/tmDocument.h"
#include "ui/DocumentStatus.h"
#include "ui/ImagePrintout.h"
#include "ui/tmCanvas.h"
#include "ui/tmMainWindow.h"

#include <wx/app.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMirovaView, wxView);

wxBEGIN_EVENT_TABLE(CMirovaView, wxView)
    EVT_MENU(kFitToWindowId, CMirovaView::OnFitToWindow)
    EVT_MENU_RANGE(kFirstAddOnId, kLastAddOnId, CMirovaView::OnAddOnMenu)
wxEND_EVENT_TABLE()

int& NextNewPhotoNumber() {
    static int number = 0;
    return number;
}

tmDocument* CMirovaView::GetImageDocument() const {
    return dynamic_cast<tmDocument*>(GetDocument());
}

bool CMirovaView::OnCreate(wxDocument* doc, long) {
    if (!m_MakeChildFrame)
        return false;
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
    return true;
}

tmCanvas* CMirovaView::CreateCanvas(wxDocMDIChildFrame* parent, CMirovaView* view) {
    const wxSize size = parent->GetClientSize();
    auto* canvas = new tmCanvas(view, parent, wxPoint(0, 0), size);
    canvas->SetCursor(wxCursor(wxCURSOR_ARROW));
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
    if (!doc)
        return wxView::OnCreatePrintout();
    return new tmImagePrintout(doc, doc->GetDocumentManager()->GetPageSetupDialogData(),
                               doc->GetUserReadableName());
}

void CMirovaView::DrawArea(wxDC& dc, const wxRect& area) {
    if (tmDocument* doc = GetImageDocument())
        doc->m_ImageViewer.Draw(dc, area);
}

void CMirovaView::ShowStatus(const tmDocument* doc) const {
    ShowDocumentStatus(MainWindowOf(m_Frame), doc);
}

void CMirovaView::OnUpdate(wxView*, wxObject*) {
    if (m_Canvas)
        m_Canvas->Refresh(true, nullptr);
    if (GetDocumentManager() && GetDocumentManager()->GetCurrentView() == this)
        ShowStatus(GetImageDocument());
}

void CMirovaView::OnActivateView(bool activate, wxView*, wxView*) {
    // The status bar follows the document window whose tab is in front.
    if (activate)
        ShowStatus(GetImageDocument());
}

void CMirovaView::OnFitToWindow(wxCommandEvent&) {
    tmDocument* doc = GetImageDocument();
    if (!m_Canvas || !doc || !doc->m_ImageHandler.m_Current.IsOk())
        return;
    const tmImage& image = doc->m_ImageHandler.m_Current;
    // The canvas's whole size: once the picture fits, no scroll bar takes room from it.
    const float zoom = FitZoom(image.GetSize(), m_Canvas->GetSize());
    if (zoom <= 0)
        return;
    doc->m_ImageViewer.SetZoom(zoom);
    doc->m_ImageViewer.UpdateScrollArea();
    doc->UpdateAllViews(nullptr, nullptr);
    m_Canvas->TrackPointer();
}

bool CMirovaView::OnClose(bool deleteWindow) {
    if (!GetDocument()->Close())
        return false;
    if (m_Canvas) {
        if (tmDocument* doc = GetImageDocument();
            doc && doc->m_ImageViewer.ScrollArea() == m_Canvas)
            doc->m_ImageViewer.AttachScrollArea(nullptr);
        m_Canvas->ClearBackground();
        m_Canvas->m_View = nullptr;
        m_Canvas = nullptr;
    }
    if (m_Frame)
        m_Frame->SetTitle(wxTheApp->GetAppName());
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
    cAddOnBase* addOn = registry ? registry->Get(event.GetId() - kFirstAddOnId) : nullptr;
    if (!addOn || !doc) {
        event.Skip();
        return;
    }
    doc->m_ImageViewer.SetPreviewActive(true);
    addOn->Execute(&doc->m_ImageHandler);
    doc->m_ImageViewer.SetPreviewActive(false);
    doc->m_ImageViewer.UpdateScrollArea();
    doc->UpdateAllViews(nullptr, nullptr);
}
