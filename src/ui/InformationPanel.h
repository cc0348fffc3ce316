#pragma once
// View > Image Information: a side panel of the main window listing the facts of the picture in
// front (ImageInformation.h) above its histogram. It follows whichever document is in front at
// every quiet moment while it is shown, so every way a picture changes (a command, undo, a tab,
// an open, a close, a revert, the next image) reaches it without each telling it.
#include "ui/HistogramWorker.h"

#include <vector>
#include <wx/image.h>
#include <wx/scrolwin.h>

class tmDocument;
class tmInformationHistogram;
class wxDocManager;
class wxStaticText;

class tmInformationPanel : public wxScrolledWindow {
public:
    tmInformationPanel(wxWindow* parent, wxDocManager* documents);

    // The shown value of the row labelled `label` ("File size"); empty for no such row.
    wxString ValueOf(const wxString& label) const;
    const tmInformationHistogram& Histogram() const { return *m_Histogram; }
    // Whether the histogram shown is still being counted for the picture in front.
    bool HistogramPending() const { return m_Worker.Busy(); }
    // Looks at the document in front now rather than at the next quiet moment.
    void FollowFrontDocument();

private:
    // What the rows were made from: when none of it changed, nothing is read again.
    struct Source {
        const tmDocument* doc = nullptr;
        wxString file;
        bool modified = false;
        const void* metadata = nullptr;
        wxImage image; // held so that its identity cannot pass to another image
    };

    void Follow(const tmDocument* doc);
    void ShowRows(const tmDocument* doc);

    wxDocManager* m_Documents;
    std::vector<wxStaticText*> m_Labels;
    std::vector<wxStaticText*> m_Values;
    tmInformationHistogram* m_Histogram;
    tmHistogramWorker m_Worker;
    Source m_Source;
};
