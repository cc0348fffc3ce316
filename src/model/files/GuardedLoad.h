#pragma once
// The one way the program reads an image file: the header check first (a file the toolkit's
// readers cannot survive never reaches them), then the toolkit's load with its log kept quiet and
// its assertions counted as failure. On failure `reason` (if given) ends the sentence
// "The image ... cannot be opened: <reason>." and `out` is left as it was.
#include <cstddef>
#include <cstdint>
#include <wx/image.h>
#include <wx/string.h>

//
// A picture that loads but is not whole gives `notice` (if given) the sentence end of what is
// wrong: a JPEG that ends early opens with its missing part grey, and "the file ends early".
bool LoadImageGuarded(const wxString& path, wxImage& out, wxString* reason,
                      wxString* notice = nullptr);

// The readers of the program's own, for the formats it does not hand to the toolkit: JPEG
// (decoded straight into the image's memory, and the only reader that tells when its file ends
// early) and XPM (see XpmReader.h). Safe on any thread; for a file that passed the header check.
enum class OwnRead {
    NotOurs, // no reader of ours takes the file (or the JPEG path steps aside): the toolkit's turn
    Read,    // `out` holds the picture
    EndsEarly, // `out` holds the picture, its missing part grey: the file ends early
    Failed,    // `reason` says why
};
OwnRead ReadWithOwnReader(const wxString& path, wxImage& out, wxString* reason);

// Only the first half of that: whether the file can be opened and its header passes the check.
// Safe on any thread (the toolkit is not involved), for loaders that catch the toolkit's
// complaints their own way. A JPEG whose data ends before its end marker is refused here with
// "the file ends early" (before any pixel is decoded): the editor, which opens such a file with a
// notice, goes through LoadImageGuarded.
bool ImageFileMayBeRead(const wxString& path, wxString* reason);

// Whether the editor would open the file with a picture, as far as its first bytes tell: a
// reader recognises them and the header check lets them through (a JPEG that ends early counts:
// it opens, with a notice). Reads nothing but the header and what the check walks.
bool ImageFileRecognised(const wxString& path);

// The same for a file's bytes already in memory, with the largest width x height accepted given
// (the file form takes settings::MaxImagePixels()).
bool LoadImageBytesGuarded(const void* data, std::size_t size, std::uint64_t pixelLimit,
                           wxImage& out, wxString* reason);
