#pragma once
#include "ui/CMirovaView.h"

#include <wx/docview.h>

// A document template whose views make their windows with the given operation. The framework
// makes views from class information alone; the operation is handed to each one here, right
// after it is made and before it creates its window.
class tmDocTemplate : public wxDocTemplate {
public:
    tmDocTemplate(wxDocManager* manager, const wxString& description, const wxString& filter,
                  const wxString& dir, const wxString& ext, const wxString& docTypeName,
                  const wxString& viewTypeName, wxClassInfo* docClassInfo,
                  wxClassInfo* viewClassInfo, long flags, tmChildFrameMaker makeChildFrame);

protected:
    wxView* DoCreateView() override;

private:
    tmChildFrameMaker m_MakeChildFrame;
};
