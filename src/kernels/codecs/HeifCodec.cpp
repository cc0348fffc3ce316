/*
 * Recognises HEIF and AVIF files by the brands in their ftyp box, and decodes the primary picture
 * through libheif into 8-bit RGB with a separate alpha plane supplied by a sink. Both formats
 * share Decode. It limits libheif's side length and threads, reads the bytes in place, decodes to
 * interleaved RGB or RGBA, checks the size against the pixel limit, asks the sink for memory,
 * copies the rows, and then attaches metadata and a colour profile. Each failure becomes a reason
 * prefixed with the format's name. When no decoder exists, the reason names the picture's coding,
 * found by searching the file's first bytes.
 */
#include "kernels/codecs/HeifCodec.h"

#include "kernels/codecs/HeifMetadata.h"
#include "kernels/colour/ColourProfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <string>

namespace codecs::heif {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

// The longest side libheif may allocate for. It only takes one side, so the pixel limit itself is
// checked on the decoded size (and before that by the header check); a side of the whole limit
// keeps long panoramas open.
int SideLimit(std::uint64_t pixelLimit) {
    // A limit of 50,000,000 pixels gives a side of 1,048,576 (2^20), a limit of 500,000 gives a
    // side of 500,000, and a limit of 0 gives a side of 1.
    constexpr std::uint64_t kLongestSide = 1u << 20;
    return int(std::clamp<std::uint64_t>(pixelLimit, 1, kLongestSide));
}

enum class Family { None, Heif, Avif };

// This compares exactly four bytes, so b must have at least four readable bytes.
bool BrandIs(const unsigned char* b, const char* brand) {
    return std::memcmp(b, brand, 4) == 0;
}

Family FamilyOfBrand(const unsigned char* b) {
    if (BrandIs(b, "avif") || BrandIs(b, "avis"))
        return Family::Avif;
    // mif1 and msf1 count as HEIF here, and FamilyOf then looks for an AV1 brand among the
    // compatible ones.
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
        if (BrandIs(b, brand))
            return Family::Heif;
    return Family::None;
}

// The major brand decides; after a general one (mif1, msf1) an AV1 brand among the compatible
// ones makes the file AVIF.
Family FamilyOf(const unsigned char* data, std::size_t size) {
    // The ftyp box holds its size in bytes 0 to 3, its name in bytes 4 to 7, the major brand in
    // bytes 8 to 11 and the minor version in bytes 12 to 15. Compatible brands follow from byte 16
    // in steps of 4.
    if (!data || size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0)
        return Family::None;
    const Family major = FamilyOfBrand(data + 8);
    if (major == Family::None || major == Family::Avif)
        return major;
    if (!BrandIs(data + 8, "mif1") && !BrandIs(data + 8, "msf1"))
        return major;
    // The big-endian box size is clipped to the data, so the scan never reads past size. A 20-byte
    // box has one compatible brand, at byte 16.
    const std::uint64_t boxSize = std::uint64_t(data[0]) << 24 | std::uint64_t(data[1]) << 16 |
                                  std::uint64_t(data[2]) << 8 | data[3];
    const std::size_t end = std::size_t(std::min<std::uint64_t>(boxSize, size));
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (FamilyOfBrand(data + at) == Family::Avif)
            return Family::Avif;
    return major;
}

// This reads 1 to 4 bytes big-endian: the bytes 0x01 0x02 give 258.
std::uint32_t Be(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

struct CodingNameRow {
    const char* type;
    const char* name;
};
constexpr CodingNameRow kCodingNames[] = {
    {"hvc1", "HEVC"}, {"av01", "AV1"},  {"vvc1", "VVC"},       {"avc1", "H.264"},
    {"evc1", "EVC"},  {"jpeg", "JPEG"}, {"j2k1", "JPEG 2000"}, {"unci", "uncompressed pictures"}};

// What the primary picture is coded with, from the 'pitm' and 'infe' boxes found by their names
// in the file's first bytes, where 'meta' lives; for a grid, what its tiles are coded with. Only
// for a message.
std::string PrimaryCoding(const unsigned char* data, std::size_t size) {
    // Only the first 65536 bytes are searched, and a shorter file is searched whole.
    const std::string head(reinterpret_cast<const char*>(data),
                           std::min<std::size_t>(size, 1u << 16));
    const std::size_t pitm = head.find("pitm");
    // The 12 bytes are the name, the version and flags, and an item ID of up to 4 bytes.
    if (pitm == std::string::npos || pitm + 12 > head.size())
        return "its picture's coding";
    const auto* p = data + pitm + 4;
    // A version 0 pitm holds a 16-bit item ID after its 4 bytes of version and flags, and later
    // versions hold a 32-bit ID.
    const std::uint32_t primary = p[0] == 0 ? Be(p + 4, 2) : Be(p + 4, 4);
    std::string primaryType, firstCoded;
    for (std::size_t at = head.find("infe"); at != std::string::npos;
         at = head.find("infe", at + 4)) {
        const auto* e = data + at + 4;
        // infe entries before version 2 carry no item type and are skipped, as are entries too
        // close to the end of the searched bytes.
        if (at + 20 > head.size() || e[0] < 2)
            continue;
        const bool wide = e[0] >= 3;
        const std::uint32_t id = wide ? Be(e + 4, 4) : Be(e + 4, 2);
        // The type follows the name (4 bytes), the version and flags (4), the ID (2 or 4) and the
        // protection index (2). It therefore starts at at + 12 for version 2 and at + 14 for
        // version 3.
        const std::string type = head.substr(at + 4 + 4 + (wide ? 4 : 2) + 2, 4);
        if (id == primary)
            primaryType = type;
        // The first item in a known coding is kept, to stand in for derived pictures.
        for (const CodingNameRow& row : kCodingNames)
            if (firstCoded.empty() && type == row.type)
                firstCoded = type;
    }
    // Grid, identity and overlay items are not coded themselves, so the first coded item found
    // names the coding of their parts.
    if (primaryType == "grid" || primaryType == "iden" || primaryType == "iovl")
        primaryType = firstCoded;
    for (const CodingNameRow& row : kCodingNames)
        if (primaryType == row.type)
            return row.name;
    // An unknown type is quoted, with non-printing bytes shown as '?'.
    for (char& c : primaryType)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '?';
    return primaryType.empty() ? "its picture's coding" : "'" + primaryType + "' pictures";
}

std::string Reason(const heif_error& error, const unsigned char* data, std::size_t size) {
    // A missing codec or an unsupported picture type gives a reason such as "no decoder for HEVC".
    if (error.code == heif_error_Unsupported_feature &&
        (error.subcode == heif_suberror_Unsupported_codec ||
         error.subcode == heif_suberror_Unsupported_image_type))
        return "no decoder for " + PrimaryCoding(data, size);
    if (error.code == heif_error_Memory_allocation_error)
        return "there is not enough memory for it";
    std::string message = error.message ? error.message : "";
    // Trailing whitespace is removed from libheif's message; if nothing is left, a general reason
    // is used.
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message.empty() ? "it could not be decoded" : message;
}

std::vector<unsigned char> ColourProfileOf(const heif_image_handle* handle) {
    // An ICC profile of 1 to kMaxColourProfileBytes bytes is passed through UsableRgbProfile. If
    // there is none, or it is larger, the nclx description is tried instead. If reading the ICC
    // profile fails, the result is empty without trying nclx.
    if (const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        size > 0 && size <= kMaxColourProfileBytes) {
        std::vector<unsigned char> icc(size);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return UsableRgbProfile(icc.data(), icc.size());
        return {};
    }
    heif_color_profile_nclx* raw = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok || !raw)
        return {};
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    // When both primaries and transfer are unspecified there is nothing to describe, so no profile
    // is returned.
    if (nclx->color_primaries == heif_color_primaries_unspecified &&
        nclx->transfer_characteristics == heif_transfer_characteristic_unspecified)
        return {};
    NclxColours colours = {{nclx->color_primary_red_x, nclx->color_primary_red_y},
                           {nclx->color_primary_green_x, nclx->color_primary_green_y},
                           {nclx->color_primary_blue_x, nclx->color_primary_blue_y},
                           {nclx->color_primary_white_x, nclx->color_primary_white_y},
                           int(nclx->transfer_characteristics)};
    if (nclx->color_primaries == heif_color_primaries_unspecified) {
        // Unspecified primaries are taken as sRGB's, as viewers do.
        colours = {
            {0.64F, 0.33F}, {0.30F, 0.60F}, {0.15F, 0.06F}, {0.3127F, 0.3290F}, colours.transfer};
    }
    return ProfileForNclx(colours);
}

// Copies libheif's rows into the sink's memory, splitting off the alpha plane.
void CopyRows(const std::uint8_t* from, int stride, bool alpha, kernels::ImageBuffer to) {
    // The sink's rows are packed, at width * 3 bytes for RGB and width bytes for alpha, while
    // libheif's rows are `stride` bytes apart.
    const std::size_t width = std::size_t(to.width);
    for (int y = 0; y < to.height; ++y) {
        const std::uint8_t* __restrict in = from + std::size_t(stride) * std::size_t(y);
        std::uint8_t* __restrict rgb = to.rgb + width * 3 * std::size_t(y);
        if (!alpha) {
            std::memcpy(rgb, in, width * 3);
            continue;
        }
        std::uint8_t* __restrict a = to.alpha + width * std::size_t(y);
        for (std::size_t x = 0; x < width; ++x) {
            // RGBA pixel x is split so that bytes 4x to 4x+2 go to RGB bytes 3x to 3x+2 and byte
            // 4x+3 goes to alpha byte x.
            rgb[x * 3] = in[x * 4];
            rgb[x * 3 + 1] = in[x * 4 + 1];
            rgb[x * 3 + 2] = in[x * 4 + 2];
            a[x] = in[x * 4 + 3];
        }
    }
}

decoder::DecodeOutcome Decode(const char* format, std::uint32_t type, const unsigned char* data,
                              std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink) {
    decoder::DecodeOutcome outcome;
    // Reasons read as, for example, "AVIF: there is not enough memory for it".
    auto fail = [&](const std::string& why) {
        outcome.reason = std::string(format) + ": " + why;
        return outcome;
    };
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return fail("there is not enough memory for it");
    // The side limit is set before the file is read, so that libheif applies it while reading.
    heif_context_set_maximum_image_size_limit(context.get(), SideLimit(pixelLimit));
    heif_context_set_max_decoding_threads(context.get(), CodecThreads());
    // The bytes are not copied, so data must stay valid while the context lives. It does, because
    // the context is freed when Decode returns.
    heif_error error =
        heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
    if (error.code != heif_error_Ok)
        return fail(Reason(error, data, size));
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok)
        return fail(Reason(error, data, size));
    const std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    if (!options)
        return fail("there is not enough memory for it");
    // Pictures with more than 8 bits per channel are reduced to 8 bits, so that they pass the
    // 8-bit check below.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get());
    const std::unique_ptr<heif_image, ImageFree> image(rawImage);
    if (error.code != heif_error_Ok)
        return fail(Reason(error, data, size));
    if (!image)
        return fail("it could not be decoded");
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The stride must hold a whole row: a picture 100 pixels wide with alpha needs at least 400
    // bytes per row.
    if (!plane || width <= 0 || height <= 0 ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8 ||
        stride < width * (alpha ? 4 : 3))
        return fail("its decoded picture is not 8-bit RGB");
    // Dividing avoids overflow, and height is known to be positive. With a limit of 100,000,000
    // pixels, a 20000 x 10000 picture fails because 20000 > 100,000,000 / 10000 = 10000.
    if (std::uint64_t(width) > pixelLimit / std::uint64_t(height))
        return fail("its size of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is more than this computer can open");

