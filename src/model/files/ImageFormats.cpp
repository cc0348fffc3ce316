/*
 * Decides how a picture is written from the name it is saved under. SaveTypeForFileName looks the
 * lowercased extension up in a fixed table and offers the program's own codec types only when this
 * build can encode them. UnchosenSaveQuality supplies a default quality, and SetSaveOptions puts
 * that quality and the PNG or TIFF settings on the image as options for the encoder that later
 * saves it.
 */
#include "model/files/ImageFormats.h"

#include "base/Settings.h"
#include "kernels/codecs/PhotoCodecs.h"

#include <cstdint>

#include <wx/filename.h>

wxBitmapType SaveTypeForFileName(const wxString& fileName) {
    wxString ext;
    // Only the extension is taken from the path, so "Photos/IMG.JPG" gives "JPG", lowercased to
    // "jpg" and matched to JPEG; a name without an extension matches no row.
    wxFileName::SplitPath(fileName, nullptr, nullptr, &ext);
    ext.MakeLower();
    static const struct {
        const char* ext;
        wxBitmapType type;
    } kTable[] = {
        {"bmp", wxBITMAP_TYPE_BMP},
        {"cur", wxBITMAP_TYPE_CUR},
        {"ico", wxBITMAP_TYPE_ICO},
        {"pcx", wxBITMAP_TYPE_PCX},
        {"png", wxBITMAP_TYPE_PNG},
        {"xpm", wxBITMAP_TYPE_XPM},
        {"jpg", wxBITMAP_TYPE_JPEG},
        {"jpeg", wxBITMAP_TYPE_JPEG},
        {"tif", wxBITMAP_TYPE_TIFF},
        {"tiff", wxBITMAP_TYPE_TIFF},
        {"webp", wxBitmapType(codecs::kTypeWebp)},
        {"avif", wxBitmapType(codecs::kTypeAvif)},
        {"jxl", wxBitmapType(codecs::kTypeJxl)},
    };
    for (const auto& row : kTable) {
        if (ext != row.ext)
            continue;
        // A format whose library this build lacks is not offered.
        const codecs::PhotoCodec* codec = codecs::CodecForType(std::uint32_t(row.type));
        // Types numbered above wxBITMAP_TYPE_ANY are the program's codecs; the toolkit's types are
        // returned without any codec lookup.
        const bool ours = row.type > wxBITMAP_TYPE_ANY;
        return !ours || (codec && codec->encode) ? row.type : wxBITMAP_TYPE_INVALID;
    }
    return wxBITMAP_TYPE_INVALID;
}

bool SaveTypeHasQuality(wxBitmapType type) {
    return type == wxBITMAP_TYPE_JPEG || type == wxBitmapType(codecs::kTypeWebp) ||
           type == wxBitmapType(codecs::kTypeAvif);
}

int UnchosenSaveQuality(wxBitmapType type, int openedJpegQuality) {
    // Every type other than JPEG gets 90, including those that take no quality at all, where
    // SetSaveOptions ignores it.
    if (type != wxBITMAP_TYPE_JPEG)
        return 90;
    // A JPEG opened at quality 85 saves at 85; one opened from another format (0) saves at 100.
    return openedJpegQuality > 0 ? openedJpegQuality : 100;
}

void SetSaveOptions(wxImage& image, wxBitmapType type, int quality) {
    // An image that is not valid gets no options.
    if (!image.IsOk())
        return;
    if (SaveTypeHasQuality(type))
        image.SetOption(wxIMAGE_OPTION_QUALITY, quality);
    if (type == wxBITMAP_TYPE_PNG) {
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, settings::kPngCompressionLevel);
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY, settings::kPngCompressionStrategy);
    }
    // Deflate (libtiff's COMPRESSION_ADOBE_DEFLATE): lossless, and smaller than LZW on photos.
    if (type == wxBITMAP_TYPE_TIFF)
        image.SetOption(wxIMAGE_OPTION_COMPRESSION, 8);
}
