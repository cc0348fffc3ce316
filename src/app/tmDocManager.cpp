#include "app/tmDocManager.h"

#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {
class InMemoryFileHistory : public wxFileHistory {
public:
    void AddFileToHistory(const wxString& file) override {
        wxFileHistoryBase::AddFileToHistory(file);
    }
};
} // namespace

wxFileHistory* tmDocManager::OnCreateFileHistory() {
    return new InMemoryFileHistory;
}

wxDocument* tmDocManager::OpenSilently(const wxString& path) {
    if (!wxFileExists(path))
        return nullptr;
    wxFileName name(path);
    name.MakeAbsolute();
    const wxString absolute = name.GetFullPath();
    if (!FindTemplateForPath(absolute))
        return nullptr;
    return CreateDocument(absolute, wxDOC_SILENT);
}

void tmDocManager::OpenNamedFiles(const wxArrayString& names) {
    // All made absolute first: opening one must not change what the next name means.
    wxArrayString absolute;
    for (const wxString& name : names) {
        wxFileName file(name);
        file.MakeAbsolute();
        absolute.push_back(file.GetFullPath());
    }
    for (const wxString& path : absolute)
        OpenSilently(path);
}

wxString WithUpperCasePatterns(const wxString& patterns) {
    wxString upper;
    for (const wxString& pattern : wxSplit(patterns, ';', '\0')) {
        const wxString up = pattern.Upper();
        if (up != pattern && !up.empty())
            upper << ';' << up;
    }
    return patterns + upper;
}

wxString OpenDialogWildcard(wxDocTemplate** templates, int count,
                            std::vector<wxDocTemplate*>* rows) {
    wxString wildcard;
    for (int i = 0; i < count; ++i) {
        wxDocTemplate* row = templates[i];
        if (!row->IsVisible())
            continue;
        if (!wildcard.empty())
            wildcard << '|';
        // The text shows the template's own filter; only what GTK matches with is widened.
        wildcard << row->GetDescription() << " (" << row->GetFileFilter() << ") |"
                 << WithUpperCasePatterns(row->GetFileFilter());
        if (rows)
            rows->push_back(row);
    }
    return wildcard;
}

wxDocTemplate* tmDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates,
                                                wxString& path, long, bool) {
    std::vector<wxDocTemplate*> rows;
    const wxString wildcard = OpenDialogWildcard(templates, noTemplates, &rows);
    int filterIndex = -1;
    const wxString chosen =
        wxFileSelectorEx(_("Open File"), GetLastDirectory(), wxEmptyString, &filterIndex, wildcard,
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    path.clear();
    if (chosen.empty())
        return nullptr;
    if (!wxFileExists(chosen)) {
        wxMessageBox(_("Sorry, could not open this file."), wxTheApp->GetAppDisplayName(),
                     wxOK | wxICON_EXCLAMATION | wxCENTRE);
        return nullptr;
    }
    SetLastDirectory(wxPathOnly(chosen));
    path = chosen;
    wxDocTemplate* chosenTemplate = nullptr;
    if (filterIndex >= 0 && size_t(filterIndex) < rows.size())
        chosenTemplate = rows[size_t(filterIndex)];
    if (!chosenTemplate)
        chosenTemplate = FindTemplateForPath(path);
    if (!chosenTemplate)
        wxMessageBox(_("Sorry, the format for this file is unknown."), _("Open File"),
                     wxOK | wxICON_EXCLAMATION | wxCENTRE);
    return chosenTemplate;
}
