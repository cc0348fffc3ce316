#pragma once
#include "model/print/PageLayout.h"

#include <optional>
#include <wx/cmndata.h>

class wxPreviewFrame;
class wxView;
class wxWindow;

// Print, Print Preview and Print Setup of the picture in a view. The page turns with the
// picture unless Print Setup turned it during this run (print::OrientationFor); the margins are
// the printout's (tmImagePrintout).
class tmPrintCommands {
public:
    explicit tmPrintCommands(wxPageSetupDialogData& setup) : m_Setup(setup) {}

    void Print(wxView* view);
    // Opens the preview of `view`'s picture over most of the screen, the page zoomed to fit;
    // null when there is nothing to preview or the preview could not be made.
    wxPreviewFrame* Preview(wxView* view, wxWindow* parent);
    // Print Setup opens on the orientation `view`'s picture (if any) would print with.
    void Setup(wxView* view, wxWindow* parent);

    // The print data for `view`'s picture, turned the way it prints.
    wxPrintData PrintDataFor(const wxView* view) const;
    std::optional<print::PageOrientation> ChosenOrientation() const { return m_Chosen; }
    // Forgets the orientation chosen in Print Setup, as at start-up.
    void ForgetChosenOrientation() { m_Chosen.reset(); }

private:
    wxPageSetupDialogData& m_Setup;
    std::optional<print::PageOrientation> m_Chosen;
};
