// JPEG XL files opened through the decoder helper, and JPEG XL and TIFF files written by Save and
// the batch: lossless, with their alpha, colour profile and the photo's metadata, and readable by
// the formats' own tools.
#include "batch/BatchCommand.h"
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/MetadataLibrary.h"
#include "model/files/ImageFormats.h"
#include "model/files/OpenImage.h"
#include "model/files/SafeImageWriter.h"

#include "ExifRecipes.h"
#include "JxlFiles.h"
#include "ProfiledFiles.h"
#include "SamePicture.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <wx/image.h>

namespace {

using jxlfiles::Bytes;

// One temporary folder for the whole test process, made on first use.
std::string Dir() {
    static const std::string dir = MakeTempDir("jxl-tiff");
    return dir;
}

std::string Written(const Bytes& bytes, const std::string& name) {
    const std::string path = Dir() + "/" + name;
    profiledfiles::WriteBytes(path, bytes);
    return path;
}

// Copies the fixture's interleaved RGB into the picture. Alpha is added only when the fixture has
// it, so a comparison expects alpha exactly when the file should carry one.
wxImage ImageOf(const jxlfiles::Fixture& f) {
    wxImage image(f.width, f.height, false);
    std::copy(f.rgb.begin(), f.rgb.end(), image.GetData());
    if (!f.alpha.empty()) {
        image.InitAlpha();
        std::copy(f.alpha.begin(), f.alpha.end(), image.GetAlpha());
    }
    return image;
}

// Returns the result even when opening fails; callers check outcome and reason themselves.
OpenedImage Open(const std::string& path) {
    OpenedImage opened;
    OpenImageFile(path, opened);
    return opened;
}

// The photo's EXIF, IPTC and XMP as the program holds them after opening a camera JPEG.
CameraMetadata PhotoMetadata() {
    // Encodes a JPEG, attaches the test metadata with an empty profile, and reads it back the way
    // the program reads a camera JPEG.
    const Bytes jpeg = profiledfiles::WithMetadata(profiledfiles::Encoded(wxBITMAP_TYPE_JPEG), {});
    return CameraMetadata::ReadFromJpegBytes(jpeg.data(), jpeg.size());
}

bool HaveTool(const char* name) {
    // "command -v" exits with 0 only when the shell finds the named program.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The format's own tool reads the file as a picture of that size; skipped without the tool.
void ExpectToolReads(const std::string& path, int width, int height) {
    // The text after the last dot picks the check. A .jxl is decoded by djxl to a PNG whose size
    // wx reads; any other file goes to identify, which must print "TIFF WxH".
    const std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "jxl") {
        if (!HaveTool("djxl"))
            return;
        const std::string png = path + ".png";
        ASSERT_EQ(std::system(("djxl '" + path + "' '" + png + "' >/dev/null 2>&1").c_str()), 0);
        wxImage back;
        ASSERT_TRUE(back.LoadFile(png, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(back.GetSize(), wxSize(width, height));
        return;
    }
    if (!HaveTool("identify"))
        return;
    const std::string out = path + ".txt";
    // identify writes the format and size to a text file, and only its first line is compared.
    ASSERT_EQ(
        std::system(
            ("identify -format '%m %wx%h' '" + path + "' > '" + out + "' 2>/dev/null").c_str()),
        0);
    std::ifstream in(out);
    std::string said;
    std::getline(in, said);
    EXPECT_EQ(said, "TIFF " + std::to_string(width) + "x" + std::to_string(height));
}

} // namespace

// A 33 x 21 picture with alpha, the Adobe RGB profile and an EXIF Make must open with its pixels,
// profile and EXIF unchanged.
TEST(JxlAndTiffFilesTest, AJxlOpensThroughTheHelperUprightWithProfileAndExif) {
    jxlfiles::Fixture f = jxlfiles::Picture(33, 21, true);
    f.icc = testprofiles::AdobeRgb();
    f.exif = exifrecipe::Build(exifrecipe::Tiff({exifrecipe::Ascii(0x010F, "Tester")}));
    const OpenedImage plain = Open(Written(jxlfiles::Encode(f), "photo.jxl"));
    ASSERT_EQ(plain.outcome, decoder::Outcome::Decoded) << plain.reason;
    EXPECT_TRUE(testpictures::SamePixels(ImageOf(f), plain.image));
    EXPECT_EQ(plain.colourProfile, f.icc);
    ASSERT_NE(plain.metadata.Exif(), nullptr);
    // const_cast is needed because Exiv2's ExifData::operator[] is not const.
    EXPECT_EQ((*const_cast<Exiv2::ExifData*>(plain.metadata.Exif()))["Exif.Image.Make"].toString(),
              "Tester");
    // The file's own orientation is applied once, by the library.
    f.orientation = JXL_ORIENT_ROTATE_90_CW;
    const OpenedImage turned = Open(Written(jxlfiles::Encode(f), "turned.jxl"));
    ASSERT_EQ(turned.outcome, decoder::Outcome::Decoded) << turned.reason;
    // Rotating 90° clockwise turns 33 x 21 into 21 x 33.
    ASSERT_EQ(turned.image.GetSize(), wxSize(21, 33));
    // After a clockwise turn the new top-left pixel is the stored bottom-left one: row 20, the
    // last of 21, column 0, at byte 20 * 33 * 3.
    const std::size_t bottomLeft = std::size_t(20 * 33) * 3;
    EXPECT_EQ(turned.image.GetRed(0, 0), f.rgb[bottomLeft]);
    EXPECT_EQ(turned.image.GetBlue(0, 0), f.rgb[bottomLeft + 2]);
}

TEST(JxlAndTiffFilesTest, TheHelperRefusesHugeAndCutFilesSayingWhy) {
    // A size header of 2^30 x 2^30: no selector bit, both sides in thirty bits.
    Bytes huge = {0xFF, 0x0A, 0xFE, 0xFF, 0xFF, 0xFF, 0xF1, 0xFF, 0xFF, 0xFF, 0x0F};
    // Pads the header with zero bytes to 64 bytes in all.
    huge.resize(64, 0);
    const Bytes whole = jxlfiles::Encode(jxlfiles::Picture(64, 64));
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"huge", huge, "million pixels"},
        {"cut", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)), "JPEG XL: "},
    };
    for (const auto& c : cases) {
        const OpenedImage opened = Open(Written(c.bytes, std::string(c.what) + ".jxl"));
        EXPECT_NE(opened.outcome, decoder::Outcome::Decoded) << c.what;
        EXPECT_NE(opened.reason.utf8_string().find(c.reason), std::string::npos)
            << c.what << ": " << opened.reason;
    }
}

