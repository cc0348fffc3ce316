#pragma once
// HEIF (HEVC by x265) and AVIF (AV1 by aom) files made with libheif's encoder for the tests, and
// the smooth picture they hold, whose lossy coding stays within a few levels.
#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace heiffiles {

struct Recipe {
    heif_compression_format format = heif_compression_HEVC;
    int width = 64, height = 48;
    bool alpha = false;
    heif_orientation orientation = heif_orientation_normal; // written as irot/imir
    std::vector<unsigned char> icc;
    int nclxPrimaries = 0, nclxTransfer = 0; // an nclx box when not 0
    std::vector<unsigned char> exif;         // a TIFF structure
    int quality = 92;
};

// The stored picture: red across, green down, blue and alpha along the diagonal.
inline std::uint8_t Red(int x, int, int w, int) {
    return std::uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
}
inline std::uint8_t Green(int, int y, int, int h) {
    return std::uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
}
inline std::uint8_t Blue(int x, int y, int w, int h) {
    return std::uint8_t(255 - (x + y) * 255 / (w + h - 2 > 0 ? w + h - 2 : 1));
}
inline std::uint8_t Alpha(int x, int y, int w, int h) {
    return std::uint8_t(64 + (x + y) * 191 / (w + h - 2 > 0 ? w + h - 2 : 1));
}

inline heif_error Append(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<unsigned char>*>(userdata);
    out->insert(out->end(), static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The file, or empty when libheif could not make it (the test then fails on it).
inline std::vector<unsigned char> Make(const Recipe& r) {
    std::vector<unsigned char> bytes;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    if (heif_context_get_encoder_for_format(context, r.format, &encoder).code == heif_error_Ok &&
        heif_image_create(r.width, r.height, heif_colorspace_RGB,
                          r.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, r.width, r.height, 8).code ==
            heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, r.quality);
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int channels = r.alpha ? 4 : 3;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                std::uint8_t* p = plane + y * stride + x * channels;
                p[0] = Red(x, y, r.width, r.height);
                p[1] = Green(x, y, r.width, r.height);
                p[2] = Blue(x, y, r.width, r.height);
                if (r.alpha)
                    p[3] = Alpha(x, y, r.width, r.height);
            }
        if (!r.icc.empty())
            heif_image_set_raw_color_profile(image, "prof", r.icc.data(), r.icc.size());
        heif_color_profile_nclx* nclx = nullptr;
        if (r.nclxPrimaries) {
            nclx = heif_nclx_color_profile_alloc();
            heif_nclx_color_profile_set_color_primaries(nclx, std::uint16_t(r.nclxPrimaries));
            heif_nclx_color_profile_set_transfer_characteristics(nclx,
                                                                 std::uint16_t(r.nclxTransfer));
            heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
            nclx->full_range_flag = 1;
            options->output_nclx_profile = nclx;
            heif_image_set_nclx_color_profile(image, nclx);
        }
        options->image_orientation = r.orientation;
        if (heif_context_encode_image(context, image, encoder, options, &handle).code ==
            heif_error_Ok) {
            if (!r.exif.empty())
                heif_context_add_exif_metadata(context, handle, r.exif.data(), int(r.exif.size()));
            heif_writer writer = {1, &Append};
            if (heif_context_write(context, &writer, &bytes).code != heif_error_Ok)
                bytes.clear();
        }
        if (nclx)
            heif_nclx_color_profile_free(nclx);
    }
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

// EXIF as a TIFF structure: a camera make and the given orientation.
inline std::vector<unsigned char> Exif(const std::string& make, int orientation) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = make;
    exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return std::vector<unsigned char>(blob.begin(), blob.end());
}

// A box of the ISO base media file format.
inline std::string Box(const char* type, const std::string& body) {
    const std::uint32_t size = std::uint32_t(body.size() + 8);
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(size >> shift & 0xFF);
    return out + type + body;
}

// Where the first box of `type` starts in `file` (its size field), or npos.
inline std::size_t FindBox(const std::vector<unsigned char>& file, const char* type) {
    const std::string bytes(file.begin(), file.end());
    const std::size_t at = bytes.find(type);
    return at == std::string::npos || at < 4 ? std::string::npos : at - 4;
}

} // namespace heiffiles
