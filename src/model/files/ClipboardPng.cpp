#include "model/files/ClipboardPng.h"

#include "model/files/GrowingOutputStream.h"
#include "model/files/OpenImage.h"
#include "model/files/RunWhileResponsive.h"

#include <cstdint>
#include <wx/intl.h>

namespace {

// Photos compress to well under their raw size as PNG; a picture whose raw pixels are more than
// twice the limit cannot come in under it, and is refused before any time goes into encoding.
constexpr std::uint64_t kRawLimit = std::uint64_t(kClipboardPngLimit) * 2;

wxString TooLarge() {
    return wxGetTranslation("it is too large for the clipboard");
}

} // namespace

bool EncodeClipboardPng(wxImage& image, std::vector<unsigned char>& png, wxString* why) {
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        if (why)
            *why = wxGetTranslation("there is no picture");
        return false;
    }
    const std::uint64_t raw = std::uint64_t(image.GetWidth()) * std::uint64_t(image.GetHeight()) *
                              (image.HasAlpha() ? 4 : 3);
    if (raw > kRawLimit) {
        if (why)
            *why = TooLarge();
        return false;
    }
    // The fastest compression: the bytes live only until the paste, and a photo hardly shrinks
    // more at higher levels, which cost several times the time.
    image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
    GrowingOutputStream stream;
    bool encoded = false;
    // The worker reads the image through a pointer, and nothing else holds its pixels.
    const wxImage* source = &image;
    RunWhileResponsive([&] { encoded = source->SaveFile(stream, wxBITMAP_TYPE_PNG); });
    if (!encoded) {
        if (why)
            *why = wxGetTranslation("its encoding failed");
        return false;
    }
    if (stream.Bytes().size() > kClipboardPngLimit) {
        if (why)
            *why = TooLarge();
        return false;
    }
    png = stream.TakeBytes();
    return true;
}

bool DecodeClipboardPng(const std::vector<unsigned char>& png, wxImage& out, wxString* why,
                        std::vector<unsigned char>* profile) {
    if (png.empty() || png.size() > kClipboardPngLimit) {
        if (why)
            *why = png.empty() ? wxGetTranslation("the clipboard holds no picture") : TooLarge();
        return false;
    }
    // Decoded like a file, in the helper, while the windows stay usable.
    OpenedImage opened;
    bool ok = false;
    RunWhileResponsive([&] { ok = OpenImageBytes(png.data(), png.size(), opened); });
    if (!ok) {
        if (why)
            *why = opened.reason;
        return false;
    }
    out = opened.image;
    if (profile)
        *profile = std::move(opened.colourProfile);
    return true;
}
