/*
 * Adapts the document manager's file opening so that each path is checked before the framework
 * makes a document for it. The routes shown here (the Open dialog, command-line names, silent
 * opens) all end in CreateDocument, which refuses an unreadable file with one message box before
 * any window exists. OpenSilently and OpenFromCommandLine first drop paths that no template lists,
 * so the base never shows its own box for them. The Open dialog's wildcard comes from
 * OpenDialogWildcard, with upper-case patterns added. The row picked there is parked in
 * m_ChosenTemplate for the length of the base CreateDocument call, so that SelectDocumentType
 * hands it back. Print, preview and setup go to m_Print with a usable view.
 */
#include "ui/tmDocManager.h"

#include "base/FileNames.h"
#include "kernels/files/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {
// Calls the generic base's AddFileToHistory directly, skipping the platform-specific wxFileHistory
// step, so the entries live only in this list.
class InMemoryFileHistory : public wxFileHistory {
public:
    void AddFileToHistory(const wxString& file) override {
        wxFileHistoryBase::AddFileToHistory(file);
    }
};
} // namespace

// Ahead of the toolkit's own handlers of these commands, which print on an unturned page.
wxBEGIN_EVENT_TABLE(tmDocManager, wxDocManager)
    EVT_MENU(wxID_PRINT, tmDocManager::OnPrintPicture)
    EVT_MENU(wxID_PREVIEW, tmDocManager::OnPreviewPicture)
    EVT_MENU(wxID_PRINT_SETUP, tmDocManager::OnPrintSetup)
wxEND_EVENT_TABLE()

void tmDocManager::OnPrintPicture(wxCommandEvent&) {
    // GetAnyUsableView gives the current view or, failing that, a view of an open document.
    m_Print.Print(GetAnyUsableView());
}

void tmDocManager::OnPreviewPicture(wxCommandEvent&) {
    // The busy cursor stays until Preview returns, covering the time the preview takes to build.
    wxBusyCursor busy;
    m_Print.Preview(GetAnyUsableView(), wxTheApp->GetTopWindow());
}

void tmDocManager::OnPrintSetup(wxCommandEvent&) {
    m_Print.Setup(GetAnyUsableView(), wxTheApp->GetTopWindow());
}

// Reached from Initialize in the constructor; the base manager keeps the returned object as its
// file history.
wxFileHistory* tmDocManager::OnCreateFileHistory() {
    return new InMemoryFileHistory;
}

wxDocument* tmDocManager::OpenSilently(const wxString& path) {
    // wxFileExists is false for folders and missing paths alike, so both give null without a
    // message.
    if (!wxFileExists(path))
        return nullptr;
    wxFileName name(path);
    // Made absolute so that the document's path, and CreateDocument's FindDocumentByPath match, do
    // not depend on the working directory.
    name.MakeAbsolute();
    const wxString absolute = name.GetFullPath();
    // Checked here because the base would otherwise show a box for an extension no template lists.
    if (!FindTemplateForPath(absolute))
        return nullptr;
    // wxDOC_SILENT opens without asking which template to use; a file that cannot be read still
    // gets CreateDocument's one message box.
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
    // Each name goes through OpenFromCommandLine, so a bad one is reported on standard error and
    // the rest still open.
    for (const wxString& path : absolute)
        OpenFromCommandLine(path);
}

