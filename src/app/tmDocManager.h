#pragma once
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

    // Opens an existing file without any dialog; null when it is not a file or no template
    // lists its extension, or it could not be opened.
    wxDocument* OpenSilently(const wxString& path);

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
    wxDocTemplate* m_ChosenTemplate = nullptr;
};
