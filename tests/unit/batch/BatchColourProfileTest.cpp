// Colour profiles through the batch: read in the decoder helper, written back into the output
// with the photo's EXIF, IPTC and XMP of a JPEG beside them, and none where the input had no RGB
// one.
#include "batch/BatchCommand.h"

#include "ProfiledFiles.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace profiledfiles;

// For each output format and each profile case, a file holding that profile beside metadata goes
// through a negative and keeps its name and format. The written file must carry the case's
// expected profile and whatever metadata that format reads back.
TEST(BatchColourProfileTest, TheProfileTravelsFromInputToOutput) {
    const std::string dir = MakeTempDir("profile-batch");
    for (const Format& format : kFormats) {
        const Bytes plain = Encoded(format.type);
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(format.ext) + ", " + c.what);
            const std::string input = dir + "/a98." + format.ext;
            // A fresh output folder for each case, so no result of an earlier case is already
            // there under the same name.
            const std::string out = MakeTempDir("profile-batch-out");
            WriteBytes(input, WithMetadata(plain, c.icc));
            std::ostringstream stdoutText, stderrText;
            const int status =
                batch::RunBatchCommand({"tavrin-mirova-batch", "-o", out, "negative", "--", input},
                                       stdoutText, stderrText, false);
            ASSERT_EQ(status, batch::kAllWritten) << stderrText.str();
            const Carried carried = ReadCarried(out + "/a98." + format.ext);
            EXPECT_EQ(carried.icc, c.expected);
            ExpectMetadata(carried, format.metadataRead);
        }
    }
}

// A TIFF carrying the profile from testprofiles::AdobeRgb is converted with -x into each format in
// turn. Every output must hold exactly the same profile bytes, so the profile survives a change of
// format.
TEST(BatchColourProfileTest, ATiffsProfileGoesIntoTheFormatsWritten) {
    const std::string dir = MakeTempDir("profile-tiff");
    const Bytes adobe = testprofiles::AdobeRgb();
    const std::string input = dir + "/scan.tif";
    WriteBytes(input, WithMetadata(Encoded(wxBITMAP_TYPE_TIFF), adobe));
    // Each target format gets its own output folder, because every run writes the same base name,
    // scan.
    for (const Format& to : kFormats) {
        SCOPED_TRACE(to.ext);
        const std::string out = MakeTempDir("profile-tiff-out");
        std::ostringstream stdoutText, stderrText;
        const int status = batch::RunBatchCommand(
            {"tavrin-mirova-batch", "-o", out, "-x", to.ext, "negative", "--", input}, stdoutText,
            stderrText, false);
        ASSERT_EQ(status, batch::kAllWritten) << stderrText.str();
        EXPECT_EQ(ReadCarried(out + "/scan." + to.ext).icc, adobe);
    }
}
