#pragma once
#include <wx/docview.h>

class tmFrame;

// A document template whose views open their windows in the given main window. The framework
// makes views from class information alone; the main window is handed to each one here, right
// after it is made and before it creates its window.
class tmDocTemplate : public wxDocTemplate {
public:
    tmDocTemplate(wxDocManager* manager, const wxString& description, const wxString& filter,
                  const wxString& dir, const wxString& ext, const wxString& docTypeName,
                  const wxString& viewTypeName, wxClassInfo* docClassInfo,
                  wxClassInfo* viewClassInfo, long flags, tmFrame* mainFrame);

protected:
    wxView* DoCreateView() override;

private:
    tmFrame* m_MainFrame;
};
