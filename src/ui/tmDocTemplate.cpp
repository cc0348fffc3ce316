/*
 * Hands each new image view the window-making operation stored in the template; the framework
 * makes the view from class information alone, and the operation reaches the view right after
 * that.
 */
#include "ui/tmDocTemplate.h"

#include "ui/CMirovaView.h"

tmDocTemplate::tmDocTemplate(wxDocManager* manager, const wxString& description,
                             const wxString& filter, const wxString& dir, const wxString& ext,
                             const wxString& docTypeName, const wxString& viewTypeName,
                             wxClassInfo* docClassInfo, wxClassInfo* viewClassInfo, long flags,
                             tmChildFrameMaker makeChildFrame)
    : wxDocTemplate(manager, description, filter, dir, ext, docTypeName, viewTypeName, docClassInfo,
                    viewClassInfo, flags),
      m_MakeChildFrame(makeChildFrame) {}

wxView* tmDocTemplate::DoCreateView() {
    wxView* view = wxDocTemplate::DoCreateView();
    // Views of any other class are returned without the operation.
    if (auto* imageView = dynamic_cast<CMirovaView*>(view))
        imageView->SetChildFrameMaker(m_MakeChildFrame);
    return view;
}
