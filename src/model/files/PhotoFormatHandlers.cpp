#include "model/files/PhotoFormatHandlers.h"

#include "base/Settings.h"
#include "kernels/codecs/PhotoCodecs.h"

#include <cstring>
#include <mutex>
#include <vector>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>

namespace {

// Decodes straight into the toolkit's image.
class ImageSink : public decoder::PixelSink {
public:
    explicit ImageSink(wxImage& image) : m_Image(image) {}

    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        if (!m_Image.Create(info.width, info.height, false))
            return {};
        if (info.alpha) {
            m_Image.SetAlpha();
            if (!m_Image.HasAlpha())
                return {};
        }
        kernels::ImageBuffer buffer;
        buffer.rgb = m_Image.GetData();
        buffer.alpha = info.alpha ? m_Image.GetAlpha() : nullptr;
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }

private:
    wxImage& m_Image;
};

bool ReadWholeStream(wxInputStream& stream, std::vector<unsigned char>& bytes) {
    constexpr std::size_t kChunk = 1 << 20;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        stream.Read(bytes.data() + at, kChunk);
        const std::size_t got = stream.LastRead();
        bytes.resize(at + got);
        if (got == 0 || !stream.IsOk())
            return !bytes.empty();
    }
}

class PhotoFormatHandler : public wxImageHandler {
public:
    explicit PhotoFormatHandler(const codecs::PhotoCodec& codec) : m_Codec(codec) {
        SetName(wxString::FromUTF8(codec.name));
        wxArrayString extensions = wxStringTokenize(codec.extension, ";");
        if (!extensions.empty()) {
            SetExtension(extensions[0]);
            extensions.RemoveAt(0);
            SetAltExtensions(extensions);
        }
        SetType(static_cast<wxBitmapType>(codec.bitmapType));
        SetMimeType(codec.mimeType);
    }

    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int) override {
        std::vector<unsigned char> bytes;
        if (!image || !ReadWholeStream(stream, bytes))
            return false;
        ImageSink sink(*image);
        const decoder::DecodeOutcome outcome =
            m_Codec.decode(bytes.data(), bytes.size(), settings::MaxImagePixels(), sink);
        if (!outcome.decoded) {
            image->Destroy();
            if (verbose)
                wxLogError("%s", wxString::FromUTF8(outcome.reason));
            return false;
        }
        return true;
    }

    bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose) override {
        if (!m_Codec.encode || !image || !image->IsOk())
            return false;
        codecs::EncodeRequest request;
        request.picture = kernels::ConstImageBuffer(image->GetData(), image->GetAlpha(),
                                                    image->GetWidth(), image->GetHeight());
        if (image->HasOption(wxIMAGE_OPTION_QUALITY))
            request.quality = image->GetOptionInt(wxIMAGE_OPTION_QUALITY);
        const codecs::Encoded encoded = m_Codec.encode(request);
        if (encoded.bytes.empty()) {
            if (verbose)
                wxLogError("%s", wxString::FromUTF8(encoded.error));
            return false;
        }
        stream.Write(encoded.bytes.data(), encoded.bytes.size());
        return stream.LastWrite() == encoded.bytes.size() && stream.IsOk();
    }

protected:
    bool DoCanRead(wxInputStream& stream) override {
        // A RAW file is told from a plain TIFF only by directories that may lie anywhere in it:
        // the codecs decide from the whole file, as the decoder helper gives it to them.
        std::vector<unsigned char> bytes;
        return ReadWholeStream(stream, bytes) && m_Codec.identifies(bytes.data(), bytes.size());
    }

private:
    const codecs::PhotoCodec& m_Codec;
};

} // namespace

void RegisterPhotoFormatHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        codecs::PrepareCodecs();
        // RAW before the toolkit's TIFF reader, which would take a RAW file's thumbnail.
        for (const codecs::PhotoCodec& codec : codecs::AllCodecs())
            if (!wxImage::FindHandler(static_cast<wxBitmapType>(codec.bitmapType)))
                wxImage::InsertHandler(new PhotoFormatHandler(codec));
    });
}
