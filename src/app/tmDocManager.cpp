/*
 * Carries out the document manager's opening rules. A file dropped or handed over by another
 * launch opens only when it exists and some template lists it. A file chosen in the Open dialog,
 * or named directly, is first probed with a non-blocking open, so an unreadable one is refused
 * with one box before any document exists. When the dialog chose the file, its template is held in
 * m_ChosenTemplate only for the span of the base CreateDocument call, so SelectDocumentType
 * answers with that row instead of asking again.
 */
#include "app/tmDocManager.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {
// Keeps the list in memory only: the override calls the base-class version directly and so skips
// whatever the GTK subclass adds when a file is recorded.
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

// The path is made absolute before the template lookup, so the lookup and the document see the
// same full path. The call still goes through this class's CreateDocument, so an unreadable file
// can still bring up the message box there.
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

wxString tmDocManager::UnreadableReason(const wxString& path) {
    // Non-blocking, so that a named pipe cannot hold the program up here.
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A failed open gives strerror's text with its first letter lowered when it reads as a
    // capitalised word, so "No such file or directory" becomes "no such file or directory" and
    // fits after the colon; an all-capital start such as "EOF" is kept.
    if (fd < 0) {
        wxString why(std::strerror(errno));
        if (why.length() > 1 && wxIsupper(why[0]) && wxIslower(why[1]))
            why[0] = wxTolower(why[0]);
        return why;
    }
    struct stat st;
    // A folder or a named pipe opens without error, so only fstat tells it apart from a regular
    // file.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? wxString() : wxString(wxGetTranslation("it is not a regular file"));
}

wxDocument* tmDocManager::CreateDocument(const wxString& pathGiven, long flags) {
    if (flags & wxDOC_NEW)
        return wxDocManager::CreateDocument(pathGiven, flags);
    wxString path = pathGiven;
    wxDocTemplate* chosen = nullptr;
    // An empty path means the Open dialog, offered only the visible templates; SelectDocumentPath
    // fills `path` and returns the row, and a cancel leaves one of them empty.
    if (path.empty()) {
        // The Open dialog is shown here rather than by the base class, so the file it gives can
        // be checked before any document exists.
        std::vector<wxDocTemplate*> visible;
        for (wxObject* t : GetTemplates())
            if (static_cast<wxDocTemplate*>(t)->IsVisible())
                visible.push_back(static_cast<wxDocTemplate*>(t));
        if (visible.empty())
            return nullptr;
        chosen = SelectDocumentPath(visible.data(), int(visible.size()), path, flags);
        if (!chosen || path.empty())
            return nullptr;
    }
    // A file that is open already only has its window brought forward.
    if (!FindDocumentByPath(path)) {
        // A non-empty reason ends the open with the box and a null result, before the base manager
        // creates anything.
        const wxString why = UnreadableReason(path);
        if (!why.empty()) {
            wxMessageBox(
                wxString::Format(wxGetTranslation("The image \"%s\" cannot be opened: %s."),
                                 wxFileName(path).GetFullName(), why),
                wxGetTranslation("Open Error"), wxOK | wxCENTRE, wxTheApp->GetTopWindow());
            return nullptr;
        }
    }
    // Null when the caller gave the path, so the base manager picks the template itself; reset
    // right after the call, so no later open sees a stale row.
    m_ChosenTemplate = chosen;
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    m_ChosenTemplate = nullptr;
    return doc;
}

wxDocTemplate* tmDocManager::SelectDocumentType(wxDocTemplate** templates, int count, bool sort) {
    // Answers with the dialog's row while one is pending, and otherwise leaves the choice among
    // `templates` to the base manager.
    if (m_ChosenTemplate)
        return m_ChosenTemplate;
    return wxDocManager::SelectDocumentType(templates, count, sort);
}
