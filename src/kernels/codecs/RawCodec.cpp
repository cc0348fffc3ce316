#include "kernels/codecs/RawCodec.h"

#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/loadguard/formats/CheckCommon.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/pixels/PixelAlloc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <libraw/libraw.h>
#include <memory>
#include <omp.h>
#include <string>

namespace codecs::raw {

namespace {

bool StartsWith(const unsigned char* data, std::size_t size, std::size_t at, const char* magic,
                std::size_t length) {
    return size >= at + length && std::memcmp(data + at, magic, length) == 0;
}

bool IsTiffHeader(const unsigned char* data, std::size_t size) {
    return StartsWith(data, size, 0, "II*\0", 4) || StartsWith(data, size, 0, "MM\0*", 4);
}

// Signatures only camera RAW files carry: CR3's ISO box brand, Fujifilm's RAF, the Olympus and
// Panasonic variants of the TIFF header.
bool HasRawOnlySignature(const unsigned char* data, std::size_t size) {
    return (StartsWith(data, size, 4, "ftypcrx ", 8)) ||
           StartsWith(data, size, 0, "FUJIFILMCCD-RAW", 15) ||
           StartsWith(data, size, 0, "IIRO", 4) || StartsWith(data, size, 0, "IIRS", 4) ||
           StartsWith(data, size, 0, "MMOR", 4) || StartsWith(data, size, 0, "IIU\0", 4);
}

// LibRaw, with a look at the TIFF directories it parsed while identifying the file.
class Reader : public LibRaw {
public:
    // LibRaw prints its data and memory errors to stderr unless told not to: the reason says it.
    Reader() : LibRaw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK) {}

    int Open(const unsigned char* data, std::size_t size) {
        // LibRaw only reads the buffer, but its call takes it writable.
        return open_buffer(const_cast<unsigned char*>(data), size);
    }

    // Whether a directory holds a colour filter mosaic: what the sensor data of the
    // TIFF-based RAW formats (NEF, ARW, PEF, SRW, 3FR ...) is stored as.
    bool HasMosaicDirectory() const {
        const unsigned count =
            std::min<unsigned>(libraw_internal_data.identify_data.tiff_nifds, LIBRAW_IFD_MAXCOUNT);
        for (unsigned i = 0; i < count; ++i)
            if (tiff_ifd[i].phint == 32803)
                return true;
        return false;
    }
};

// LibRaw develops many a TIFF that holds a single channel as if it were a sensor's. A TIFF
// container is a camera's when it is a DNG, a CR2 (its own mark after the header) or keeps a
// colour filter mosaic; an ordinary TIFF, even one carrying the camera's make, is none of them.
bool IsCameraRaw(const Reader& raw, const unsigned char* data, std::size_t size) {
    const libraw_iparams_t& id = raw.imgdata.idata;
    if (id.dng_version != 0)
        return true;
    if (id.make[0] == '\0' || id.raw_count == 0)
        return false;
    return StartsWith(data, size, 8, "CR", 2) || raw.HasMosaicDirectory();
}

struct FreePixels {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

std::string Reason(int code) {
    // LibRaw passes the system's errors through as positive numbers.
    if (code == ENOMEM)
        return "RAW: Out of memory";
    return std::string("RAW: ") + LibRaw::strerror(code);
}

decoder::DecodeOutcome Failed(std::string reason) {
    decoder::DecodeOutcome outcome;
    outcome.reason = std::move(reason);
    return outcome;
}

// LibRaw writes a one-colour picture one byte a pixel: spread each row to grey RGB, from its end
// so that no byte is overwritten before it is read.
void SpreadGreyRows(std::uint8_t* rgb, int width, int height) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* __restrict row = rgb + std::size_t(y) * std::size_t(width) * 3;
        for (int x = width - 1; x >= 0; --x) {
            const std::uint8_t v = row[x];
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
}

} // namespace

bool Identifies(const unsigned char* data, std::size_t size) {
    if (!data)
        return false;
    if (HasRawOnlySignature(data, size))
        return true;
    if (!IsTiffHeader(data, size))
        return false;
    // Large: on the heap.
    const auto raw = std::make_unique<Reader>();
    return raw->Open(data, size) == LIBRAW_SUCCESS && IsCameraRaw(*raw, data, size);
}

decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink) {
    const auto raw = std::make_unique<Reader>();
    if (const int opened = raw->Open(data, size); opened != LIBRAW_SUCCESS)
        return Failed(Reason(opened));
    // The sizes are known from the header alone: refuse before the sensor data is unpacked, for
    // both the sensor's size and the developed picture's.
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    for (const auto& [w, h] : {std::pair<int, int>(sizes.raw_width, sizes.raw_height),
                               std::pair<int, int>(sizes.width, sizes.height)})
        if (const loadguard::formats::Problem problem =
                loadguard::formats::SizeProblem(w, h, pixelLimit))
            return Failed("RAW: " + *problem);

    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_bps = 8;
    params.output_color = 1; // sRGB
    // user_flip stays as it is: LibRaw turns the picture by the camera's orientation.
    omp_set_num_threads(CodecThreads());
    if (const int unpacked = raw->unpack(); unpacked != LIBRAW_SUCCESS)
        return Failed(Reason(unpacked));
    if (const int processed = raw->dcraw_process(); processed != LIBRAW_SUCCESS)
        return Failed(Reason(processed));

    int width = 0, height = 0, colours = 0, bits = 0;
    raw->get_mem_image_format(&width, &height, &colours, &bits);
    if (bits != 8 || (colours != 1 && colours != 3))
        return Failed("RAW: the developed picture has " + std::to_string(colours) + " colours of " +
                      std::to_string(bits) + " bits");
    // A camera with non-square pixels is stretched while it develops.
    if (const loadguard::formats::Problem problem =
            loadguard::formats::SizeProblem(width, height, pixelLimit))
        return Failed("RAW: " + *problem);

    // LibRaw's working picture takes 8 bytes a pixel and its sensor data 2 more: more than the
    // helper allows beside the picture once its size is known. The developed picture waits in
    // one buffer of our own while LibRaw lets go of everything else.
    const std::size_t rowBytes = std::size_t(width) * 3;
    if (rowBytes > std::size_t(INT_MAX))
        return Failed("RAW: its rows are too long to develop");
    const std::unique_ptr<std::uint8_t, FreePixels> developed(
        kernels::AllocPixels(rowBytes * std::size_t(height)));
    if (!developed)
        return Failed("RAW: there was no memory for the picture");
    if (const int copied = raw->copy_mem_image(developed.get(), int(rowBytes), 0);
        copied != LIBRAW_SUCCESS)
        return Failed(Reason(copied));
    raw->recycle();
    if (colours == 1)
        SpreadGreyRows(developed.get(), width, height);

    decoder::PictureInfo info;
    info.width = width;
    info.height = height;
    info.type = kTypeRaw;
    const kernels::ImageBuffer to = sink.Take(info);
    if (!to.rgb)
        return Failed("RAW: there was no memory for the picture");
    std::memcpy(to.rgb, developed.get(), rowBytes * std::size_t(height));

    decoder::DecodeOutcome outcome;
    outcome.decoded = true;
    outcome.metadata = CameraMetadata::ReadFromPhotoBytes(data, size).Serialise();
    return outcome;
}

} // namespace codecs::raw
