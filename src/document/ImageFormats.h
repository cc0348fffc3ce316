#pragma once
#include <wx/bitmap.h>
#include <wx/string.h>

// The image type written for a file name, chosen by its extension (case-insensitive);
// wxBITMAP_TYPE_INVALID when the program cannot save that kind of file.
wxBitmapType SaveTypeForFileName(const wxString& fileName);
