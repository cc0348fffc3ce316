#pragma once
#include "model/addon/cAddOnBase.h"
#include "model/records/tmCommandBase.h"

#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

// The record of a paste holds the pasted bitmap itself, so redo and replay paste the same
// pixels whatever the clipboard holds by then. Clones share the bitmap's data.
class tmPasteCmd : public tmRecordOf<tmPasteCmd> {
public:
    // The selection's first corner when Paste was chosen; the bitmap still lands at (0, 0).
    wxPoint m_Point{0, 0};
    wxBitmap m_Bitmap;
};

// Writes the clipboard's bitmap over the image from its top-left corner, as an undoable change.
class tmPaste : public cAddOnBase {
public:
    tmPaste();

    // 0 when the paste was submitted, 1 when the clipboard held no bitmap.
    short Execute(tmImageHandler* images) override;
    short Apply(tmImage* image, tmCommandBase* record) override;
    std::unique_ptr<tmCommandBase> NewRecord() const override;
};

// Takes the clipboard's picture (PNG bytes, decoded as a file would be) if it holds one; an
// invalid image otherwise. Opens and closes the clipboard itself. `profile`, when given, gets
// the colour profile the picture's values belong to: empty (sRGB) unless it is our own copy of
// a profiled picture.
wxImage TakeClipboardImage(wxString* refused, std::vector<unsigned char>* profile = nullptr);

// Tells the user that the clipboard holds no picture, or (with a reason) none that can be read.
void ShowNoBitmapMessage(wxWindow* parent, const wxString& refused = wxString());
