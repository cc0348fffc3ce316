/*
 * Builds JPEG XL files in memory from a Fixture: its size, 8-bit RGB samples, an optional alpha
 * plane, colour profile, orientation and Exif block. Picture fills a Fixture with Pattern's
 * samples, and Encode passes it to libjxl in the order the encoder takes it: basic info, extra
 * channel, colour, boxes, frame settings, pixels, then output. Each checked step the encoder
 * refuses yields an empty result.
 */
#pragma once
// JPEG XL files made with libjxl's own encoder for the tests, never read from disk.
#include <cstdint>
#include <cstring>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <string>
#include <vector>

namespace jxlfiles {

using Bytes = std::vector<unsigned char>;

struct Fixture {
    int width = 0, height = 0;
    Bytes rgb;   // width x height x 3
    Bytes alpha; // width x height, or none
    Bytes icc;   // the colour profile, or sRGB when empty
    JxlOrientation orientation = JXL_ORIENT_IDENTITY;
    Bytes exif;             // a TIFF structure for the Exif box, or none
    bool container = false; // boxes even without metadata
    bool lossless = true;
};

// Samples that differ from their neighbours, so a misplaced row or turned picture shows.
inline Bytes Pattern(int width, int height, int channels, int seed) {
    Bytes out(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(i * 7 + i / 5 + std::size_t(seed) * 31);
    return out;
}

inline Fixture Picture(int width, int height, bool alpha = false) {
    Fixture f;
    f.width = width;
    f.height = height;
    f.rgb = Pattern(width, height, 3, 1);
    if (alpha)
        f.alpha = Pattern(width, height, 1, 2);
    return f;
}

// The file, or none when the encoder refused.
inline Bytes Encode(const Fixture& f, int effort = 1) {
    JxlEncoderPtr enc = JxlEncoderMake(nullptr);
    // The Exif box needs the container format, which must be switched on before any box is added.
    if (f.container || !f.exif.empty())
        JxlEncoderUseBoxes(enc.get());
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(f.width);
    info.ysize = std::uint32_t(f.height);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.num_extra_channels = f.alpha.empty() ? 0 : 1;
    info.alpha_bits = f.alpha.empty() ? 0 : 8;
    // Lossless keeps the samples in the given profile; lossy lets the encoder convert them to its
    // own colour space.
    info.uses_original_profile = f.lossless ? JXL_TRUE : JXL_FALSE;
    info.orientation = f.orientation;
    if (JxlEncoderSetBasicInfo(enc.get(), &info) != JXL_ENC_SUCCESS)
        return {};
    if (!f.alpha.empty()) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = 8;
        JxlEncoderSetExtraChannelInfo(enc.get(), 0, &extra);
    }
    if (!f.icc.empty()) {
        if (JxlEncoderSetICCProfile(enc.get(), f.icc.data(), f.icc.size()) != JXL_ENC_SUCCESS)
            return {};
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        JxlEncoderSetColorEncoding(enc.get(), &srgb);
    }
    if (!f.exif.empty()) {
        // The Exif box starts with a 4-byte offset to the TIFF header; zero means the TIFF
        // structure follows at once.
        Bytes box(4, 0);
        box.insert(box.end(), f.exif.begin(), f.exif.end());
        JxlEncoderAddBox(enc.get(), "Exif", box.data(), box.size(), JXL_FALSE);
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, effort);
    if (f.lossless)
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    // Three interleaved 8-bit channels, with rows packed and no padding between them.
    const JxlPixelFormat rgb = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &rgb, f.rgb.data(), f.rgb.size()) != JXL_ENC_SUCCESS)
        return {};
    if (!f.alpha.empty()) {
        const JxlPixelFormat one = {1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        // Index 0 is the alpha channel described above.
        if (JxlEncoderSetExtraChannelBuffer(settings, &one, f.alpha.data(), f.alpha.size(), 0) !=
            JXL_ENC_SUCCESS)
            return {};
    }
    JxlEncoderCloseInput(enc.get());
    Bytes out(4096);
    std::size_t used = 0;
    for (;;) {
        std::uint8_t* next = out.data() + used;
        std::size_t avail = out.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc.get(), &next, &avail);
        // The used count is taken from `next` before any resize, because resizing may move the
        // buffer. For example, a full 4096-byte buffer grows to 8192 and writing resumes at byte
        // 4096.
        used = std::size_t(next - out.data());
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return {};
        out.resize(out.size() * 2);
    }
    // Drops the unwritten tail of the last doubled buffer.
    out.resize(used);
    return out;
}

} // namespace jxlfiles
