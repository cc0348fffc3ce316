#pragma once
#include <wx/image.h>
#include <wx/string.h>

// Turns a picture just loaded from `path` upright when the file is a JPEG whose EXIF orientation
// says the camera stored it turned or mirrored. Otherwise, and when memory for the turned copy
// runs out, the picture stays as loaded. Never reports anything.
void ApplyExifOrientation(const wxString& path, wxImage& image);

// The same with the orientation already read (1 to 8; other values change nothing).
void TurnUpright(wxImage& image, int orientation);
