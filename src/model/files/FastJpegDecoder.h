#pragma once
#include <string>
#include <wx/image.h>

// Decodes a baseline or progressive JPEG file straight into the pixel memory of a new image
// (huge-page backed for large pictures), skipping the toolkit's stream and row copies: on a
// 24-megapixel photo most of the toolkit's load time goes to first touches of fresh 4 KB pages.
// The pixels, resolution options and image type equal the toolkit's own JPEG handler's result.
//
// Returns false, leaving `out` untouched, whenever the toolkit should load the file instead: not
// a JPEG, a colour space this path leaves to the toolkit (CMYK, YCCK), memory running out, or
// any decoding error. The toolkit then gives its usual result and messages for such files.
bool DecodeJpegFast(const std::string& path, wxImage& out);
