/*
 * Checks that SaveTypeForFileName picks the written wxBitmapType from the last extension alone, in
 * any letter case and ignoring dots in folder names. Names with no extension, or with one it does
 * not write such as gif or pnm, give wxBITMAP_TYPE_INVALID.
 */
#include "kernels/codecs/PhotoCodecs.h"
#include "model/files/ImageFormats.h"

#include <gtest/gtest.h>

TEST(SaveFormat, ExtensionChoosesTheWrittenType) {
    const struct {
        const char* name;
        wxBitmapType type;
    } cases[] = {
        {"a.bmp", wxBITMAP_TYPE_BMP},
        {"a.cur", wxBITMAP_TYPE_CUR},
        {"a.ico", wxBITMAP_TYPE_ICO},
        {"a.pcx", wxBITMAP_TYPE_PCX},
        {"a.png", wxBITMAP_TYPE_PNG},
        {"a.xpm", wxBITMAP_TYPE_XPM},
        {"Photo.JPG", wxBITMAP_TYPE_JPEG},
        {"photo.jpeg", wxBITMAP_TYPE_JPEG},
        {"/x.y/dir/pic.PnG", wxBITMAP_TYPE_PNG},
        {"image.gif", wxBITMAP_TYPE_INVALID},
        {"scan.tif", wxBITMAP_TYPE_TIFF},
        {"Scan.TIFF", wxBITMAP_TYPE_TIFF},
        {"photo.jxl", wxBitmapType(codecs::kTypeJxl)},
        {"a.pnm", wxBITMAP_TYPE_INVALID},
        {"noextension", wxBITMAP_TYPE_INVALID},
        {"/dir.png/noext", wxBITMAP_TYPE_INVALID},
        {"archive.png.txt", wxBITMAP_TYPE_INVALID},
    };
    // Each failure prints the name, so the report shows which case went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(SaveTypeForFileName(c.name), c.type) << c.name;
}
