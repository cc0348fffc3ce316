// The quality of the batch's JPEG results: a JPEG keeps the quality it was saved with, a
// picture from another format is written at 100, and --quality overrides both.
#include "batch/BatchCommand.h"
#include "model/files/OpenImage.h"

#include "TestPaths.h"

#include <sstream>
#include <gtest/gtest.h>
#include <wx/image.h>

namespace {

// Fills every one of the w*h*3 bytes, since the wxImage is created without clearing its data. The
// pattern varies across the picture, so the JPEG is not uniform.
wxImage Textured(int w, int h) {
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    for (int i = 0; i < w * h * 3; ++i)
        p[i] = (unsigned char)((i * 7 + (i / 11) * 5) & 255);
    return image;
}

// Reads the quality as the program's own opener reports it. A failed open is only recorded by
// EXPECT, so the function still returns whatever from.jpegQuality holds.
int QualityOf(const std::string& path) {
    OpenedImage opened;
    EXPECT_TRUE(OpenImageFile(path, opened)) << path << ": " << opened.reason;
    return opened.from.jpegQuality;
}

} // namespace

TEST(BatchQualityTest, ResultsKeepTheirInputsQualityUnlessOneIsGiven) {
    const std::string dir = MakeTempDir("batch-quality");
    wxImage q85 = Textured(40, 30);
    // 85 is the input JPEG's quality that should carry over to its result when no --quality is
    // given.
    q85.SetOption("quality", 85);
    ASSERT_TRUE(q85.SaveFile(dir + "/q85.jpg", wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(Textured(40, 30).SaveFile(dir + "/plain.png", wxBITMAP_TYPE_PNG));

    const struct {
        const char* name;
        std::vector<std::string> options;
        int fromJpeg, fromPng;
    } cases[] = {
        {"no --quality", {}, 85, 100},
        {"--quality 60", {"--quality", "60"}, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh output folder for each case, so results left by the first case cannot satisfy
        // the second.
        const std::string out = MakeTempDir("batch-quality-out");
        std::vector<std::string> args = {"tavrin-mirova-batch", "-o", out, "-x", "jpg"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Both inputs go through "negative" in one run, so each result is a newly encoded picture.
        args.insert(args.end(), {"negative", "--", dir + "/q85.jpg", dir + "/plain.png"});
        std::ostringstream said, err;
        ASSERT_EQ(batch::RunBatchCommand(args, said, err, false), 0) << err.str();
        EXPECT_EQ(QualityOf(out + "/q85.jpg"), c.fromJpeg);
        EXPECT_EQ(QualityOf(out + "/plain.jpg"), c.fromPng);
    }
}
