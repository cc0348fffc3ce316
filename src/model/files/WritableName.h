#pragma once
#include <wx/string.h>

// The name a picture opened from `source`, a file of a kind this program cannot write, is
// proposed to be saved under: the same name with ".jpg" for photos from cameras and phones (HEIC,
// AVIF, camera raw files), whose pictures are photographs, and ".png" for anything else, which
// keeps every pixel. A name the program can already write is returned as it is.
wxString WritableFileName(const wxString& source);
