#include "document/FastJpegDecoder.h"

#include "effects/kernels/PixelAlloc.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

struct JumpingErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

// The toolkit's loader stays quiet about warnings (a truncated file included); so do we.
void Quiet(j_common_ptr) {}

struct Decoded {
    uint8_t* pixels = nullptr;
    JDIMENSION width = 0, height = 0;
    bool sawJfif = false;
    unsigned densityX = 0, densityY = 0, densityUnit = 0;
};

// Only plain data lives in this frame: libjpeg's errors come back here by longjmp, which must
// not skip any destructor. Returns false with nothing left allocated when the toolkit should
// load the file instead.
bool DecodeInto(std::FILE* file, Decoded& result) {
    jpeg_decompress_struct info;
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOut;
    errors.pub.output_message = Quiet;
    // volatile: changed between setjmp and a possible longjmp.
    uint8_t* volatile pixels = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The toolkit turns CMYK into RGB its own way; those files stay its job.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = size_t(info.output_width) * 3;
    pixels = kernels::AllocPixels(stride * info.output_height);
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Rows go straight into the image, several at a time where the decoder produces them so.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION left = info.output_height - info.output_scanline;
        const JDIMENSION count = left < 16 ? left : 16;
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + size_t(info.output_scanline + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    result.pixels = pixels;
    result.width = info.output_width;
    result.height = info.output_height;
    result.sawJfif = info.saw_JFIF_marker;
    result.densityX = info.X_density;
    result.densityY = info.Y_density;
    result.densityUnit = info.density_unit;
    jpeg_destroy_decompress(&info);
    return true;
}

bool StartsLikeJpeg(std::FILE* file) {
    unsigned char start[2];
    const bool jpeg = std::fread(start, 1, 2, file) == 2 && start[0] == 0xFF && start[1] == 0xD8;
    std::rewind(file);
    return jpeg;
}

} // namespace

bool DecodeJpegFast(const std::string& path, wxImage& out) {
    // Without the toolkit's JPEG handler the file would not load at all; keep it that way.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    Decoded decoded;
    const bool done = StartsLikeJpeg(file) && DecodeInto(file, decoded);
    std::fclose(file);
    if (!done)
        return false;
    if (decoded.width > JDIMENSION(INT32_MAX / 3) || decoded.height > JDIMENSION(INT32_MAX)) {
        std::free(decoded.pixels);
        return false;
    }
    wxImage image(int(decoded.width), int(decoded.height), decoded.pixels, false);
    if (!image.IsOk()) {
        std::free(decoded.pixels);
        return false;
    }
    image.SetType(wxBITMAP_TYPE_JPEG);
    if (decoded.sawJfif) {
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, int(decoded.densityX));
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, int(decoded.densityY));
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, int(decoded.densityUnit));
    }
    out = image;
    return true;
}
