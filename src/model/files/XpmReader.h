#pragma once
// The program's own reader of XPM files (the C source of an array of strings). The toolkit's XPM
// file reader moves the text of every string within its buffer with strncpy, and for a string of
// about 30 characters or more (any picture row that long) source and destination overlap:
// undefined behaviour on ordinary files, which no header rule can avoid. This reader takes the
// strings out of the file itself and builds the picture from them.
//
// Colours are "#" with 1 to 4 hex digits a channel, "None" (transparent: the image gets a mask
// colour no other colour of the file has, as the toolkit's reader gives it), grayN / greyN
// (N from 0 to 100) and the names the toolkit's colour database knows. A colour line's "c" value
// is taken, else its "g", "g4" or "m" one. Safe on any thread.
#include <cstddef>
#include <wx/image.h>
#include <wx/string.h>

// False, with `out` untouched and `reason` (if given) ending the sentence "The image ... cannot be
// opened: <reason>.", when the bytes are no XPM picture this reader can make whole.
bool ReadXpm(const char* data, std::size_t size, wxImage& out, wxString* reason);
