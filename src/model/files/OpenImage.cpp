/*
 * Opens pictures in two steps. DecodeImageFile opens the file without blocking and has a helper
 * process decode it from the descriptor. FinishOpen then turns the helper's raw pixels into a
 * wxImage and copies what a later save needs into OpenedFrom. OpenImageFile and OpenImageBytes run
 * both steps, the second on bytes in memory.
 */
#include "model/files/OpenImage.h"

#include "base/Settings.h"
#include "kernels/files/FileDescriptor.h"
#include "kernels/loadguard/LoadGuard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

// "No such file or directory" reads "no such file or directory" at the end of our sentence.
wxString SystemReason(int error) {
    wxString text(std::strerror(error));
    // Only a capital followed by a lowercase letter is lowered, so a message that begins "I/O
    // error" keeps its capital.
    if (text.length() > 1 && wxIsupper(text[0]) && wxIslower(text[1]))
        text[0] = wxTolower(text[0]);
    return text;
}

} // namespace

wxImage ImageFromPixels(const decoder::PictureInfo& info, std::uint8_t* rgb, std::uint8_t* alpha) {
    // With static_data false the image takes ownership of rgb; on failure both buffers are freed
    // here, so the caller never frees them on any path.
    wxImage image(info.width, info.height, rgb, false);
    if (!image.IsOk()) {
        std::free(rgb);
        std::free(alpha);
        return image;
    }
    if (alpha)
        image.SetAlpha(alpha, false);
    if (info.type > 0)
        image.SetType(wxBitmapType(info.type));
    if (info.hasMask)
        image.SetMaskColour(info.mask[0], info.mask[1], info.mask[2]);
    // The three resolution options are set together, and only when some part is nonzero, so a
    // picture without a resolution carries none of them.
    if (info.resolution[2] > 0 || info.resolution[0] > 0 || info.resolution[1] > 0) {
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, info.resolution[0]);
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, info.resolution[1]);
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, info.resolution[2]);
    }
    return image;
}

decoder::Decoded DecodeImageFile(const wxString& path, const std::atomic<bool>* cancel) {
    // Non-blocking: a FIFO without a writer must not stop the open; the helper refuses anything
    // that is not a regular file before reading a byte.
    FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // An open that fails starts no helper: the outcome is Refused, with the system's reason.
    if (fd.get() < 0) {
        decoder::Decoded failed;
        failed.outcome = decoder::Outcome::Refused;
        failed.reason = SystemReason(errno).utf8_string();
        return failed;
    }
    return decoder::DecodeFileInHelper(fd.get(), settings::MaxImagePixels(), cancel);
}

bool FinishOpen(decoder::Decoded& decoded, OpenedImage& out) {
    out.outcome = decoded.outcome;
    out.reason = wxString::FromUTF8(decoded.reason.c_str());
    // reason, notice and note are set on every call, failures included; the image and the other
    // fields change only when the decode succeeded.
    out.notice.clear();
    out.note = wxString::FromUTF8(decoded.note.c_str());
    if (decoded.outcome != decoder::Outcome::Decoded)
        return false;
    // The buffers are released from the decode before the call, since ImageFromPixels takes
    // ownership of them whether or not it succeeds.
    out.image = ImageFromPixels(decoded.info, decoded.rgb.release(), decoded.alpha.release());
    if (!out.image.IsOk()) {
        // An image that could not be made counts as a stopped decode with a memory reason.
        out.outcome = decoder::Outcome::Stopped;
        out.reason = "there was no memory for the picture";
        return false;
    }
    out.metadata = decoded.metadata;
    out.colourProfile = std::move(decoded.colourProfile);
    out.from.jpegQuality = decoded.jpegQuality;
    out.from.orientation = decoded.orientation;
    out.from.size = decoded.fileSize;
    out.from.modifiedNs = decoded.fileModifiedNs;
    if (decoded.endsEarly)
        out.notice = loadguard::kEndsEarly;
    return true;
}

bool OpenImageFile(const wxString& path, OpenedImage& out, const std::atomic<bool>* cancel) {
    decoder::Decoded decoded = DecodeImageFile(path, cancel);
    return FinishOpen(decoded, out);
}

bool OpenImageBytes(const void* data, std::size_t size, OpenedImage& out,
                    const std::atomic<bool>* cancel) {
    decoder::Decoded decoded =
        decoder::DecodeBytesInHelper(data, size, settings::MaxImagePixels(), cancel);
    return FinishOpen(decoded, out);
}
