// The quality an opened JPEG was saved with, read from its quantisation tables in the decoder
// helper and carried back in its report.
#include "model/files/OpenImage.h"

#include "TestPaths.h"

#include <cstdio>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <wx/image.h>

namespace {

struct Written {
    const char* name;
    int quality;   // given to jpeg_set_quality; 0: the custom tables below
    bool baseline; // tables capped at 255, as most writers ask
    bool grey;     // one table only
    int expected;
};

// A textured picture written by libjpeg with the given tables.
std::string Write(const std::string& dir, const Written& w) {
    constexpr int kWidth = 48, kHeight = 32;
    const int components = w.grey ? 1 : 3;
    std::vector<JSAMPLE> pixels(size_t(kWidth) * kHeight * components);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = JSAMPLE((i * 7 + (i / 5) * 13) & 255);
    const std::string path = dir + "/" + w.name + ".jpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = components;
    info.in_color_space = w.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    if (w.quality > 0) {
        jpeg_set_quality(&info, w.quality, w.baseline ? TRUE : FALSE);
    } else {
        // Tables of a writer of its own: no IJG quality makes them.
        unsigned int custom[64];
        for (int i = 0; i < 64; ++i)
            custom[i] = unsigned(3 + i / 4);
        jpeg_add_quant_table(&info, 0, custom, 100, TRUE);
        jpeg_add_quant_table(&info, 1, custom, 100, TRUE);
    }
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < kHeight; ++y) {
        JSAMPROW row = &pixels[size_t(y) * kWidth * components];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

} // namespace

TEST(JpegQualityTest, OpenedJpegsReportTheQualityTheirTablesWereScaledTo) {
    const std::string dir = MakeTempDir("jpeg-quality");
    const Written cases[] = {
        {"q50", 50, true, false, 50},           {"q75", 75, true, false, 75},
        {"q90", 90, true, false, 90},           {"q95", 95, true, false, 95},
        {"q100", 100, true, false, 100},        {"q1-baseline", 1, true, false, 1},
        {"q10-extended", 10, false, false, 10}, // values above 255
        {"grey-q60", 60, true, true, 60},       {"custom-tables", 0, true, false, 100},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedImage opened;
        ASSERT_TRUE(OpenImageFile(Write(dir, c), opened)) << opened.reason;
        EXPECT_EQ(opened.from.jpegQuality, c.expected);
        EXPECT_EQ(opened.from.orientation, 1);
        EXPECT_GT(opened.from.size, 0);
    }
}

TEST(JpegQualityTest, OtherFormatsHaveNone) {
    const std::string path = MakeTempDir("jpeg-quality") + "/picture.png";
    ASSERT_TRUE(wxImage(8, 8).SaveFile(path, wxBITMAP_TYPE_PNG));
    OpenedImage opened;
    ASSERT_TRUE(OpenImageFile(path, opened)) << opened.reason;
    EXPECT_EQ(opened.from.jpegQuality, 0);
}
