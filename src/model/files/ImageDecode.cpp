#include "model/files/ImageDecode.h"

#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/colour/ProfileInFile.h"
#include "kernels/decoder/DecoderSandbox.h"
#include "kernels/loadguard/LoadGuard.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/ExifOrientation.h"
#include "kernels/metadata/MetadataLibrary.h"
#include "kernels/pixels/Orientation.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "model/files/FastJpegDecoder.h"
#include "model/files/GuardedLoad.h"
#include "model/files/OpenImage.h"
#include "model/files/PhotoFormatHandlers.h"
#include "model/image/UprightPhoto.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

void SetResolution(decoder::PictureInfo& info, int x, int y, int unit) {
    info.resolution[0] = x > 0 ? x : 0;
    info.resolution[1] = y > 0 ? y : 0;
    info.resolution[2] = unit > 0 ? unit : 0;
}

// Hands a picture the toolkit or the XPM reader made to the sink.
bool Deliver(const wxImage& image, decoder::PixelSink& sink) {
    decoder::PictureInfo info;
    info.width = image.GetWidth();
    info.height = image.GetHeight();
    info.alpha = image.HasAlpha();
    info.type = std::uint32_t(image.GetType() > 0 ? image.GetType() : 0);
    if (image.HasMask()) {
        info.hasMask = true;
        info.mask[0] = image.GetMaskRed();
        info.mask[1] = image.GetMaskGreen();
        info.mask[2] = image.GetMaskBlue();
    }
    auto option = [&](const char* name) {
        return image.HasOption(name) ? image.GetOptionInt(name) : 0;
    };
    SetResolution(info, option("ResolutionX"), option("ResolutionY"), option("ResolutionUnit"));
    const kernels::ImageBuffer to = sink.Take(info);
    if (!to.rgb)
        return false;
    const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
    std::memcpy(to.rgb, image.GetData(), pixels * 3);
    if (info.alpha)
        std::memcpy(to.alpha, image.GetAlpha(), pixels);
    return true;
}

// The fast JPEG decoder straight into the sink when the picture is stored upright, through a
// turn otherwise.
JpegDecode DecodeJpeg(const unsigned char* data, std::size_t size, int orientation,
                      decoder::PixelSink& sink, bool& endsEarly, kernels::ImageBuffer& target,
                      int& quality) {
    JpegFacts facts;
    decoder::PictureInfo info;
    std::unique_ptr<std::uint8_t, FreeDeleter> stored;
    const bool swap = kernels::OrientationSwapsSides(orientation);
    const JpegDecode decoded = DecodeJpegBytes(
        data, size,
        [&](const JpegFacts& f) -> std::uint8_t* {
            info.width = swap ? f.height : f.width;
            info.height = swap ? f.width : f.height;
            info.type = std::uint32_t(wxBITMAP_TYPE_JPEG);
            if (f.sawJfif)
                SetResolution(info, swap ? f.densityY : f.densityX, swap ? f.densityX : f.densityY,
                              f.densityUnit);
            target = sink.Take(info);
            if (!target.rgb || orientation == 1)
                return target.rgb;
            stored.reset(kernels::AllocPixels(std::size_t(f.width) * 3 * std::size_t(f.height)));
            return stored.get();
        },
        facts, &endsEarly);
    quality = facts.quality;
    if (decoded == JpegDecode::Decoded && orientation != 1 &&
        !kernels::OrientUpright(
            kernels::ConstImageBuffer(stored.get(), nullptr, facts.width, facts.height), target,
            orientation))
        return JpegDecode::Failed;
    return decoded;
}

} // namespace

decoder::DecodeOutcome DecodeImageBytes(const unsigned char* data, std::size_t size,
                                        std::uint64_t pixelLimit, decoder::PixelSink& sink) {
    decoder::DecodeOutcome outcome;
    const loadguard::Verdict verdict = loadguard::CheckImageHeader(data, size, pixelLimit);
    if (!verdict.allowed) {
        outcome.reason = verdict.reason;
        return outcome;
    }
    // Today's photo formats go to their own libraries, which orient their pictures themselves.
    if (const codecs::PhotoCodec* codec = codecs::CodecForBytes(data, size))
        return codec->decode(data, size, pixelLimit, sink);
    // Only JPEG files carry metadata this program reads or an orientation it applies.
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    const int orientation = jpeg ? ReadExifOrientation(data, size) : 1;
    if (jpeg)
        outcome.metadata = CameraMetadata::ReadFromJpegBytes(data, size).Serialise();
    // The pixels come out RGB whatever the file held, so only an RGB profile is kept.
    outcome.colourProfile = ReadColourProfile(data, size);
    if (jpeg)
        outcome.orientation = orientation;
    kernels::ImageBuffer granted;
    const JpegDecode fast =
        DecodeJpeg(data, size, orientation, sink, outcome.endsEarly, granted, outcome.jpegQuality);
    if (fast == JpegDecode::Decoded) {
        outcome.decoded = true;
        return outcome;
    }
    // Whatever the fast path does not take on, or fails on, goes to the toolkit, whose result
    // and messages stand.
    outcome.endsEarly = false;
    wxImage image;
    wxString reason;
    if (!LoadImageBytesGuarded(data, size, pixelLimit, image, &reason)) {
        outcome.reason = reason.utf8_string();
        return outcome;
    }
    TurnUpright(image, orientation);
    if (fast == JpegDecode::Failed) {
        // The memory was granted for the fast path's picture: the toolkit's must fit it.
        outcome.decoded = granted.rgb && !image.HasAlpha() && image.GetWidth() == granted.width &&
                          image.GetHeight() == granted.height;
        if (outcome.decoded)
            std::memcpy(granted.rgb, image.GetData(), granted.Pixels() * 3);
        else
            outcome.reason = "its reader found it inconsistent";
        return outcome;
    }
    outcome.decoded = Deliver(image, sink);
    if (!outcome.decoded)
        outcome.reason = "there was no memory for the picture";
    return outcome;
}

