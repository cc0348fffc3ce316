// AVIF files written with libheif's AV1 encoder (aom): 8-bit, lossy at the requested quality,
// with the picture's alpha, colour profile, EXIF and XMP.
#include "kernels/codecs/HeifCodec.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <string>

namespace codecs::heif {

namespace {

// These deleters let every early return in EncodeAvif release the libheif objects it has made so
// far.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct EncoderFree {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct OptionsFree {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};

// This is libheif's writer callback. It appends each chunk of the file to the vector passed as
// userdata, which is result.bytes, and always reports success.
heif_error AppendBytes(heif_context*, const void* data, std::size_t size, void* userdata) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(userdata);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The picture as libheif's interleaved RGB or RGBA image.
std::unique_ptr<heif_image, ImageFree> ImageOf(const kernels::ConstImageBuffer& picture) {
    // A picture with alpha becomes RGBA at 4 bytes per pixel, and one without becomes RGB at 3.
    const bool alpha = picture.alpha != nullptr;
    heif_image* raw = nullptr;
    if (heif_image_create(picture.width, picture.height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw)
            .code != heif_error_Ok)
        return nullptr;
    std::unique_ptr<heif_image, ImageFree> image(raw);
    // This adds one interleaved plane with 8 bits per channel. Its rows are `stride` bytes apart,
    // and stride can be larger than the packed width, so each row is copied separately.
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, picture.width, picture.height,
                             8)
            .code != heif_error_Ok)
        return nullptr;
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return nullptr;
    const std::size_t width = std::size_t(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* __restrict out = plane + std::size_t(stride) * std::size_t(y);
        const std::uint8_t* __restrict rgb = picture.rgb + width * 3 * std::size_t(y);
        if (!alpha) {
            // Without alpha the layouts match, so each row is one copy of width * 3 bytes.
            std::memcpy(out, rgb, width * 3);
            continue;
        }
        const std::uint8_t* __restrict a = picture.alpha + width * std::size_t(y);
        // Source pixel x has RGB at bytes 3x to 3x+2 and alpha at byte x; these become bytes 4x to
        // 4x+3 of the output row.
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4] = rgb[x * 3];
            out[x * 4 + 1] = rgb[x * 3 + 1];
            out[x * 4 + 2] = rgb[x * 3 + 2];
            out[x * 4 + 3] = a[x];
        }
    }
    return image;
}

std::string Message(const heif_error& error) {
    // A null or empty library message is replaced by a general one.
    return error.message && *error.message ? error.message : "the encoder failed";
}

void AddNote(std::string& note, const std::string& what) {
    // The first note opens the sentence and later ones are joined with semicolons, as in "saved
    // without the EXIF metadata: X; without the XMP metadata: Y".
    note += note.empty() ? "saved without " + what : "; without " + what;
}

} // namespace

Encoded EncodeAvif(const EncodeRequest& request) {
    Encoded result;
    // fail clears the bytes, so an error is never returned together with part of a file.
    auto fail = [&](const std::string& why) {
        result.bytes.clear();
        result.error = "AVIF: " + why;
        return result;
    };
    const kernels::ConstImageBuffer& picture = request.picture;
    if (!picture.rgb || picture.width <= 0 || picture.height <= 0)
        return fail("there is no picture to save");

    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return fail("there is not enough memory");
    heif_encoder* rawEncoder = nullptr;
    heif_error error =
        heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder);
    if (error.code != heif_error_Ok || !rawEncoder)
        return fail("this system has no AV1 encoder");
    const std::unique_ptr<heif_encoder, EncoderFree> encoder(rawEncoder);
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100. The chroma choice below uses the
    // clamped value.
    const int quality = std::clamp(request.quality, 1, 100);
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    // Full colour resolution only where the user asked for the best.
    heif_encoder_set_parameter_string(encoder.get(), "chroma", quality == 100 ? "444" : "420");
    // Not every build of the plugin takes a thread count; without one it picks its own.
    heif_encoder_set_parameter_integer(encoder.get(), "threads", CodecThreads());

    const std::unique_ptr<heif_image, ImageFree> image = ImageOf(picture);
    if (!image)
        return fail("there is not enough memory");
    // A profile that cannot be attached does not stop the save: the file is written without it,
    // and a note says so.
    if (!request.colourProfile.empty()) {
        error = heif_image_set_raw_color_profile(image.get(), "prof", request.colourProfile.data(),
                                                 request.colourProfile.size());
        if (error.code != heif_error_Ok)
            AddNote(result.note, "the colour profile: " + Message(error));
    }

    const std::unique_ptr<heif_encoding_options, OptionsFree> options(
        heif_encoding_options_alloc());
    if (!options)
        return fail("there is not enough memory");
    // The alpha channel is saved only when the picture has an alpha plane, which matches the RGBA
    // image built by ImageOf.
    options->save_alpha_channel = picture.alpha ? 1 : 0;
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                      &rawHandle);
    const std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    // Metadata is attached to the encoded image's handle, so nothing more can be done when
    // encoding fails.
    if (error.code != heif_error_Ok || !handle)
        return fail(Message(error));

    // libheif puts the offset to the TIFF header in front of the EXIF itself.
    if (!request.exif.empty()) {
        error = heif_context_add_exif_metadata(context.get(), handle.get(), request.exif.data(),
                                               int(request.exif.size()));
        // Metadata that cannot be attached only adds a note, and the picture is still written.
        if (error.code != heif_error_Ok)
            AddNote(result.note, "the EXIF metadata: " + Message(error));
    }
    if (!request.xmp.empty()) {
        error = heif_context_add_XMP_metadata(context.get(), handle.get(), request.xmp.data(),
                                              int(request.xmp.size()));
        if (error.code != heif_error_Ok)
            AddNote(result.note, "the XMP metadata: " + Message(error));
    }

    // A version 1 writer is used: AppendBytes receives &result.bytes as its userdata and collects
    // the whole file in memory.
    heif_writer writer = {1, &AppendBytes};
    error = heif_context_write(context.get(), &writer, &result.bytes);
    if (error.code != heif_error_Ok)
        return fail(Message(error));
    // On success, result holds the file's bytes and a note for each piece of metadata that was
    // left out.
    return result;
}

} // namespace codecs::heif
