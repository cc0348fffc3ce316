/*
 * Reads WebP through libwebp's demuxer, still decoder and animation decoder, and writes it through
 * the encoder and muxer. Decode demuxes the file for the canvas size, flags and frame count, reads
 * the metadata and the ICC chunk, and takes the sink's planes. It then hands them to DecodeStill,
 * or to DecodeFirstFrame for an animation. SplitRgba copies RGBA pixels into the colour plane and,
 * when the sink has one, the alpha plane. Encode imports the picture and encodes it into a memory
 * writer; AddChunks then wraps that bitstream with the profile, EXIF and XMP chunks to make the
 * file's bytes.
 */
#include "kernels/codecs/WebpCodec.h"

#include "kernels/colour/ColourProfile.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/pixels/PixelAlloc.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace codecs::webp {

namespace {

// Deleters for unique_ptr, so each library object and malloc'd buffer is released on every return
// path.
struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

struct MuxDeleter {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

// Turns a decode status into the words after "WebP: "; a status without its own case reads as a
// plain failure.
const char* StatusText(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "there was no memory for the picture";
    case VP8_STATUS_INVALID_PARAM:
        return "the decoder was given an invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "the picture data is damaged";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "the file uses a feature this decoder does not have";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the file ends before the picture does";
    default:
        return "the decoder failed";
    }
}

// Only the reason is set, prefixed so it reads, for example, "WebP: the picture data is damaged".
decoder::DecodeOutcome Failed(const std::string& why) {
    decoder::DecodeOutcome outcome;
    outcome.reason = "WebP: " + why;
    return outcome;
}

// RGBA rows into the separate colour and alpha planes the sink holds.
void SplitRgba(const std::uint8_t* rgba, int stride, const kernels::ImageBuffer& to) {
    // The sink's planes are packed: RGB rows are width * 3 bytes and alpha rows width bytes, while
    // source rows step by stride.
    const std::size_t width = std::size_t(to.width);
    for (int y = 0; y < to.height; ++y) {
        const std::uint8_t* __restrict from = rgba + std::size_t(y) * std::size_t(stride);
        std::uint8_t* __restrict rgb = to.rgb + std::size_t(y) * width * 3;
        std::uint8_t* __restrict alpha = to.alpha ? to.alpha + std::size_t(y) * width : nullptr;
        for (std::size_t x = 0; x < width; ++x) {
            rgb[3 * x] = from[4 * x];
            rgb[3 * x + 1] = from[4 * x + 1];
            rgb[3 * x + 2] = from[4 * x + 2];
        }
        // With no alpha plane, the fourth byte of each pixel is dropped.
        if (alpha)
            for (std::size_t x = 0; x < width; ++x)
                alpha[x] = from[4 * x + 3];
    }
}

// A still picture: straight into the sink when it has no alpha; through one RGBA buffer of
// huge pages when it has, since libwebp writes alpha only beside the colours.
bool DecodeStill(const unsigned char* data, std::size_t size, const kernels::ImageBuffer& to,
                 std::string& why) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        why = "the library does not match the program";
        return false;
    }
    // libwebp may use at most one extra thread here, and none inside a serial scope.
    config.options.use_threads = CodecThreads() > 1 ? 1 : 0;
    const std::size_t pixels = to.Pixels();
    std::unique_ptr<std::uint8_t, FreeDeleter> rgba;
    WebPDecBuffer& out = config.output;
    // With external memory, libwebp writes into the buffers given here instead of allocating its
    // own.
    out.is_external_memory = 1;
    if (to.alpha) {
        rgba.reset(kernels::AllocPixels(pixels * 4));
        if (!rgba) {
            why = "there was no memory for the picture";
            return false;
        }
        out.colorspace = MODE_RGBA;
        out.u.RGBA.rgba = rgba.get();
        // Stride and size describe exactly the buffer, at 4 bytes a pixel; 100 x 50 needs 20000
        // bytes.
        out.u.RGBA.stride = to.width * 4;
        out.u.RGBA.size = pixels * 4;
    } else {
        // The RGB modes use the same RGBA member of the union. It points straight at the sink's
        // plane, so no copy follows.
        out.colorspace = MODE_RGB;
        out.u.RGBA.rgba = to.rgb;
        out.u.RGBA.stride = to.width * 3;
        out.u.RGBA.size = pixels * 3;
    }
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // Called whether the decode succeeded or not; the RGBA buffer itself is freed by its deleter
    // on every path.
    WebPFreeDecBuffer(&out);
    if (status != VP8_STATUS_OK) {
        why = StatusText(status);
        return false;
    }
    if (to.alpha)
        SplitRgba(rgba.get(), to.width * 4, to);
    return true;
}

