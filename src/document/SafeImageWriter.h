#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// Writes the image to `target` without ever leaving it half-written: the data goes to a
// temporary file beside the real target (the file a symbolic link names), which replaces the
// target only after the whole write, flush and close succeeded; the target's permissions are
// kept. On failure the target is untouched, the temporary file is gone and `error` says why.
bool WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                      wxString* error);
