#pragma once
#include <wx/arrstr.h>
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

    // Opens each named file in its own document window, in order, as OpenSilently does: names
    // that are no file or have an extension no template lists are skipped without a message.
    // Relative names are taken against the working directory at the time of the call.
    void OpenNamedFiles(const wxArrayString& names);
};
