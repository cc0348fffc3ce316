#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// The image type written for a file name, chosen by its extension (case-insensitive);
// wxBITMAP_TYPE_INVALID when the program cannot save that kind of file.
wxBitmapType SaveTypeForFileName(const wxString& fileName);

// Whether files of that type are written at a chosen quality (JPEG, WebP), which Save As offers.
bool SaveTypeHasQuality(wxBitmapType type);

// The quality a save of `type` writes at when nobody chose one: a JPEG keeps the quality of the
// JPEG the picture was opened from (`openedJpegQuality`, 0 for none), else 100; the photo
// formats with a quality take 90, where they look as good as the JPEG at a fraction of its size.
int UnchosenSaveQuality(wxBitmapType type, int openedJpegQuality);

// Gives the image the encoder settings every save of that type uses: a type with a quality at
// `quality`, PNG with the program's compression (as small as the toolkit's default, in less than
// half the time).
void SetSaveOptions(wxImage& image, wxBitmapType type, int quality);