namespace {

class OwnPixels : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        m_Info = info;
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        m_Rgb.reset(kernels::AllocPixels(pixels * 3));
        if (info.alpha)
            m_Alpha.reset(kernels::AllocPixels(pixels));
        if (!m_Rgb || (info.alpha && !m_Alpha))
            return {};
        kernels::ImageBuffer buffer;
        buffer.rgb = m_Rgb.get();
        buffer.alpha = m_Alpha.get();
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }

    decoder::PictureInfo m_Info;
    std::unique_ptr<std::uint8_t, FreeDeleter> m_Rgb, m_Alpha;
};

// One decode of a tiny picture of the kinds met most, made here and never read from a file: the
// library calls bound on first use and the allocator's first growth then happen once, in the
// server, and not again in every helper it forks. Serial: the server must not start a thread.
void WarmUpReaders() {
    kernels::SerialScope serial;
    const wxImage tiny(8, 8);
    for (const wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG}) {
        wxMemoryOutputStream out;
        if (!tiny.SaveFile(out, type))
            continue;
        std::vector<unsigned char> bytes(out.GetLength());
        out.CopyTo(bytes.data(), bytes.size());
        OwnPixels sink;
        DecodeImageBytes(bytes.data(), bytes.size(), 64, sink);
    }
}

// The helper's assertion handler: counted by the loads' own recorders, never a box or a
// forked addr2line, which the sandbox would not allow anyway.
void QuietAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

// The toolkit stays set up for the helper's whole life. Held (volatile, so the store stays) where
// the leak checker sees it.
wxInitializer* volatile g_HelperToolkit = nullptr;

void PrepareHelper() {
    wxSetAssertHandler(QuietAssert);
    // No wxApp of the editor's: a console one needs no display.
    wxApp::SetInitializerFunction(nullptr);
    g_HelperToolkit = new wxInitializer;
    wxInitAllImageHandlers();
    RegisterPhotoFormatHandlers();
    // A time stamp would read the time zone file, which the sandbox does not let it open.
    wxLog::DisableTimestamp();
    ::tzset();
    PrepareMetadataLibrary();
    // The thread count is read from /sys: read it now.
    kernels::ThreadCount();
    // The metadata library and the text conversions set themselves up on first use.
    // (An error of the library looks for its message catalogue next to the program.)
    static const unsigned char kTiny[] = {0xFF, 0xD8, 0xFF, 0xD9};
    static const unsigned char kUnknown[] = {'n', 'o', 'n', 'e'};
    CameraMetadata::ReadFromJpegBytes(kTiny, sizeof kTiny).Serialise();
    CameraMetadata::ReadFromJpegBytes(kUnknown, sizeof kUnknown).Serialise();
    ReadExifOrientation(kUnknown, sizeof kUnknown);
    ReadColourProfile(kTiny, sizeof kTiny);
    (void)wxString::FromUTF8("x").mb_str();
    WarmUpReaders();
}

} // namespace

int RunImageDecoderHelper(int argc, char** argv) {
    return decoder::RunDecoderHelper(argc, argv, PrepareHelper, DecodeImageBytes);
}

bool DecodeImageBytesHere(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                          wxImage& out, wxString* reason, bool* endsEarly, CameraMetadata* metadata,
                          std::vector<unsigned char>* colourProfile) {
    OwnPixels sink;
    const decoder::DecodeOutcome outcome = DecodeImageBytes(data, size, pixelLimit, sink);
    if (!outcome.decoded) {
        if (reason)
            *reason = wxString::FromUTF8(outcome.reason.c_str());
        return false;
    }
    out = ImageFromPixels(sink.m_Info, sink.m_Rgb.release(), sink.m_Alpha.release());
    if (endsEarly)
        *endsEarly = outcome.endsEarly;
    if (metadata)
        *metadata =
            CameraMetadata::FromSerialised(outcome.metadata.data(), outcome.metadata.size());
    if (colourProfile)
        *colourProfile = outcome.colourProfile;
    return out.IsOk();
}
