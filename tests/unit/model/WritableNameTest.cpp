/*
 * Checks that WritableFileName proposes, for each source path, a name the program can save under:
 * the extension becomes .png, or .jpg for camera and phone photo formats, while names the program
 * already writes stay as they are.
 */
#include "model/files/ImageFormats.h"
#include "model/files/WritableName.h"

#include <gtest/gtest.h>

TEST(WritableName, UnwritableFilesAreProposedUnderAWritableName) {
    const struct {
        const char* source;
        const char* proposed;
    } cases[] = {
        {"/pics/anim.gif", "/pics/anim.png"},
        {"/pics/a.b.pnm", "/pics/a.b.png"},
        {"/pics/noextension", "/pics/noextension.png"},
        {"/dir.gif/noext", "/dir.gif/noext.png"},
        // Photos from phones and cameras stay photographs.
        {"/pics/IMG_1.HEIC", "/pics/IMG_1.jpg"},
        {"/pics/img.heif", "/pics/img.jpg"},
        {"/pics/DSC_1.NEF", "/pics/DSC_1.jpg"},
        {"/pics/_MG_1.cr2", "/pics/_MG_1.jpg"},
        {"/pics/a.dng", "/pics/a.jpg"},
        {"/pics/a.arw", "/pics/a.jpg"},
        // What the program writes already keeps its name.
        {"/pics/a.png", "/pics/a.png"},
        {"/pics/a.JPG", "/pics/a.JPG"},
        {"/pics/a.bmp", "/pics/a.bmp"},
        {"/pics/scan.TIFF", "/pics/scan.TIFF"},
        {"/pics/a.jxl", "/pics/a.jxl"},
        {"/pics/img.avif", "/pics/img.avif"},
    };
    for (const auto& c : cases) {
        const wxString proposed = WritableFileName(c.source);
        EXPECT_EQ(proposed, c.proposed) << c.source;
        EXPECT_NE(SaveTypeForFileName(proposed), wxBITMAP_TYPE_INVALID) << c.source;
    }
}