// Each format goes through WriteImageSafely with the metadata and the Adobe profile. It must come
// back with equal pixels and alpha, the same profile, and the Make and creator; the caption comes
// back only where the format carries IPTC.
TEST(JxlAndTiffFilesTest, SavedFilesKeepPixelsAlphaProfileAndMetadata) {
    PrepareMetadataLibrary();
    const jxlfiles::Fixture f = jxlfiles::Picture(24, 16, true);
    const wxImage picture = ImageOf(f);
    const CameraMetadata metadata = PhotoMetadata();
    ASSERT_FALSE(metadata.Empty());
    const Bytes adobe = testprofiles::AdobeRgb();
    const struct {
        const char* name;
        wxBitmapType type;
        bool iptc; // the format carries IPTC records
        // The metadata library finds the profile: a JPEG XL's is inside the codestream, which only
        // libjxl reads.
        bool iccInMetadata;
    } cases[] = {
        {"saved.jxl", wxBitmapType(codecs::kTypeJxl), false, false},
        {"saved.tif", wxBITMAP_TYPE_TIFF, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Dir() + "/" + c.name;
        SaveOptions options;
        options.metadata = &metadata;
        options.colourProfile = &adobe;
        wxImage copy = picture;
        // The pixels must still match though 90 is passed here, so both formats are written
        // losslessly.
        SetSaveOptions(copy, c.type, 90);
        const SaveOutcome outcome = WriteImageSafely(copy, path, c.type, options);
        ASSERT_TRUE(outcome.saved) << outcome.error;
        // An empty note means the save reported dropping nothing from the metadata.
        EXPECT_TRUE(outcome.note.empty()) << outcome.note;
        const OpenedImage opened = Open(path);
        ASSERT_EQ(opened.outcome, decoder::Outcome::Decoded) << opened.reason;
        EXPECT_TRUE(testpictures::SamePixels(picture, opened.image));
        EXPECT_EQ(opened.colourProfile, adobe);
        const profiledfiles::Carried carried = profiledfiles::ReadCarried(path);
        EXPECT_EQ(carried.icc, c.iccInMetadata ? adobe : Bytes());
        EXPECT_EQ(carried.make, "Tester");
        EXPECT_EQ(carried.creator, "A photographer");
        EXPECT_EQ(carried.caption, c.iptc ? "A caption" : "");
        ExpectToolReads(path, 24, 16);
    }
}

// PNG input is converted to each extension, with "tif" and "tiff" both accepted, and pixels and
// alpha must come back equal.
TEST(JxlAndTiffFilesTest, TheBatchWritesJxlAndTiffLosslessly) {
    const jxlfiles::Fixture f = jxlfiles::Picture(31, 17, true);
    const wxImage picture = ImageOf(f);
    const std::string in = MakeTempDir("jxl-tiff-batch-in") + "/pic.png";
    ASSERT_TRUE(picture.SaveFile(in, wxBITMAP_TYPE_PNG));
    for (const char* ext : {"jxl", "tif", "tiff"}) {
        SCOPED_TRACE(ext);
        const std::string out = MakeTempDir("jxl-tiff-batch-out");
        std::ostringstream stdoutText, stderrText;
        const int status = batch::RunBatchCommand(
            {"tavrin-mirova-batch", "-o", out, "-x", ext, "--", in}, stdoutText, stderrText, false);
        ASSERT_EQ(status, batch::kAllWritten) << stderrText.str();
        const std::string path = out + "/pic." + ext;
        const OpenedImage opened = Open(path);
        ASSERT_EQ(opened.outcome, decoder::Outcome::Decoded) << opened.reason;
        EXPECT_TRUE(testpictures::SamePixels(picture, opened.image));
        ExpectToolReads(path, 31, 17);
    }
}

// A JPEG carrying the Adobe profile and metadata is converted to JPEG XL. The profile comes back
// through the decoder, and the Make and creator through the metadata; no caption is checked, since
// the JPEG XL case above carries no IPTC.
TEST(JxlAndTiffFilesTest, TheBatchCarriesAPhotosProfileAndExifIntoJxl) {
    PrepareMetadataLibrary();
    const Bytes adobe = testprofiles::AdobeRgb();
    const std::string in = Written(
        profiledfiles::WithMetadata(profiledfiles::Encoded(wxBITMAP_TYPE_JPEG), adobe), "cam.jpg");
    const std::string out = MakeTempDir("jxl-batch-photo");
    std::ostringstream stdoutText, stderrText;
    ASSERT_EQ(batch::RunBatchCommand({"tavrin-mirova-batch", "-o", out, "-x", "jxl", "--", in},
                                     stdoutText, stderrText, false),
              batch::kAllWritten)
        << stderrText.str();
    const OpenedImage opened = Open(out + "/cam.jxl");
    ASSERT_EQ(opened.outcome, decoder::Outcome::Decoded) << opened.reason;
    EXPECT_EQ(opened.colourProfile, adobe);
    const profiledfiles::Carried carried = profiledfiles::ReadCarried(out + "/cam.jxl");
    EXPECT_EQ(carried.make, "Tester");
    EXPECT_EQ(carried.creator, "A photographer");
}
