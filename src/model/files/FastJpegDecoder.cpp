#include "model/files/FastJpegDecoder.h"

#include "kernels/jpeg/JpegQuality.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// The message codes (JWRN_JPEG_EOF); needs jpeglib.h first.
#include <jerror.h>

namespace {

struct JumpingErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool endsEarly;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

// Warnings are not shown, as the toolkit's loader shows none; the one that says the data ran out
// (libjpeg then decodes the rest as grey) is kept for the caller.
void NoteEndOfData(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JumpingErrors*>(info->err)->endsEarly = true;
}
void Quiet(j_common_ptr) {}

// What the header says, read once before any pixel memory is taken.
struct Header {
    JDIMENSION width = 0, height = 0;
    int rowsPerBand = 8;    // output rows of one row of MCUs
    bool singleScan = true; // rows can be decoded without decoding the whole file first
    bool cmyk = false;      // CMYK or YCCK, turned into RGB as the toolkit does
    bool sawJfif = false;
    unsigned densityX = 0, densityY = 0, densityUnit = 0;
    int quality = 0;
};

// Where the file's bytes come from: a path, or memory.
struct Source {
    const char* path = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// One decoder's share of the rows [first, end) of the picture, written into `pixels`.
struct Band {
    Source source;
    uint8_t* pixels;
    JDIMENSION first, end, height;
    bool cmyk;
};

// The toolkit's conversion of (inverted, as Adobe writes them) CMYK to RGB, to the byte.
void CmykToRgb(const JSAMPLE* cmyk, uint8_t* rgb, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = cmyk[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint8_t(255 - ((255 - k) + k * (255 - cmyk[c]) / 255));
    }
}

// Opens the JPEG file at `path`, reads its header and hands the decoder to `use`, which says
// whether it got what it wanted. False when the file is missing, is no JPEG, or libjpeg fails on
// the way; `endsEarly` is set when libjpeg ran out of data. libjpeg's errors come back here by
// longjmp, which must not skip a destructor: this frame and `use` hold plain data only.
// The file at `path` when it starts as a JPEG, at its start; null otherwise.
std::FILE* OpenJpegFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    unsigned char start[2];
    if (std::fread(start, 1, 2, file) != 2 || start[0] != 0xFF || start[1] != 0xD8) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}

template <class Use> bool WithDecoder(const Source& source, bool& endsEarly, Use&& use) {
    // Set once before setjmp, so a longjmp finds it as it was.
    std::FILE* const file = source.path ? OpenJpegFile(source.path) : nullptr;
    if (source.path ? !file
                    : source.size < 2 || source.data[0] != 0xFF || source.data[1] != 0xD8 ||
                          source.size > 0xffffffffu)
        return false;
    jpeg_decompress_struct info;
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOut;
    errors.pub.output_message = Quiet;
    errors.pub.emit_message = NoteEndOfData;
    errors.endsEarly = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    if (file)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, source.data, static_cast<unsigned long>(source.size));
    jpeg_read_header(&info, TRUE);
    const bool used = use(info);
    jpeg_destroy_decompress(&info);
    if (file)
        std::fclose(file);
    endsEarly = errors.endsEarly;
    return used;
}

// False when the file is not one this decoder takes on (the toolkit then loads it).
bool ReadHeader(const Source& source, Header& header) {
    bool endsEarly = false;
    return WithDecoder(source, endsEarly, [&](jpeg_decompress_struct& info) {
        header.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = header.cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_calc_output_dimensions(&info);
        header.width = info.output_width;
        header.height = info.output_height;
        header.rowsPerBand = info.max_v_samp_factor * DCTSIZE;
        header.singleScan = !jpeg_has_multiple_scans(&info);
        header.sawJfif = info.saw_JFIF_marker;
        header.densityX = info.X_density;
        header.densityY = info.Y_density;
        header.densityUnit = info.density_unit;
        // libjpeg puts the luminance table first and the chrominance one second.
        const JQUANT_TBL* luminance = info.quant_tbl_ptrs[0];
        const JQUANT_TBL* chrominance = info.quant_tbl_ptrs[1];
        header.quality =
            luminance ? kernels::EstimateJpegQuality(luminance->quantval,
                                                     chrominance ? chrominance->quantval : nullptr)
                      : 100;
        return info.output_components == (header.cmyk ? 4 : 3);
    });
}

bool DecodeBand(const Band& band, bool& endsEarly) {
    return WithDecoder(band.source, endsEarly, [&](jpeg_decompress_struct& info) {
        info.out_color_space = band.cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_start_decompress(&info);
        // The file may have changed since its header was read.
        const size_t stride = size_t(info.output_width) * 3;
        bool same =
            info.output_height == band.height && info.output_components == (band.cmyk ? 4 : 3);
        if (same && band.first > 0)
            same = jpeg_skip_scanlines(&info, band.first) == band.first;
        // CMYK rows come through libjpeg's own memory (freed with the decoder, also on an error).
        JSAMPARRAY cmyk = same && band.cmyk
                              ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                          JPOOL_IMAGE, info.output_width * 4, 16)
                              : nullptr;
        // Rows go straight into the image, several at a time where the decoder produces them so.
        while (same && info.output_scanline < band.end) {
            JSAMPROW rows[16];
            const JDIMENSION first = info.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, band.end - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = cmyk ? cmyk[i] : band.pixels + size_t(first + i) * stride;
            const JDIMENSION got = jpeg_read_scanlines(&info, rows, count);
            for (JDIMENSION i = 0; cmyk && i < got; ++i)
                CmykToRgb(cmyk[i], band.pixels + size_t(first + i) * stride, info.output_width);
        }
        // The last band reads to the end of the file, as the toolkit does, so a file the toolkit
        // refuses there is refused here too.
        if (same && band.end == band.height)
            jpeg_finish_decompress(&info);
        return same;
    });
}

