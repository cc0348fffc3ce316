#include "app/tmDocManager.h"

#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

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
