#pragma once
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
    tmDocManager() : wxDocManager(0, false) { Initialize(); }

    wxFileHistory* OnCreateFileHistory() override;

    // The Open dialog with one row per visible template, shown exactly as the toolkit shows
    // them, but each row also matching its extensions in upper case: GTK's filters are
    // case-sensitive, and cameras name their files IMG_0001.JPG.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                      long flags, bool save) override;

    // Opens an existing file without any dialog; null when it is not a file or no template
    // lists its extension, or it could not be opened.
    wxDocument* OpenSilently(const wxString& path);

    // Opens each named file in its own document window, in order, as OpenSilently does: names
    // that are no file or have an extension no template lists are skipped without a message.
    // Relative names are taken against the working directory at the time of the call.
    void OpenNamedFiles(const wxArrayString& names);
};

// "*.jpeg;*.jpg" -> "*.jpeg;*.jpg;*.JPEG;*.JPG": the patterns, then their upper-case forms.
wxString WithUpperCasePatterns(const wxString& patterns);

// The file dialog's wildcard for these templates: "description (filter) |patterns" per visible
// template, '|'-separated; `rows` receives the template of each row, in order.
wxString OpenDialogWildcard(wxDocTemplate** templates, int count,
                            std::vector<wxDocTemplate*>* rows);