// Band borders that give each decoder about the same work: a band below the first one has to
// entropy-decode the rows above it on the way down, at about a third of the cost of decoding a
// row fully, so upper bands are taller. Borders fall on whole rows of MCUs.
std::vector<JDIMENSION> BandBorders(const Header& header, int bands) {
    constexpr double kSkipCost = 0.3;
    std::vector<double> share(size_t(bands) + 1, 0.0);
    double sum = 0.0, weight = 1.0;
    for (int i = 0; i < bands; ++i, weight *= 1.0 - kSkipCost)
        sum += weight;
    for (int i = 0; i < bands; ++i)
        share[size_t(i) + 1] = 1.0 / sum + (1.0 - kSkipCost) * share[size_t(i)];
    std::vector<JDIMENSION> borders(size_t(bands) + 1, header.height);
    borders[0] = 0;
    const JDIMENSION step = JDIMENSION(header.rowsPerBand);
    for (int i = 1; i < bands; ++i) {
        const JDIMENSION row = JDIMENSION(share[size_t(i)] * header.height) / step * step;
        borders[size_t(i)] = std::clamp(row, borders[size_t(i) - 1], header.height);
    }
    return borders;
}

} // namespace

namespace {

// Decodes the picture into the memory `target` gives for its size. NotOurs before `target` is
// asked, Failed after.
JpegDecode DecodeInto(const Source& source, const std::function<uint8_t*(const JpegFacts&)>& target,
                      JpegFacts& facts, bool* endsEarly) {
    Header header;
    if (!ReadHeader(source, header) || header.width > JDIMENSION(INT32_MAX / 3) ||
        header.height > JDIMENSION(INT32_MAX))
        return JpegDecode::NotOurs;
    facts.width = int(header.width);
    facts.height = int(header.height);
    facts.sawJfif = header.sawJfif;
    facts.densityX = int(header.densityX);
    facts.densityY = int(header.densityY);
    facts.densityUnit = int(header.densityUnit);
    facts.quality = header.quality;
    uint8_t* pixels = target(facts);
    if (!pixels)
        return JpegDecode::NotOurs;

    // A file of one scan decodes in bands on several cores; one of several scans (progressive)
    // needs all of them for every row, so it decodes in one piece.
    constexpr JDIMENSION kMinBandRows = 256;
    const int bands =
        header.singleScan
            ? std::max(1, std::min(kernels::ThreadCount(), int(header.height / kMinBandRows)))
            : 1;
    const std::vector<JDIMENSION> borders = BandBorders(header, bands);
    std::atomic<bool> failed{false}, ended{false};
    // Bands given to one thread together (when the workers are busy) are decoded in one go.
    kernels::ParallelFor(size_t(bands), 1, [&](size_t first, size_t end) {
        bool bandEnded = false;
        if (!DecodeBand({source, pixels, borders[first], borders[end], header.height, header.cmyk},
                        bandEnded))
            failed = true;
        if (bandEnded)
            ended = true;
    });
    if (failed)
        return JpegDecode::Failed;
    if (endsEarly)
        *endsEarly = ended;
    return JpegDecode::Decoded;
}

} // namespace

JpegDecode DecodeJpegBytes(const unsigned char* data, size_t size,
                           const std::function<uint8_t*(const JpegFacts&)>& target,
                           JpegFacts& facts, bool* endsEarly) {
    if (!data)
        return JpegDecode::NotOurs;
    Source source;
    source.data = data;
    source.size = size;
    return DecodeInto(source, target, facts, endsEarly);
}

bool DecodeJpegFast(const std::string& path, wxImage& out, bool* endsEarly) {
    // Without the toolkit's JPEG handler the file would not load at all; keep it that way.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        return false;
    Source source;
    source.path = path.c_str();
    JpegFacts facts;
    uint8_t* pixels = nullptr;
    const JpegDecode decoded = DecodeInto(
        source,
        [&](const JpegFacts& f) {
            pixels = kernels::AllocPixels(size_t(f.width) * 3 * size_t(f.height));
            return pixels;
        },
        facts, endsEarly);
    if (decoded != JpegDecode::Decoded) {
        std::free(pixels);
        return false;
    }
    wxImage image(facts.width, facts.height, pixels, false);
    if (!image.IsOk()) {
        std::free(pixels);
        return false;
    }
    image.SetType(wxBITMAP_TYPE_JPEG);
    if (facts.sawJfif) {
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, facts.densityX);
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, facts.densityY);
        image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, facts.densityUnit);
    }
    out = image;
    return true;
}