// The first frame of an animation, composed on the canvas by the library.
bool DecodeFirstFrame(const unsigned char* data, std::size_t size, const kernels::ImageBuffer& to,
                      std::string& why) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        why = "the library does not match the program";
        return false;
    }
    options.color_mode = MODE_RGBA;
    // One extra thread at most, and none inside a serial scope, as for stills.
    options.use_threads = CodecThreads() > 1 ? 1 : 0;
    WebPData whole = {data, size};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> anim(
        WebPAnimDecoderNew(&whole, &options));
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    // GetNext is called only once. Its frame buffer belongs to the decoder, so it is copied into
    // the sink before anim goes out of scope.
    if (!anim || !WebPAnimDecoderGetNext(anim.get(), &rgba, &timestamp) || !rgba) {
        why = "the first frame of the animation is damaged";
        return false;
    }
    // Rows of the composed canvas are read at the sink's width * 4.
    SplitRgba(rgba, to.width * 4, to);
    return true;
}

} // namespace

bool Identifies(const unsigned char* data, std::size_t size) {
    // "RIFF" at offset 0 and "WEBP" at offset 8; the RIFF length in bytes 4 to 7 is not checked,
    // and fewer than 12 bytes never match.
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink) {
    WebPData whole = {data, size};
    // Parses the chunk layout of the whole file; a null result means the chunks are damaged or
    // incomplete.
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
    if (!demux)
        return Failed("the file's chunks are damaged or incomplete");
    const int width = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    const std::uint32_t frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    if (width <= 0 || height <= 0 || frames == 0)
        return Failed("the file holds no picture");
    // A 64-bit product: a canvas of 16383 x 16383 is 268402689 pixels, far from overflow.
    if (std::uint64_t(width) * std::uint64_t(height) > pixelLimit)
        return Failed("the picture is larger than this computer can open");
    const bool animated = (flags & ANIMATION_FLAG) != 0;
    // A simple (VP8 or VP8L) file has no flags: its own bitstream says whether it has alpha.
    bool alpha = (flags & ALPHA_FLAG) != 0;
    // Animations, and extended files with ALPHA_FLAG set, skip this; the bitstream features are
    // asked only for the other stills.
    if (!animated && !alpha) {
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK)
            return Failed("the picture's header is damaged");
        alpha = features.has_alpha != 0;
    }

    decoder::DecodeOutcome outcome;
    // Read first; if a later step fails, this outcome is dropped, since Failed builds a new one.
    outcome.metadata = CameraMetadata::ReadFromPhotoBytes(data, size).Serialise();
    if (flags & ICCP_FLAG) {
        WebPChunkIterator chunk;
        // Chunk number 1 is the first ICCP chunk; the iterator is released only after a lookup
        // that succeeded.
        if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
            outcome.colourProfile = UsableRgbProfile(chunk.chunk.bytes, chunk.chunk.size);
            WebPDemuxReleaseChunkIterator(&chunk);
        }
    }

    decoder::PictureInfo info;
    info.width = width;
    info.height = height;
    info.alpha = alpha;
    info.type = kTypeWebp;
    // The sink sizes its planes from info, and info.alpha says whether an alpha plane is asked
    // for.
    const kernels::ImageBuffer to = sink.Take(info);
    if (!to.rgb)
        return Failed("there was no memory for the picture");
    std::string why;
    const bool decoded =
        animated ? DecodeFirstFrame(data, size, to, why) : DecodeStill(data, size, to, why);
    if (!decoded)
        return Failed(why);
    // A one-frame animation gets no note; 12 frames give "Animated WebP: showing the first of 12
    // frames".
    if (animated && frames > 1)
        outcome.note = "Animated WebP: showing the first of " + std::to_string(frames) + " frames";
    outcome.decoded = true;
    return outcome;
}

namespace {

// Encode errors are whole sentences for the user, unlike decode reasons; bytes stay empty.
Encoded EncodeFailed(const std::string& why) {
    Encoded encoded;
    encoded.error = why;
    return encoded;
}

// Maps the error code left in the picture after a failed WebPEncode; codes without a case get a
// general sentence.
const char* EncodeErrorText(WebPEncodingError error) {
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "There was no memory to encode the WebP picture.";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "WebP cannot hold a picture wider or taller than 16383 pixels.";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "The picture is too detailed for a WebP file at this quality.";
    default:
        return "The WebP encoder failed.";
    }
}

