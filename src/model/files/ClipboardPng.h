#pragma once
// Pictures cross the system clipboard as the bytes of a PNG file, which every program reads.
// Encoding and decoding them are the slow parts of a copy and a paste: both happen off the GUI
// thread here, and a paste's bytes, which come from any program, are decoded like a file.
#include <cstddef>
#include <vector>
#include <wx/image.h>
#include <wx/string.h>

// The largest PNG taken to or from the clipboard. Larger pictures are refused with a message
// rather than holding hundreds of megabytes in two programs at once.
inline constexpr std::size_t kClipboardPngLimit = std::size_t(256) << 20;

// The clipboard's format for the bytes ("image/png"), whose colours other programs take as sRGB.
inline constexpr const char* kClipboardPngFormat = "image/png";
// Beside it, for a picture with a colour profile of its own: the same as PNG of the stored
// values with their profile, which this program's pastes prefer.
inline constexpr const char* kClipboardOwnFormat = "application/x-tavrin-mirova-picture";

// Encodes `image` as PNG while the windows stay usable. `image` must be a picture of its own (a
// sub-image made for the copy), since the worker reads it and its encoder options are set here.
// False, with `why` ending the sentence "The image cannot be copied: ...", when it is too large
// for the clipboard or the encoding fails.
bool EncodeClipboardPng(wxImage& image, std::vector<unsigned char>& png, wxString* why);

// Decodes the clipboard's bytes as the guarded file loaders do. False, with `why`, for bytes
// that are too many, refused or hold no picture.
// `profile`, when given, receives the picture's RGB colour profile (empty for none).
bool DecodeClipboardPng(const std::vector<unsigned char>& png, wxImage& out, wxString* why,
                        std::vector<unsigned char>* profile = nullptr);
