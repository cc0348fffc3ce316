/*
 * Reads and writes JPEG XL through libjxl's event-driven decoder and its encoder, which hands out
 * compressed bytes in pieces. Decode subscribes to three events: basic info, colour encoding and
 * full image. It then loops on JxlDecoderProcessInput. The header event sizes the picture and
 * takes the sink's planes. The colour event records the profile of the output pixels. The buffer
 * request points libjxl at the sink's planes, and the first full image ends the loop and reads the
 * metadata. Encode sets the basic info, colour, boxes and lossless frame settings in that order,
 * adds the one frame, closes the input and collects the output into a growing vector. Both share
 * the thread count through RunnerForThisFile.
 */
#include "kernels/codecs/JxlCodec.h"

#include "kernels/colour/ColourProfile.h"
#include "kernels/metadata/CameraMetadata.h"

#include <algorithm>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>
#include <string>

namespace codecs::jxl {

namespace {

// Kept in one place so that every reason Failed builds starts with the same format name.
const char kName[] = "JPEG XL";

// Only the reason is set, and it reads, for example, "JPEG XL: the file ends before its picture
// does".
decoder::DecodeOutcome Failed(std::string why) {
    decoder::DecodeOutcome outcome;
    outcome.reason = std::string(kName) + ": " + why;
    return outcome;
}

// A runner only when the library may use more threads than the caller's own.
JxlThreadParallelRunnerPtr RunnerForThisFile() {
    const int threads = CodecThreads();
    // A null runner leaves libjxl on the calling thread; both callers attach a runner only when
    // this is non-null.
    if (threads <= 1)
        return nullptr;
    return JxlThreadParallelRunnerMake(nullptr, std::size_t(threads));
}

// All four enum fields must match exactly; any other white point, primaries or transfer counts as
// not sRGB, so ProfileOfPixels goes on to fetch an ICC profile.
bool IsSrgb(const JxlColorEncoding& c) {
    return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
           c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The profile of the pixels as they come out: the file's own for a lossless picture, the one the
// library converted to otherwise. None for sRGB, which the program assumes anyway.
std::vector<unsigned char> ProfileOfPixels(const JxlDecoder* dec) {
    // TARGET_DATA asks for the encoding of the pixels the decoder hands out, not of the original
    // image; when that is exactly sRGB, no profile is kept.
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        IsSrgb(encoding))
        return {};
    // The size comes first so the buffer can be sized. A size of zero, or one over
    // kMaxColourProfileBytes, gives no profile instead of an allocation of that size.
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > kMaxColourProfileBytes)
        return {};
    std::vector<unsigned char> icc(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    // The raw ICC bytes pass through UsableRgbProfile before the outcome keeps them.
    return UsableRgbProfile(icc.data(), icc.size());
}

// Formats a size for the failure reasons: 4000 and 3000 give "4000 x 3000".
std::string SizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

// Content alone decides. A match is either the two-byte bare codestream signature at offset 0 or
// the twelve-byte kContainer box at offset 0. Null data never matches.
bool Identifies(const unsigned char* data, std::size_t size) {
    static const unsigned char kContainer[] = {0,   0,   0,    0x0C, 'J',  'X',
                                               'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (!data)
        return false;
    // Tested first because it needs only two bytes; a shorter buffer falls through to the
    // container test, which needs twelve.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0x0A)
        return true;
    return size >= sizeof kContainer && std::memcmp(data, kContainer, sizeof kContainer) == 0;
}

decoder::DecodeOutcome Decode(const unsigned char* data, std::size_t size, std::uint64_t pixelLimit,
                              decoder::PixelSink& sink) {
    // The smart pointer frees the decoder on every return path below.
    JxlDecoderPtr dec = JxlDecoderMake(nullptr);
    if (!dec)
        return Failed("there was no memory for the decoder");
    const JxlThreadParallelRunnerPtr runner = RunnerForThisFile();
    if (runner && JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get()) !=
                      JXL_DEC_SUCCESS)
        return Failed("its decoder could not start its threads");
    // With keep-orientation off, the library applies the orientation, so the header's sides are
    // swapped below. Un-premultiplying gives the sink straight alpha. If any setter fails, the
    // decode stops before any input is processed.
    if (JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                 JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(dec.get(), JXL_FALSE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(dec.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(dec.get(), data, size) != JXL_DEC_SUCCESS)
        return Failed("its decoder could not be set up");
    // Closing the input tells libjxl the whole file is already in the buffer, so a short file
    // reports NEED_MORE_INPUT, which the loop treats as the end.
    JxlDecoderCloseInput(dec.get());

    // `to` stays empty until the basic-info event, and the buffer request refuses to go on while
    // it is.
    decoder::DecodeOutcome outcome;
    kernels::ImageBuffer to;
    // The index of the first extra channel typed as alpha, found at the header; it is used only
    // when the sink gave an alpha plane.
    std::size_t alphaChannel = 0;
    // Three 8-bit samples a pixel with no row alignment, matching the sink's packed RGB plane;
    // alpha goes to its own one-sample plane.
    const JxlPixelFormat rgbFormat = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    const JxlPixelFormat alphaFormat = {1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    // Each ProcessInput call runs until the next subscribed event or buffer request. Each case
    // that ends the decode returns; the others break and resume the loop.
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo basic;
            if (JxlDecoderGetBasicInfo(dec.get(), &basic) != JXL_DEC_SUCCESS)
                return Failed("its header cannot be read");
            // The stored sides trade places for the orientations that turn by a quarter.
            const bool swap = basic.orientation > JXL_ORIENT_ROTATE_180;
            const std::uint64_t width = swap ? basic.ysize : basic.xsize;
            const std::uint64_t height = swap ? basic.xsize : basic.ysize;
            if (width == 0 || height == 0)
                return Failed("its header gives a size of " + SizeText(width, height) + " pixels");
            // Dividing instead of multiplying keeps the test free of overflow, and height is
            // non-zero here. With a limit of 100000000 and a height of 10000, a width of 10001 is
            // refused. The message rounds the limit down to whole millions.
            if (width > pixelLimit / height)
                return Failed("its size of " + SizeText(width, height) +
                              " pixels is more than the " + std::to_string(pixelLimit / 1000000) +
                              " million pixels this computer can open");
            decoder::PictureInfo info;
            info.width = int(width);
            info.height = int(height);
            info.type = kTypeJxl;
            // alpha_bits only says that some alpha exists; the loop finds which extra channel
            // carries it and stops at the first.
            if (basic.alpha_bits > 0) {
                for (std::uint32_t i = 0; i < basic.num_extra_channels; ++i) {
                    JxlExtraChannelInfo extra;
                    if (JxlDecoderGetExtraChannelInfo(dec.get(), i, &extra) == JXL_DEC_SUCCESS &&
                        extra.type == JXL_CHANNEL_ALPHA) {
                        info.alpha = true;
                        alphaChannel = i;
                        break;
                    }
                }
            }
            // The sink allocates the planes at the upright size; a null rgb plane means that
            // allocation failed.
            to = sink.Take(info);
            if (!to.rgb)
                return Failed("there was no memory for the picture");
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            // An empty result, for sRGB or any lookup failure, is not an error; the decode goes
            // on.
            outcome.colourProfile = ProfileOfPixels(dec.get());
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t needed = 0;
            // A request that comes before the header is refused. So is a frame whose packed RGB
            // size differs from the sink's plane; a 4000 x 3000 picture needs exactly 36000000
            // bytes. Otherwise libjxl writes straight into the sink.
            if (!to.rgb ||
                JxlDecoderImageOutBufferSize(dec.get(), &rgbFormat, &needed) != JXL_DEC_SUCCESS ||
                needed != to.Pixels() * 3 ||
                JxlDecoderSetImageOutBuffer(dec.get(), &rgbFormat, to.rgb, needed) !=
                    JXL_DEC_SUCCESS)
                return Failed("its frames do not match its header");
            // The alpha plane takes one byte a pixel, so its size is Pixels(); it is attached only
            // when the sink made one.
            if (to.alpha &&
                JxlDecoderSetExtraChannelBuffer(dec.get(), &alphaFormat, to.alpha, to.Pixels(),
                                                std::uint32_t(alphaChannel)) != JXL_DEC_SUCCESS)
                return Failed("its alpha channel cannot be decoded");
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame of an animation is the picture.
            outcome.decoded = true;
            // Metadata comes from the original file bytes, not from libjxl. Returning here stops
            // the loop at the first frame.
            outcome.metadata = CameraMetadata::ReadFromPhotoBytes(data, size).Serialise();
            return outcome;
        // The input is already closed, so this means the bytes ran out.
        case JXL_DEC_NEED_MORE_INPUT:
            return Failed("the file ends before its picture does");
        // SUCCESS before any FULL_IMAGE event means every event is done and no frame was decoded.
        case JXL_DEC_SUCCESS:
            return Failed("the file holds no picture");
        case JXL_DEC_ERROR:
            return Failed("libjxl found the file damaged or of a kind it cannot decode");
        default:
            // Events not subscribed to, and the ones the library reports unasked.
            break;
        }
    }
}

namespace {

// Builds the message for the user from the step that failed, for example "The JPEG XL encoder
// failed on the colours."; bytes stay empty.
Encoded EncodeFailed(const char* step) {
    Encoded encoded;
    encoded.error = std::string("The JPEG XL encoder failed ") + step + ".";
    return encoded;
}

// The EXIF box starts with the offset of the TIFF header within it.
std::vector<unsigned char> ExifBox(const std::vector<unsigned char>& tiff) {
    // Four zero bytes put the TIFF header at offset 0, straight after the offset field: a 100-byte
    // TIFF gives a 104-byte box.
    std::vector<unsigned char> box(4 + tiff.size(), 0);
    std::memcpy(box.data() + 4, tiff.data(), tiff.size());
    return box;
}

} // namespace

Encoded Encode(const EncodeRequest& request) {
    const kernels::ConstImageBuffer& picture = request.picture;
    if (!picture.rgb || picture.width <= 0 || picture.height <= 0)
        return EncodeFailed("on an empty picture");
    JxlEncoderPtr enc = JxlEncoderMake(nullptr);
    if (!enc)
        return EncodeFailed("to start");
    const JxlThreadParallelRunnerPtr runner = RunnerForThisFile();
    if (runner && JxlEncoderSetParallelRunner(enc.get(), JxlThreadParallelRunner, runner.get()) !=
                      JXL_ENC_SUCCESS)
        return EncodeFailed("to start its threads");

    const bool alpha = picture.alpha != nullptr;
    // Metadata boxes need the container, so UseBoxes is called before any box is added; without
    // EXIF or XMP the output stays a bare codestream.
    const bool boxes = !request.exif.empty() || !request.xmp.empty();
    if (boxes && JxlEncoderUseBoxes(enc.get()) != JXL_ENC_SUCCESS)
        return EncodeFailed("to make a container");

    JxlBasicInfo basic;
    // The defaults are filled in first. The fields set below then describe 8-bit integer RGB and,
    // when present, one 8-bit alpha channel, which the extra channel info set next must match.
    JxlEncoderInitBasicInfo(&basic);
    basic.xsize = std::uint32_t(picture.width);
    basic.ysize = std::uint32_t(picture.height);
    basic.bits_per_sample = 8;
    basic.exponent_bits_per_sample = 0;
    basic.num_color_channels = 3;
    basic.num_extra_channels = alpha ? 1 : 0;
    basic.alpha_bits = alpha ? 8 : 0;
    // Lossless keeps the samples in the file's own colour space.
    basic.uses_original_profile = JXL_TRUE;
    if (JxlEncoderSetBasicInfo(enc.get(), &basic) != JXL_ENC_SUCCESS)
        return EncodeFailed("on the picture's size");
    if (alpha) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = 8;
        // Extra channel 0 is the alpha, matching num_extra_channels of 1 and the index later given
        // to SetExtraChannelBuffer.
        if (JxlEncoderSetExtraChannelInfo(enc.get(), 0, &extra) != JXL_ENC_SUCCESS)
            return EncodeFailed("on the alpha channel");
    }

    Encoded encoded;
    bool profiled = false;
    // A profile the encoder refuses is not fatal: the picture is tagged sRGB instead, and the note
    // tells the user. With no profile at all, the picture is tagged sRGB without a note.
    if (!request.colourProfile.empty())
        profiled = JxlEncoderSetICCProfile(enc.get(), request.colourProfile.data(),
                                           request.colourProfile.size()) == JXL_ENC_SUCCESS;
    if (!profiled) {
        if (!request.colourProfile.empty())
            encoded.note = "saved without the colour profile: the JPEG XL encoder refused it";
        JxlColorEncoding srgb;
        // The false second argument asks for colour sRGB, not grey.
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        if (JxlEncoderSetColorEncoding(enc.get(), &srgb) != JXL_ENC_SUCCESS)
            return EncodeFailed("on the colours");
    }

    if (!request.exif.empty()) {
        // Wrapped in the four-byte offset prefix the Exif box needs.
        const std::vector<unsigned char> exif = ExifBox(request.exif);
        if (JxlEncoderAddBox(enc.get(), "Exif", exif.data(), exif.size(), JXL_FALSE) !=
            JXL_ENC_SUCCESS)
            return EncodeFailed("on the EXIF metadata");
    }
    // The XMP string's bytes go into an "xml " box; the last argument leaves the box uncompressed.
    if (!request.xmp.empty() &&
        JxlEncoderAddBox(enc.get(), "xml ",
                         reinterpret_cast<const std::uint8_t*>(request.xmp.data()),
                         request.xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
        return EncodeFailed("on the XMP metadata");

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    // Lossless needs both the lossless flag and distance 0; effort is set to 3 on libjxl's scale.
    if (!settings || JxlEncoderSetFrameLossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS ||
        JxlEncoderSetFrameDistance(settings, 0) != JXL_ENC_SUCCESS ||
        JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3) !=
            JXL_ENC_SUCCESS)
        return EncodeFailed("on its settings");
    const JxlPixelFormat rgbFormat = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    const std::size_t pixels = picture.Pixels();
    // The RGB plane must be packed rows of width * 3 bytes, which is the size passed here.
    if (JxlEncoderAddImageFrame(settings, &rgbFormat, picture.rgb, pixels * 3) != JXL_ENC_SUCCESS)
        return EncodeFailed("on the picture");
    if (alpha) {
        const JxlPixelFormat alphaFormat = {1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        // The alpha is attached to the frame just added, as extra channel 0.
        if (JxlEncoderSetExtraChannelBuffer(settings, &alphaFormat, picture.alpha, pixels, 0) !=
            JXL_ENC_SUCCESS)
            return EncodeFailed("on the alpha channel");
    }
    // No more frames or boxes follow, so ProcessOutput can finish the file.
    JxlEncoderCloseInput(enc.get());

    std::vector<unsigned char>& out = encoded.bytes;
    // The buffer starts at half a byte a pixel, but at least 64 KiB: a 4000 x 3000 picture starts
    // at 6000000 bytes, and a 100 x 100 one at 65536.
    out.resize(std::max<std::size_t>(64 * 1024, pixels / 2));
    std::size_t used = 0;
    for (;;) {
        // next and avail are rebuilt on each pass from out.data(), because the resize below may
        // move the buffer. ProcessOutput moves next past what it wrote, so used is read back from
        // it.
        std::uint8_t* next = out.data() + used;
        std::size_t avail = out.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc.get(), &next, &avail);
        used = std::size_t(next - out.data());
        if (status == JXL_ENC_SUCCESS)
            break;
        // Any status other than finished or needing more room is a failure.
        if (status != JXL_ENC_NEED_MORE_OUTPUT) {
            out.clear();
            return EncodeFailed("while compressing");
        }
        // Doubling keeps the number of passes logarithmic in the final size.
        out.resize(out.size() * 2);
    }
    // Cuts the spare room that growing left after the written bytes.
    out.resize(used);
    return encoded;
}

} // namespace codecs::jxl
