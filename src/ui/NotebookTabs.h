#pragma once
#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxMDIChildFrame;
class wxMDIParentFrame;

// The document tabs are GTK's own notebook, which the toolkit lets neither hide its tabs nor
// close a tab with the mouse; this file alone reaches it directly.
namespace notebooktabs {

bool TabsShown(wxMDIParentFrame& frame);
void ShowTabs(wxMDIParentFrame& frame, bool show);

// From now on a middle click on a tab, or a click on the small close button each tab gets, asks
// `close` to close that tab's window; it is called after GTK's handler has returned.
void CloseTabsByMouse(wxMDIParentFrame& frame, std::function<void(wxMDIChildFrame*)> close);

// Where a document window's tab label and close button are on the screen (empty when hidden),
// and the text the tab shows.
wxRect TabLabelOnScreen(wxMDIChildFrame& child);
wxRect CloseButtonOnScreen(wxMDIChildFrame& child);
wxString TabText(wxMDIChildFrame& child);

} // namespace notebooktabs
