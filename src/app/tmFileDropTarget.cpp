/*
 * Opens each file dropped on the frame through the document manager's silent path, skipping the
 * files it refuses, and accepts the drop every time.
 */
#include "app/tmFileDropTarget.h"

#include "app/tmDocManager.h"
#include "app/tmFrame.h"

bool tmFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    auto* manager = wxDynamicCast(m_Frame->GetDocumentManager(), tmDocManager);
    if (!manager)
        return true;
    for (const wxString& name : files)
        manager->OpenSilently(name);
    return true;
}
