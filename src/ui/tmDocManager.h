#pragma once
#include "ui/PrintCommands.h"

#include <wx/arrstr.h>
#include <vector>
#include <wx/docview.h>

// The toolkit's document manager with two changes: the recent-files list stays in memory for
// this run (GTK's own would also write the desktop's recently-used list), and files are only
// handed to it when some template lists their extension (it would otherwise show a box).
class tmDocManager : public wxDocManager {
public:
    // Initialised here rather than by the base constructor, which could not yet reach our
    // OnCreateFileHistory.
    tmDocManager() : wxDocManager(0, false), m_Print(m_pageSetupDialogData) { Initialize(); }

    // Print, Print Preview and Print Setup of the picture in front.
    tmPrintCommands& PrintCommands() { return m_Print; }

    wxFileHistory* OnCreateFileHistory() override;

    // The Open dialog with one row per visible template, shown exactly as the toolkit shows
    // them, but each row also matching its extensions in upper case: GTK's filters are
    // case-sensitive, and cameras name their files IMG_0001.JPG.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                      long flags, bool save) override;

    // Opens an existing file without any dialog; null when it is not a file or no template
    // lists its extension, or it could not be opened.
    wxDocument* OpenSilently(const wxString& path);

    // Opens each named file in its own document window, in order, as OpenFromCommandLine does:
    // names that cannot be opened are named on standard error and skipped. Relative names are
    // taken against the working directory at the time of the call.
    void OpenNamedFiles(const wxArrayString& names);

    // Opens a file named on the command line. One that cannot be opened as an image (a folder, a
    // link to nothing, a missing file, an extension no template lists) is named on standard
    // error with the reason, once, and skipped.
    wxDocument* OpenFromCommandLine(const wxString& path);
    // The reason OpenFromCommandLine gives for skipping `path`; empty when it would open it.
    wxString CommandLineProblem(const wxString& path);

    // A file that cannot be read at all is refused here, with one message, before a document or
    // its window exists (no window flashes, no title number or cascade slot is spent).
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;

    // Why the file cannot be read, as the end of a sentence; empty when it can.
    static wxString UnreadableReason(const wxString& path);

protected:
    // While CreateDocument hands on a file chosen in the Open dialog, the row chosen there.
    wxDocTemplate* SelectDocumentType(wxDocTemplate** templates, int count,
                                      bool sort = false) override;

private:
    void OnPrintPicture(wxCommandEvent& event);
    void OnPreviewPicture(wxCommandEvent& event);
    void OnPrintSetup(wxCommandEvent& event);

    wxDocTemplate* m_ChosenTemplate = nullptr;
    tmPrintCommands m_Print;

    wxDECLARE_EVENT_TABLE();
};

// "*.jpeg;*.jpg" -> "*.jpeg;*.jpg;*.JPEG;*.JPG": the patterns, then their upper-case forms.
wxString WithUpperCasePatterns(const wxString& patterns);

// The file dialog's wildcard for these templates: "description (filter) |patterns" per visible
// template, '|'-separated; `rows` receives the template of each row, in order.
wxString OpenDialogWildcard(wxDocTemplate** templates, int count,
                            std::vector<wxDocTemplate*>* rows);
