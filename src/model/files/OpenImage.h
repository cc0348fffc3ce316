#pragma once
// Opening a picture: the file is decoded in a helper process of its own
// (kernels/decoder/DecoderProcess.h), so a decoder's crash, hang or runaway memory costs one
// refused file. Every open of the editor and the batch goes through here.
//
// Safe on a worker thread: no log target, assertion recorder or window is involved, and the
// image made here is shared with nobody until the caller hands it on.
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/metadata/CameraMetadata.h"

#include <atomic>
#include <cstddef>
#include <vector>
#include <cstdint>
#include <wx/image.h>
#include <wx/string.h>

// What a later save needs of the file a picture was opened from.
struct OpenedFrom {
    int jpegQuality = 0; // the JPEG's quality as saved, 1 to 100; 0 for other files
    int orientation = 1; // the EXIF orientation the picture was turned upright by
    // The file as it was read, to tell later whether it is still the same; size -1 when unknown.
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
};

struct OpenedImage {
    decoder::Outcome outcome = decoder::Outcome::Stopped;
    wxImage image;                            // upright; only when opened
    CameraMetadata metadata;                  // the photo's EXIF, IPTC and XMP (JPEG files)
    std::vector<unsigned char> colourProfile; // its RGB ICC profile; empty for none (sRGB)
    // The picture opened but is not whole ("the file ends early"); empty otherwise.
    wxString notice;
    // A remark on what was opened, for the status bar ("Animated WebP: showing the first of 12
    // frames"); the picture itself is whole. Empty for none.
    wxString note;
    // Why it did not open: the end of "The image "%s" cannot be opened: %s." ("the decoder
    // stopped (it crashed)" for a decoder that failed; "cancelled" when cancelled).
    wxString reason;
    OpenedFrom from;
};

// Opens the file at `path` (read once, never waiting on a FIFO or device) with the pixel limit
// settings::MaxImagePixels(). `cancel`, when given, is looked at while the helper works; once
// set, the helper is killed and the outcome is Cancelled. True when the picture opened.
bool OpenImageFile(const wxString& path, OpenedImage& out,
                   const std::atomic<bool>* cancel = nullptr);

// The same for a file's bytes in memory (a PNG from the clipboard, say), up to
// decoder::kMaxInputBytes.
bool OpenImageBytes(const void* data, std::size_t size, OpenedImage& out,
                    const std::atomic<bool>* cancel = nullptr);

// The two halves of OpenImageFile, for a caller that decodes on a worker thread and builds the
// image on its own: the raw decode (no toolkit at all), then the image made from it.
decoder::Decoded DecodeImageFile(const wxString& path, const std::atomic<bool>* cancel = nullptr);
bool FinishOpen(decoder::Decoded& decoded, OpenedImage& out);

// An image owning `rgb` (and `alpha`, when given), both from kernels::AllocPixels, with the
// properties in `info`.
wxImage ImageFromPixels(const decoder::PictureInfo& info, std::uint8_t* rgb, std::uint8_t* alpha);
