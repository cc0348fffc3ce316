// The direct JPEG decoder must give exactly what the toolkit's own JPEG handler gives, or step
// aside (return false) so the toolkit loads the file; never crash on a damaged file.
#include "model/files/FastJpegDecoder.h"

#include "kernels/pixels/Parallel.h"

#include "TestPaths.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include <jpeglib.h>
#include <wx/log.h>

namespace {

// Ycck is encoded from four-component CMYK samples and only changes the colour space libjpeg
// stores.
enum class Colours { Rgb, Grey, Cmyk, Ycck };

// One libjpeg encoding setup; the sampling factors are applied only to component 0 and only when
// the picture is not grey.
struct Encoding {
    const char* name;
    int width, height;
    Colours colours;
    bool progressive;
    int restartRows;      // 0: no restart markers
    int hSample, vSample; // luma sampling factors (chroma at 1 x 1)
    bool jfif;            // with a JFIF header and its density
};

// A textured picture (so every sampling and colour path has real work), encoded by libjpeg with
// the given settings.
std::string Encode(const std::string& dir, const Encoding& e) {
    // Grey gives 1 component, Rgb gives 3, and Cmyk and Ycck both give 4 because Ycck input is
    // CMYK samples.
    const int components = e.colours == Colours::Grey ? 1 : e.colours == Colours::Rgb ? 3 : 4;
    std::vector<JSAMPLE> pixels(size_t(e.width) * e.height * components);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            for (int c = 0; c < components; ++c) {
                // The top four bits of this mixed product add 0 to 15 to a plain ramp, so
                // neighbouring blocks differ. For x=1, y=0, c=0 those bits are 9, so the sample is
                // 5 + 9 = 14.
                const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y * 7 + c) * 40503u);
                pixels[(size_t(y) * e.width + x) * components + c] =
                    JSAMPLE((x * 5 + y * 3 + c * 60 + (noise >> 28)) & 255);
            }
    // Each entry's name is unique, so every encoding gets its own file in the directory.
    const std::string path = dir + "/" + e.name + ".jpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error manager ends the process on a fatal error, so an encoding fault
    // stops the test run.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(e.width);
    info.image_height = JDIMENSION(e.height);
    info.input_components = components;
    // Cmyk and Ycck both feed CMYK samples; Ycck asks for its stored colour space after the
    // defaults are set.
    info.in_color_space = e.colours == Colours::Grey  ? JCS_GRAYSCALE
                          : e.colours == Colours::Rgb ? JCS_RGB
                                                      : JCS_CMYK;
    // jpeg_set_defaults picks the colour space and sampling from in_color_space, so it must come
    // after that and before every override below, or it would undo them.
    jpeg_set_defaults(&info);
    if (e.colours == Colours::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, 85, TRUE);
    // Grey has a single component, whose factors stay at their defaults.
    if (e.colours != Colours::Grey) {
        info.comp_info[0].h_samp_factor = e.hSample;
        info.comp_info[0].v_samp_factor = e.vSample;
    }
    // Puts a restart marker after every that many MCU rows.
    info.restart_in_rows = e.restartRows;
    info.write_JFIF_header = e.jfif ? TRUE : FALSE;
    // The density values reach the file only with a JFIF header, and the toolkit turns them into
    // resolution options.
    info.density_unit = 1;
    info.X_density = 300;
    info.Y_density = 240;
    // Progression is set after the colour space, because the scan script libjpeg builds depends on
    // it.
    if (e.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(e.width) * components;
    while (info.next_scanline < info.image_height) {
        // One row a call, found by offsetting next_scanline rows of width times components
        // samples.
        JSAMPROW row = pixels.data() + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

// A missing file gives an empty vector.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

wxImage ToolkitLoad(const std::string& path) {
    // wxLogNull silences the toolkit's messages about damaged files for this scope. A failed load
    // leaves the image not Ok.
    wxLogNull quiet;
    wxImage image;
    image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY);
    return image;
}

// Everything the rest of the program may read from a loaded image.
void ExpectSameImage(const wxImage& fast, const wxImage& toolkit, const std::string& what) {
    // An ASSERT here returns only from this helper, so the caller's loop goes on.
    ASSERT_TRUE(fast.IsOk()) << what;
    ASSERT_TRUE(toolkit.IsOk()) << what;
    // The sizes must match before memcmp, so that width times height times 3 bytes is valid for
    // both images.
    ASSERT_EQ(fast.GetSize(), toolkit.GetSize()) << what;
    EXPECT_EQ(std::memcmp(fast.GetData(), toolkit.GetData(),
                          size_t(fast.GetWidth()) * fast.GetHeight() * 3),
              0)
        << what;
    EXPECT_EQ(fast.HasAlpha(), toolkit.HasAlpha()) << what;
    EXPECT_EQ(fast.HasMask(), toolkit.HasMask()) << what;
    EXPECT_EQ(fast.GetType(), toolkit.GetType()) << what;
    // HasOption is checked as well as GetOption, since an unset option and an option set to an
    // empty string read the same.
    for (const char* option :
         {wxIMAGE_OPTION_RESOLUTIONX, wxIMAGE_OPTION_RESOLUTIONY, wxIMAGE_OPTION_RESOLUTIONUNIT,
          wxIMAGE_OPTION_ORIGINAL_WIDTH, wxIMAGE_OPTION_ORIGINAL_HEIGHT, wxIMAGE_OPTION_FILENAME}) {
        EXPECT_EQ(fast.HasOption(option), toolkit.HasOption(option)) << what << " " << option;
        EXPECT_EQ(fast.GetOption(option), toolkit.GetOption(option)) << what << " " << option;
    }
}

// Odd sizes leave partial MCUs at the edges. For example, 37 x 23 at 2 x 2 sampling has 16-pixel
// MCUs, giving 3 columns and 2 rows with the last ones partly filled.
const Encoding kDecodable[] = {
    {"rgb420_odd", 37, 23, Colours::Rgb, false, 0, 2, 2, true},
    {"rgb444", 64, 48, Colours::Rgb, false, 0, 1, 1, true},
    {"rgb422_progressive_odd", 101, 77, Colours::Rgb, true, 0, 2, 1, true},
    {"rgb420_restarts", 203, 151, Colours::Rgb, false, 1, 2, 2, true},
    {"rgb420_progressive_restarts", 90, 61, Colours::Rgb, true, 2, 2, 2, false},
    {"rgb_one_pixel", 1, 1, Colours::Rgb, false, 0, 2, 2, true},
    {"rgb_no_jfif", 50, 20, Colours::Rgb, false, 0, 2, 2, false},
    {"grey_odd", 53, 41, Colours::Grey, false, 0, 1, 1, true},
    {"grey_progressive", 64, 33, Colours::Grey, true, 0, 1, 1, true},
    // Tall enough to be decoded in bands on several threads, with every sampling.
    {"rgb420_bands", 150, 1203, Colours::Rgb, false, 0, 2, 2, true},
    {"rgb422_bands_restarts", 90, 777, Colours::Rgb, false, 3, 2, 1, true},
    {"rgb412_bands", 70, 1030, Colours::Rgb, false, 0, 1, 2, true},
    {"grey_bands", 64, 1100, Colours::Grey, false, 0, 1, 1, true},
    // Over 2 MB of pixels: the memory comes from the huge-page allocator.
    {"rgb_large", 1100, 700, Colours::Rgb, false, 4, 2, 2, true},
    // CMYK and YCCK become RGB through the toolkit's own formula, in bands as well.
    {"cmyk", 40, 30, Colours::Cmyk, false, 0, 1, 1, false},
    {"ycck_progressive", 40, 30, Colours::Ycck, true, 0, 2, 2, false},
    {"cmyk_bands", 61, 800, Colours::Cmyk, false, 2, 1, 1, false},
};

// Runs the check with the decoder on one thread and split over several (however many cores the
// machine has), since the bands must meet without a seam.
template <typename Check> void WithOneAndSeveralThreads(Check check) {
    // Runs with one thread, then three, and resets the count with 0 before returning, so later
    // tests do not inherit it.
    for (int threads : {1, 3}) {
        kernels::SetThreadCount(threads);
        check(threads);
    }
    kernels::SetThreadCount(0);
}

TEST(FastJpegDecoder, GivesTheToolkitsPixelsAndOptions) {
    // The toolkit decodes each file once, and that result is the reference for both thread counts.
    const std::string dir = MakeTempDir("fastjpeg");
    for (const Encoding& e : kDecodable) {
        const std::string path = Encode(dir, e);
        const wxImage toolkit = ToolkitLoad(path);
        WithOneAndSeveralThreads([&](int threads) {
            wxImage fast;
            // Inside the lambda an ASSERT returns only from the lambda, so the other thread count
            // is still tried.
            ASSERT_TRUE(DecodeJpegFast(path, fast)) << e.name;
            ExpectSameImage(fast, toolkit,
                            e.name + std::string(" threads ") + std::to_string(threads));
        });
    }
}

// PNG bytes under a .jpg name, an empty file, a missing file and a directory.
TEST(FastJpegDecoder, LeavesOtherFilesToTheToolkit) {
    const std::string dir = MakeTempDir("fastjpeg-other");
    wxImage png(8, 8);
    png.SaveFile(wxString::FromUTF8(dir + "/picture.jpg"), wxBITMAP_TYPE_PNG);
    const std::string paths[] = {dir + "/picture.jpg", WriteAll(dir + "/empty.jpg", {}),
                                 dir + "/missing.jpg", dir};
    for (const std::string& path : paths) {
        // A 3 x 2 image shows whether a refused call wrote anything into its output.
        wxImage out(3, 2);
        EXPECT_FALSE(DecodeJpegFast(path, out)) << path;
        EXPECT_EQ(out.GetSize(), wxSize(3, 2)) << path; // untouched
    }
}

// libjpeg finishes a file whose data runs out with grey, as the toolkit shows it; only this decoder
// can tell, and it must, whatever the colours, the scans or the number of bands.
TEST(FastJpegDecoder, TellsWhenTheFileEndsEarly) {
    const std::string dir = MakeTempDir("fastjpeg-ends-early");
    const Encoding encodings[] = {
        {"baseline", 96, 900, Colours::Rgb, false, 0, 2, 2, true},
        {"progressive", 96, 90, Colours::Rgb, true, 0, 2, 2, true},
        {"cmyk", 64, 600, Colours::Cmyk, false, 0, 1, 1, false},
    };
    for (const Encoding& e : encodings) {
        const std::vector<char> whole = ReadAll(Encode(dir, e));
        // Dropping the last two bytes removes the end-of-image marker that libjpeg writes last,
        // while the two-thirds cut loses scan data as well.
        const struct {
            std::size_t keep;
            bool endsEarly;
        } cuts[] = {{whole.size(), false}, {whole.size() * 2 / 3, true}, {whole.size() - 2, true}};
        for (const auto& cut : cuts) {
            const std::string path =
                WriteAll(dir + "/" + e.name + std::to_string(cut.keep) + ".jpg",
                         {whole.begin(), whole.begin() + long(cut.keep)});
            const wxImage toolkit = ToolkitLoad(path);
            WithOneAndSeveralThreads([&](int threads) {
                const std::string what = path + " threads " + std::to_string(threads);
                wxImage fast;
                // The flag starts as the opposite of the expected answer, so the test passes only
                // if the decoder writes it.
                bool endsEarly = !cut.endsEarly;
                ASSERT_TRUE(DecodeJpegFast(path, fast, &endsEarly)) << what;
                EXPECT_EQ(endsEarly, cut.endsEarly) << what;
                ExpectSameImage(fast, toolkit, what);
            });
        }
    }
}

// Cut short or damaged anywhere: no crash, and either the toolkit's own result or a step aside.
TEST(FastJpegDecoder, DamagedFilesGiveTheToolkitsResultOrStepAside) {
    const std::string dir = MakeTempDir("fastjpeg-damaged");
    const std::vector<char> baseline =
        ReadAll(Encode(dir, {"whole", 203, 601, Colours::Rgb, false, 1, 2, 2, true}));
    const std::vector<char> progressive =
        ReadAll(Encode(dir, {"whole_p", 203, 151, Colours::Rgb, true, 0, 2, 2, true}));
    struct Damage {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<Damage> cases;
    for (const auto* source : {&baseline, &progressive}) {
        // Cuts inside the header (2 and 20 bytes), early in the data (300), in the middle, and
        // just before the end marker.
        for (size_t keep :
             {size_t(2), size_t(20), size_t(300), source->size() / 2, source->size() - 2})
            cases.push_back({"cut", {source->begin(), source->begin() + std::ptrdiff_t(keep)}});
        for (size_t at : {size_t(30), size_t(200), source->size() / 3, source->size() * 3 / 4}) {
            std::vector<char> bytes = *source;
            // Flips bits in 16 bytes from each offset, stopping at the end of the file.
            for (size_t i = at; i < at + 16 && i < bytes.size(); ++i)
                bytes[i] = char(bytes[i] ^ 0x5A);
            cases.push_back({"scrambled", bytes});
        }
    }
    // A valid start-of-image marker followed by 500 bytes with no real structure.
    std::vector<char> garbage = {char(0xFF), char(0xD8)};
    for (int i = 0; i < 500; ++i)
        garbage.push_back(char((i * 37 + 11) & 255));
    cases.push_back({"garbage after the start marker", garbage});

    int index = 0;
    for (const Damage& d : cases) {
        // The running index keeps every damaged case in its own file.
        const std::string path =
            WriteAll(dir + "/damaged" + std::to_string(index++) + ".jpg", d.bytes);
        const std::string what = std::string(d.name) + " " + path;
        const wxImage toolkit = ToolkitLoad(path);
        WithOneAndSeveralThreads([&](int threads) {
            wxImage fast;
            if (!DecodeJpegFast(path, fast)) {
                // A freshly made output must still be not Ok after a refusal.
                EXPECT_FALSE(fast.IsOk()) << what;
                return;
            }
            // Decoding a file that the toolkit cannot load is a failure, not a better result.
            ASSERT_TRUE(toolkit.IsOk()) << what << ": decoded where the toolkit fails";
            ExpectSameImage(fast, toolkit, what + " threads " + std::to_string(threads));
        });
    }
}

} // namespace
