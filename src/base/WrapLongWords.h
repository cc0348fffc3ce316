#pragma once
#include <functional>
#include <wx/string.h>

// Breaks every run of non-blank characters wider than `maxWidth` into lines that fit, as
// measured by `width`. A message box wraps its text only between words, so one long file name or
// path would otherwise stretch it past the edge of the screen. A piece ends after a '/' when one
// falls in the second half of the room, so paths break between folder names where they can.
wxString WrapLongWords(const wxString& text, int maxWidth,
                       const std::function<int(const wxString&)>& width);
