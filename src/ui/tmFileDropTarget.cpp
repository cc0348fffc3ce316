/*
 * Each dropped name goes to the document manager's OpenSilently, so a file it cannot open is
 * skipped without a dialog.
 */
#include "ui/tmFileDropTarget.h"

#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

bool tmFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    auto* manager = dynamic_cast<tmDocManager*>(m_Frame->GetDocumentManager());
    if (!manager)
        return true;
    for (const wxString& name : files)
        manager->OpenSilently(name);
    return true;
}
