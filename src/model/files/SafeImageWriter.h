#pragma once
#include <functional>
#include <string>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// Writes the image to `target` without ever leaving it half-written: the data goes to a
// temporary file beside the real target (the file a symbolic link names), which replaces the
// target only after the whole write, flush and close succeeded; the target's permissions are
// kept. On failure the target is untouched, the temporary file is gone and `error` says why.
// `finishTemporary`, when given, runs on the complete temporary file before it is synced and
// renamed (to add what the toolkit's encoder cannot write); it may replace that file by another
// complete one, and what it does never fails the save.
bool WriteImageSafely(const wxImage& image, const wxString& target, wxBitmapType type,
                      wxString* error,
                      const std::function<void(const std::string& tempPath)>& finishTemporary = {});
