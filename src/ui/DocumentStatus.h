#pragma once
#include <array>
#include <wx/gdicmn.h>
#include <wx/string.h>

class tmDocument;
class tmMainWindow;
class tmPointer;
class tmSelectionHandler;
class wxStatusBar;

// The main window's status bar: field 0 takes the toolkit's menu and tool help; the others
// describe the active document.
inline constexpr int kStatusFields = 5;

// Fields 1 to 4: image width x height, zoom in percent, the pointer's pixel (while it is over
// the picture) and the selection's size (while there is one).
std::array<wxString, 4> DocumentStatusTexts(const wxSize& imageSize, float zoom,
                                            const tmPointer& pointer,
                                            const tmSelectionHandler& selection);

// Writes the fields of `doc` (all empty for null) into the status bar of `window` (nothing
// without one); fields whose text is unchanged are not touched, so calling it on every mouse
// motion costs little.
void ShowDocumentStatus(tmMainWindow* window, const tmDocument* doc);
