#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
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

// What the JPEG header says, for the memory the picture goes into.
struct JpegFacts {
    int width = 0, height = 0;
    bool sawJfif = false; // the densities below are given
    int densityX = 0, densityY = 0, densityUnit = 0;
    int quality = 0; // the quality it was saved with (kernels/jpeg/JpegQuality.h)
};

enum class JpegDecode {
    NotOurs, // not a JPEG this decoder takes on, or `target` gave no memory: nothing was written
    Decoded, // the picture is in the target's memory
    Failed,  // decoding failed after the target's memory was taken
};

// The same decoder on a file's bytes in memory, writing into the memory `target` gives for the
// picture's size (width x height x 3 bytes; null refuses the picture). `facts` says what the
// header held; the toolkit's handler is not needed.
JpegDecode DecodeJpegBytes(const unsigned char* data, std::size_t size,
                           const std::function<std::uint8_t*(const JpegFacts&)>& target,
                           JpegFacts& facts, bool* endsEarly = nullptr);
