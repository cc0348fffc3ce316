#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// The image type written for a file name, chosen by its extension (case-insensitive);
// wxBITMAP_TYPE_INVALID when the program cannot save that kind of file.
wxBitmapType SaveTypeForFileName(const wxString& fileName);

// Whether files of that type are written at a chosen quality (JPEG), which Save As offers.
bool SaveTypeHasQuality(wxBitmapType type);

// Gives the image the encoder settings every save of that type uses: JPEG at `jpegQuality`, PNG
// with the program's compression (as small as the toolkit's default, in less than half the time).
void SetSaveOptions(wxImage& image, wxBitmapType type, int jpegQuality);
