#pragma once
// Today's photo formats, read and written with their own libraries: HEIF and AVIF (libheif),
// WebP (libwebp), JPEG XL (libjxl) and the camera RAW formats (LibRaw). Each format has a file
// pair of its own beside this one and one row in the table of PhotoCodecs.cpp; the decoder
// helper asks the table before the JPEG and toolkit readers, the toolkit sees each row as an image
// handler (model/files/PhotoFormatHandlers), and a save to one of their extensions goes through
// the row's encoder. Nothing here includes a toolkit header.
#include "kernels/decoder/DecoderHelper.h"
#include "kernels/pixels/ImageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

// The toolkit bitmap types the formats register under: after wxBITMAP_TYPE_ANY (50), inside the
// range of the toolkit's enumeration.
inline constexpr std::uint32_t kTypeHeif = 51;
inline constexpr std::uint32_t kTypeAvif = 52;
inline constexpr std::uint32_t kTypeWebp = 53;
inline constexpr std::uint32_t kTypeJxl = 54;
inline constexpr std::uint32_t kTypeRaw = 55;

// What an encoder is given. The picture is upright; its metadata has been adapted to it already.
struct EncodeRequest {
    kernels::ConstImageBuffer picture;
    int quality = 90; // 1 to 100, for the lossy formats
    // The picture's RGB colour profile; none when empty.
    std::vector<unsigned char> colourProfile;
    // EXIF as a TIFF structure (CameraMetadata::ExifForEncoder) and the XMP packet; none when
    // empty.
    std::vector<unsigned char> exif;
    std::string xmp;
};

struct Encoded {
    std::vector<unsigned char> bytes; // the whole file; empty when it failed
    std::string error;                // why, for the user, when it failed
    // What the file lacks that the user may expect in it, as Save reports it ("saved without the
    // colour profile: ..."); empty when nothing was left out.
    std::string note;
};

struct PhotoCodec {
    // Starts the reason of a failed decode ("HEIF: no decoder for HEVC").
    const char* name;
    std::uint32_t bitmapType;
    // The file name extensions the toolkit handler lists, the first one its own.
    const char* extension;
    const char* mimeType;
    // Whether the bytes are this format's, from their first bytes (content decides, never the
    // name). May be asked with fewer bytes than the file has.
    bool (*identifies)(const unsigned char* data, std::size_t size);
    // Decodes the whole file upright into the sink. On failure the outcome's reason starts with
    // `name` and the library's own reason.
    decoder::DecodeOutcome (*decode)(const unsigned char* data, std::size_t size,
                                     std::uint64_t pixelLimit, decoder::PixelSink& sink);
    // Null where the program writes no such files.
    Encoded (*encode)(const EncodeRequest& request);
};

// Every format, in the order they are asked: RAW before anything else, since most RAW files are
// TIFF containers.
const std::vector<PhotoCodec>& AllCodecs();

// The codec whose format the bytes are, or null.
const PhotoCodec* CodecForBytes(const unsigned char* data, std::size_t size);
// The codec registered under a toolkit bitmap type, or null.
const PhotoCodec* CodecForType(std::uint32_t bitmapType);

// Once per process, before any decode and before a sandbox closes: the libraries' own set-up.
void PrepareCodecs();

// Threads a library may use for one file: 1 inside a SerialScope (each batch worker's file),
// else the kernels' thread count.
int CodecThreads();

} // namespace codecs
