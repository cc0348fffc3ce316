/*
 * Plugs the program's photo codecs into the toolkit's list of image handlers, so a wxImage load or
 * save of those types runs through them. Each PhotoFormatHandler wraps one codec. Loading reads
 * the stream whole and decodes into the wxImage through ImageSink, and saving hands the image's
 * pixels and quality option to the codec's encoder. DoCanRead reads the first 64 KiB (all of a
 * TIFF-headed file for the RAW codec) for the codec's identifies. RegisterPhotoFormatHandlers sets
 * the codecs up and inserts their handlers once.
 */
#include "model/files/PhotoFormatHandlers.h"

#include "base/Settings.h"
#include "kernels/codecs/PhotoCodecs.h"

#include <algorithm>
#include <cstdint>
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
        // Created without clearing, since the decoder writes every pixel; an empty buffer tells
        // the decoder the sink refused the picture.
        if (!m_Image.Create(info.width, info.height, false))
            return {};
        if (info.alpha) {
            // SetAlpha can fail to allocate, which is why HasAlpha is checked next.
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

// Appends what the stream holds, up to `limit` bytes in all; false when nothing was read.
bool ReadStream(wxInputStream& stream, std::vector<unsigned char>& bytes,
                std::size_t limit = SIZE_MAX) {
    constexpr std::size_t kChunk = 1 << 20;
    // Reads in chunks of up to 1 MiB: with a limit of 64 KiB the first read asks for 65536 bytes
    // and the loop then ends.
    while (bytes.size() < limit) {
        const std::size_t at = bytes.size();
        const std::size_t want = std::min(kChunk, limit - at);
        bytes.resize(at + want);
        stream.Read(bytes.data() + at, want);
        const std::size_t got = stream.LastRead();
        // The vector is cut back to what the read actually delivered.
        bytes.resize(at + got);
        if (got == 0 || !stream.IsOk())
            break;
    }
    // Bytes already in the vector count too, so a second call that only appends still returns
    // true.
    return !bytes.empty();
}

bool ReadWholeStream(wxInputStream& stream, std::vector<unsigned char>& bytes) {
    return ReadStream(stream, bytes);
}

bool StartsLikeTiff(const std::vector<unsigned char>& bytes) {
    static const unsigned char kLittle[] = {'I', 'I', 42, 0}, kBig[] = {'M', 'M', 0, 42};
    return bytes.size() >= 4 &&
           (std::memcmp(bytes.data(), kLittle, 4) == 0 || std::memcmp(bytes.data(), kBig, 4) == 0);
}

class PhotoFormatHandler : public wxImageHandler {
public:
    explicit PhotoFormatHandler(const codecs::PhotoCodec& codec) : m_Codec(codec) {
        SetName(wxString::FromUTF8(codec.name));
        // The codec's extension list is split on ";": for "a;b" the main extension is "a" and "b"
        // is an alternate.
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
        // A failed decode destroys the image, so no partly filled picture is left behind.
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
        // Without the option the request keeps its own default quality.
        if (image->HasOption(wxIMAGE_OPTION_QUALITY))
            request.quality = image->GetOptionInt(wxIMAGE_OPTION_QUALITY);
        const codecs::Encoded encoded = m_Codec.encode(request);
        if (encoded.bytes.empty()) {
            if (verbose)
                wxLogError("%s", wxString::FromUTF8(encoded.error));
            return false;
        }
        stream.Write(encoded.bytes.data(), encoded.bytes.size());
        // Succeeds only when every encoded byte was written.
        return stream.LastWrite() == encoded.bytes.size() && stream.IsOk();
    }

protected:
    bool DoCanRead(wxInputStream& stream) override {
        // The toolkit asks every handler about every file it loads: the signatures lie in the
        // first bytes. Only a RAW file is told from a plain TIFF by directories that may lie
        // anywhere in it, so a TIFF-headed file is read whole for the RAW reader.
        constexpr std::size_t kSignatureBytes = 64 * 1024;
        std::vector<unsigned char> bytes;
        if (!ReadStream(stream, bytes, kSignatureBytes))
            return false;
        // A full 64 KiB read means the file may go on, so only then is the rest read for the RAW
        // reader's search.
        if (m_Codec.bitmapType == codecs::kTypeRaw && bytes.size() == kSignatureBytes &&
            StartsLikeTiff(bytes))
            ReadStream(stream, bytes);
        return m_Codec.identifies(bytes.data(), bytes.size());
    }

private:
    const codecs::PhotoCodec& m_Codec;
};

} // namespace

void RegisterPhotoFormatHandlers() {
    // call_once makes repeated or concurrent calls prepare the codecs and register each handler at
    // most once.
    static std::once_flag once;
    std::call_once(once, [] {
        codecs::PrepareCodecs();
        // RAW before the toolkit's TIFF reader, which would take a RAW file's thumbnail.
        for (const codecs::PhotoCodec& codec : codecs::AllCodecs())
            if (!wxImage::FindHandler(static_cast<wxBitmapType>(codec.bitmapType)))
                wxImage::InsertHandler(new PhotoFormatHandler(codec));
    });
}