// A pattern whose upper-case form is itself or empty adds nothing: "*.png;*" becomes
// "*.png;*;*.PNG".
wxString WithUpperCasePatterns(const wxString& patterns) {
    wxString upper;
    // With '\0' as the escape character, no character can escape a ';'.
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
    // Each visible template adds exactly one wildcard row and one entry in rows, and invisible
    // ones add neither, so the dialog's filter index picks the same template in rows.
    for (int i = 0; i < count; ++i) {
        wxDocTemplate* row = templates[i];
        if (!row->IsVisible())
            continue;
        // Rows are joined by '|', and each row is itself "text|patterns", for example "PNG files
        // (*.png) |*.png;*.PNG".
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
    // Stays -1 when the dialog reports no filter, which is outside rows and so falls through to
    // the extension.
    int filterIndex = -1;
    const wxString chosen =
        wxFileSelectorEx(_("Open File"), GetLastDirectory(), wxEmptyString, &filterIndex, wildcard,
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_PREVIEW);
    // Cleared first so that a cancel, or any refusal below, leaves the caller an empty path.
    path.clear();
    if (chosen.empty())
        return nullptr;
    // The dialog was asked for an existing file, but a name that is typed in or removed in the
    // meantime can still fail here.
    if (!wxFileExists(chosen)) {
        wxMessageBox(_("Sorry, could not open this file."),
                     wxAppConsole::GetInstance()->GetAppDisplayName(),
                     wxOK | wxICON_EXCLAMATION | wxCENTRE);
        return nullptr;
    }
    SetLastDirectory(wxPathOnly(chosen));
    path = chosen;
    wxDocTemplate* chosenTemplate = nullptr;
    // The row the user picked wins over the file's extension; only when there is no such row does
    // the extension choose.
    if (filterIndex >= 0 && size_t(filterIndex) < rows.size())
        chosenTemplate = rows[size_t(filterIndex)];
    if (!chosenTemplate)
        chosenTemplate = FindTemplateForPath(path);
    // The path stays set while null is returned, and CreateDocument gives up on a null template.
    if (!chosenTemplate)
        wxMessageBox(_("Sorry, the format for this file is unknown."), _("Open File"),
                     wxOK | wxICON_EXCLAMATION | wxCENTRE);
    return chosenTemplate;
}

wxString tmDocManager::CommandLineProblem(const wxString& path) {
    // lstat looks at a link itself and stat at what it points to, so a dangling link (lstat
    // succeeds, stat fails) is told apart from other failures.
    struct stat link, target;
    const wxCharBuffer name = path.fn_str();
    if (::lstat(name, &link) != 0)
        return "it does not exist";
    if (::stat(name, &target) != 0)
        return S_ISLNK(link.st_mode) ? "it is a link to a file that does not exist"
                                     : "it cannot be reached";
    // Tested on the target, so a link to a folder is reported as a folder.
    if (S_ISDIR(target.st_mode))
        return "it is a folder";
    if (!S_ISREG(target.st_mode))
        return "it is not a regular file";
    // The extension comes last, so a folder whose name looks like an image is still reported as a
    // folder.
    if (!FindTemplateForPath(path)) {
        const wxString extension = wxFileName(path).GetExt();
        return extension.empty()
                   ? wxString("it has no extension of an image file")
                   : "the extension \"" + extension + "\" is not one of an image file";
    }
    return wxString();
}

wxDocument* tmDocManager::OpenFromCommandLine(const wxString& path) {
    const wxString problem = CommandLineProblem(path);
    if (!problem.empty()) {
        // For a file a.txt, the line ends: is not opened: the extension "txt" is not one of an
        // image file.
        const wxString line = "tavrin-mirova: \"" + path + "\" is not opened: " + problem + ".\n";
        // The name as its bytes, which need not be UTF-8.
        std::fputs(FileNameBytes(line).c_str(), stderr);
        return nullptr;
    }
    // A file that passes these checks can still fail when it is opened; then CreateDocument's
    // message box is shown instead of a standard-error line.
    return OpenSilently(path);
}

wxString tmDocManager::UnreadableReason(const wxString& path) {
    // Non-blocking, so that a named pipe cannot hold the program up here.
    const FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // On any open failure, errno is turned into the system's text at once, before another call can
    // change it.
    if (fd.get() < 0) {
        wxString why(std::strerror(errno));
        // Only a capital followed by a lower-case letter is lowered, so "Permission denied"
        // becomes "permission denied" and reads as the end of a sentence; text starting with two
        // capitals stays as it is.
        if (why.length() > 1 && wxIsupper(why[0]) && wxIslower(why[1]))
            why[0] = wxTolower(why[0]);
        return why;
    }
    struct stat st;
    // fstat tests the descriptor that was opened rather than looking the path up again.
    const bool regular = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    return regular ? wxString() : wxString(wxGetTranslation("it is not a regular file"));
}

wxDocument* tmDocManager::CreateDocument(const wxString& pathGiven, long flags) {
    // A new document has no file to check, so it goes straight to the base.
    if (flags & wxDOC_NEW)
        return wxDocManager::CreateDocument(pathGiven, flags);
    wxString path = pathGiven;
    wxDocTemplate* chosen = nullptr;
    if (path.empty()) {
        // The Open dialog is shown here rather than by the base class, so the file it gives can
        // be checked before any document exists.
        std::vector<wxDocTemplate*> visible;
        for (wxObject* t : GetTemplates())
            if (static_cast<wxDocTemplate*>(t)->IsVisible())
                visible.push_back(static_cast<wxDocTemplate*>(t));
        // With no visible template, nothing could be chosen in the dialog.
        if (visible.empty())
            return nullptr;
        chosen = SelectDocumentPath(visible.data(), int(visible.size()), path, flags, false);
        // A cancelled dialog, a chosen file that no longer exists and an unknown format all end
        // here without a document.
        if (!chosen || path.empty())
            return nullptr;
    }
    // A file that is open already only has its window brought forward.
    if (!FindDocumentByPath(path)) {
        const wxString why = UnreadableReason(path);
        if (!why.empty()) {
            wxMessageBox(
                wxString::Format(wxGetTranslation("The image \"%s\" cannot be opened: %s."),
                                 wxFileName(path).GetFullName(), why),
                wxGetTranslation("Open Error"), wxOK | wxCENTRE, wxTheApp->GetTopWindow());
            return nullptr;
        }
    }
    // Set only around the base call: SelectDocumentType returns it if the base asks, and clearing
    // it afterwards makes later calls choose afresh. For a path that did not come from the dialog
    // it stays null.
    m_ChosenTemplate = chosen;
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    m_ChosenTemplate = nullptr;
    return doc;
}

wxDocTemplate* tmDocManager::SelectDocumentType(wxDocTemplate** templates, int count, bool sort) {
    if (m_ChosenTemplate)
        return m_ChosenTemplate;
    return wxDocManager::SelectDocumentType(templates, count, sort);
}
