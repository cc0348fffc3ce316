#include "ui/SaveErrorBox.h"

#include "base/WrapLongWords.h"

#include <algorithm>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

void ShowSaveErrorBox(wxWindow* parent, const wxString& message, const wxString& caption) {
    // Measured a little generously (bold) since the box may use a larger face than the GUI font.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const int room = std::max(200, wxGetClientDisplayRect().width / 2);
    const wxString wrapped = WrapLongWords(
        message, room, [&](const wxString& text) { return dc.GetTextExtent(text).GetWidth(); });
    wxMessageBox(wrapped, caption, wxOK | wxCENTRE, parent);
}