// The encoded bitstream with the profile, EXIF and XMP chunks around it.
bool AddChunks(const EncodeRequest& request, const WebPData& image, Encoded& encoded) {
    // The image is added with copy_data set to 1, so the mux keeps its own copy and the writer's
    // memory can be freed after this returns.
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
    if (!mux || WebPMuxSetImage(mux.get(), &image, 1) != WEBP_MUX_OK)
        return false;
    // A chunk is skipped when its data is empty. A refused chunk is not fatal: it is added to the
    // note, joined by "; ", for example "saved without the colour profile; saved without the XMP
    // data".
    auto set = [&](const char* fourcc, const unsigned char* bytes, std::size_t size,
                   const char* what) {
        if (size == 0)
            return;
        const WebPData chunk = {bytes, size};
        if (WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) != WEBP_MUX_OK)
            encoded.note += std::string(encoded.note.empty() ? "" : "; ") + "saved without " + what;
    };
    set("ICCP", request.colourProfile.data(), request.colourProfile.size(), "the colour profile");
    set("EXIF", request.exif.data(), request.exif.size(), "the EXIF data");
    set("XMP ", reinterpret_cast<const unsigned char*>(request.xmp.data()), request.xmp.size(),
        "the XMP data");
    WebPData assembled;
    WebPDataInit(&assembled);
    // Builds the RIFF file from the image and the chunks set; if this fails, the whole encode
    // fails.
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        return false;
    // Copied out so that assembled can be cleared before returning.
    encoded.bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return true;
}

} // namespace

Encoded Encode(const EncodeRequest& request) {
    const kernels::ConstImageBuffer& picture = request.picture;
    // The size limit is checked before emptiness, so an oversized picture gets the specific
    // message.
    if (picture.width > kMaxSide || picture.height > kMaxSide)
        return EncodeFailed("WebP cannot hold a picture wider or taller than 16383 pixels.");
    if (picture.width <= 0 || picture.height <= 0 || !picture.rgb)
        return EncodeFailed("The picture is empty.");
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return EncodeFailed("The WebP library does not match the program.");
    // Clamps the requested quality to 1..100: 0 becomes 1, and 150 becomes 100.
    config.quality = float(request.quality < 1 ? 1 : request.quality > 100 ? 100 : request.quality);
    config.thread_level = CodecThreads() > 1 ? 1 : 0;
    // Keep the colours under fully transparent pixels: the editor may make them visible again.
    config.exact = 1;
    WebPPicture pic;
    if (!WebPPictureInit(&pic))
        return EncodeFailed("The WebP library does not match the program.");
    pic.width = picture.width;
    pic.height = picture.height;
    // use_argb 0 has the import convert the pixels to YUV for the lossy encoder.
    pic.use_argb = 0;
    // Frees the picture's own buffers on every return below, including the failures after the
    // import.
    struct PictureFree {
        WebPPicture* p;
        ~PictureFree() { WebPPictureFree(p); }
    } freePicture{&pic};
    bool imported = false;
    if (picture.alpha) {
        // The library imports alpha only interleaved: one RGBA copy, row by row.
        const std::size_t width = std::size_t(picture.width);
        // The buffer lives only for the import, which copies the pixels into the picture; it is
        // freed at the end of this block.
        std::unique_ptr<std::uint8_t, FreeDeleter> rgba(kernels::AllocPixels(picture.Pixels() * 4));
        if (!rgba)
            return EncodeFailed("There was no memory to encode the WebP picture.");
        for (int y = 0; y < picture.height; ++y) {
            const std::uint8_t* __restrict rgb = picture.rgb + std::size_t(y) * width * 3;
            const std::uint8_t* __restrict a = picture.alpha + std::size_t(y) * width;
            std::uint8_t* __restrict to = rgba.get() + std::size_t(y) * width * 4;
            for (std::size_t x = 0; x < width; ++x) {
                to[4 * x] = rgb[3 * x];
                to[4 * x + 1] = rgb[3 * x + 1];
                to[4 * x + 2] = rgb[3 * x + 2];
                to[4 * x + 3] = a[x];
            }
        }
        // The stride is width * 4, since the copy above packs the rows.
        imported = WebPPictureImportRGBA(&pic, rgba.get(), picture.width * 4) != 0;
    } else {
        imported = WebPPictureImportRGB(&pic, picture.rgb, picture.width * 3) != 0;
    }
    if (!imported)
        return EncodeFailed("There was no memory to encode the WebP picture.");
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // The writer collects the encoded bytes in memory and is cleared on every return, after
    // AddChunks has taken its copy.
    struct WriterFree {
        WebPMemoryWriter* w;
        ~WriterFree() { WebPMemoryWriterClear(w); }
    } freeWriter{&writer};
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    // On failure, pic.error_code holds the reason.
    if (!WebPEncode(&config, &pic))
        return EncodeFailed(EncodeErrorText(pic.error_code));
    Encoded encoded;
    // The bare bitstream, before the container chunks are added around it.
    const WebPData image = {writer.mem, writer.size};
    if (!AddChunks(request, image, encoded))
        return EncodeFailed("The WebP file could not be put together.");
    return encoded;
}

} // namespace codecs::webp
