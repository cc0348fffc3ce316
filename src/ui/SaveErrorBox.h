#pragma once

class wxString;
class wxWindow;

// The message box that tells a save failed, over `parent`. Long words (a file name, a path) are
// broken into lines that fit half the screen, so the box never grows past its edge.
void ShowSaveErrorBox(wxWindow* parent, const wxString& message, const wxString& caption);
