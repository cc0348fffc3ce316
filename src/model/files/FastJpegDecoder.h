#pragma once
#include <string>
#include <wx/image.h>

// Decodes a baseline or progressive JPEG file straight into the pixel memory of a new image
// (huge-page backed for large pictures), skipping the toolkit's stream and row copies: on a
// 24-megapixel photo most of the toolkit's load time goes to first touches of fresh 4 KB pages.
// The pixels, resolution options and image type equal the toolkit's own JPEG handler's result.
//
// CMYK and YCCK pictures become RGB as the toolkit's handler makes them. A file whose data ends
// early decodes as libjpeg finishes it (the rest grey, as the toolkit shows it) and sets
// `endsEarly` (when given), which the toolkit's handler cannot tell.
//
// Returns false, leaving `out` untouched, whenever the toolkit should load the file instead: not
// a JPEG, memory running out, or any decoding error. The toolkit then gives its usual result and
// messages for such files.
bool DecodeJpegFast(const std::string& path, wxImage& out, bool* endsEarly = nullptr);