    decoder::PictureInfo info;
    info.width = width;
    info.height = height;
    info.alpha = alpha;
    info.type = type;
    // The sink provides a buffer sized from info; a null RGB plane means it had no memory.
    const kernels::ImageBuffer to = sink.Take(info);
    if (!to.rgb)
        return fail("there is not enough memory for it");
    CopyRows(plane, stride, alpha, to);
    outcome.decoded = true;
    // libheif has turned and mirrored the picture itself (irot, imir): no EXIF turn follows.
    outcome.orientation = 0;
    // Metadata is read from both the handle and the whole file's bytes.
    outcome.metadata = ReadMetadata(handle.get(), data, size);
    outcome.colourProfile = ColourProfileOf(handle.get());
    return outcome;
}

} // namespace

bool IsHeif(const unsigned char* data, std::size_t size) {
    // A mif1 file listing an AV1 brand counts as AVIF, so IsHeif is false for it.
    return FamilyOf(data, size) == Family::Heif;
}

bool IsAvif(const unsigned char* data, std::size_t size) {
    return FamilyOf(data, size) == Family::Avif;
}

decoder::DecodeOutcome DecodeHeif(const unsigned char* data, std::size_t size,
                                  std::uint64_t pixelLimit, decoder::PixelSink& sink) {
    // The two entry points differ only in the name used in messages and the type recorded in
    // PictureInfo.
    return Decode("HEIF", kTypeHeif, data, size, pixelLimit, sink);
}

decoder::DecodeOutcome DecodeAvif(const unsigned char* data, std::size_t size,
                                  std::uint64_t pixelLimit, decoder::PixelSink& sink) {
    return Decode("AVIF", kTypeAvif, data, size, pixelLimit, sink);
}

void Prepare() {
    // Registers the built-in decoders and loads any plugins: file access the sandbox forbids.
    heif_init(nullptr);
}

} // namespace codecs::heif
