#pragma once
#include <wx/docmdi.h>

class cAddOnHandler;

// Makes the window of a document, a tab of `mainFrame`, with its menu bar: File, then the
// registry's Edit (after Undo and Redo, before Select All and Selection Ratio), View (ending in Fit
// to Window), Image, Effect and Tools menus, then Help. Never returns null.
wxDocMDIChildFrame* CreateDocumentFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* mainFrame,
                                        cAddOnHandler& registry);

// The position the next document window opens at; advances by (30, 20) and wraps after x 420.
wxPoint TakeNextChildFramePosition();
