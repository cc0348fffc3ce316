// WebP files through the program's own paths: opened by the decoder helper (pixels, alpha, an
// animation's first frame and its note, profile and metadata, refusals), written by the safe
// writer and by the batch command, and read back by libwebp's own dwebp where it is installed.
#include "kernels/codecs/PhotoCodecs.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/ImageFormats.h"
#include "model/files/OpenImage.h"
#include "model/files/SafeImageWriter.h"

#include "ColourProfiles.h"
#include "TestPaths.h"
#include "WebpFiles.h"

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <wx/image.h>

namespace fs = std::filesystem;
using webpfiles::Bytes;

namespace {

// Makes one temporary directory on the first call and returns that same directory on every later
// call, so all files written by this run land side by side.
const fs::path& Dir() {
    static const fs::path dir = MakeTempDir("webp-files");
    return dir;
}

// The stream is a temporary, so it is flushed and closed when the statement ends, before the path
// is returned and the file is opened again.
std::string Write(const Bytes& bytes, const std::string& name) {
    const fs::path path = Dir() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// Reads the whole file as raw bytes. A file that cannot be opened gives empty Bytes, which the
// batch test checks before going on.
Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Returns the largest difference in any channel between the image and a pattern of the same size.
// The image packs 3 bytes per pixel and the pattern 4, so pixel 2's red is data[6] against
// rgba[8]. Alpha is compared only when the image has its own alpha, so an opaque image is judged
// on its colour alone.
int MaxDifference(const wxImage& image, const Bytes& rgba) {
    int worst = 0;
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(image.GetData()[i * 3 + c]) - rgba[i * 4 + c]));
        if (image.HasAlpha())
            worst = std::max(worst, std::abs(int(image.GetAlpha()[i]) - rgba[i * 4 + 3]));
    }
    return worst;
}

// Gives an empty string when there is no EXIF at all or it has no make, so a test expecting a name
// fails rather than crashing.
std::string Make(const CameraMetadata& metadata) {
    if (!metadata.Exif())
        return {};
    const auto it = metadata.Exif()->findKey(Exiv2::ExifKey("Exif.Image.Make"));
    return it == metadata.Exif()->end() ? std::string() : it->toString();
}

// `command -v` exits with 0 only when dwebp is found on the PATH.
bool HaveDwebp() {
    return std::system("command -v dwebp >/dev/null 2>&1") == 0;
}

// Whether dwebp decodes the file at `path` to a picture of width x height.
bool DwebpReads(const std::string& path, int width, int height) {
    // The PPM is written next to the WebP file. A non-zero exit from dwebp counts as not read, and
    // so does a PPM of another size.
    const std::string ppm = path + ".ppm";
    if (std::system(("dwebp -quiet '" + path + "' -ppm -o '" + ppm + "'").c_str()) != 0)
        return false;
    wxImage image(ppm, wxBITMAP_TYPE_PNM);
    return image.IsOk() && image.GetWidth() == width && image.GetHeight() == height;
}

// One profile for the whole run: lcms2 writes the time it was made into it.
const Bytes& Adobe() {
    static const Bytes profile = testprofiles::AdobeRgb();
    return profile;
}

// A picture with a profile and the camera's make, as a photo would come.
std::string PhotoWithProfileAndExif(const std::string& name) {
    // The still's flags are lossless then alpha (see the cases below), so this is a lossy, opaque
    // 96 x 64 picture. The profile and the make are then added to it as chunks, and the dwebp
    // checks expect that same size.
    const Bytes plain = webpfiles::Still(webpfiles::Pattern(96, 64), 96, 64, false, false);
    return Write(webpfiles::WithChunks(plain, Adobe(), webpfiles::TiffWithMake("Helper Camera")),
                 name);
}

} // namespace

TEST(WebpFiles, OpenThroughTheHelperUprightWithTheirAlphaProfileAndMetadata) {
    const Bytes rgba = webpfiles::Pattern(123, 77);
    const struct {
        const char* name;
        Bytes file;
        bool alpha;
        // The largest channel difference allowed: 24 for lossy coding, 0 for lossless.
        int loss;
    } cases[] = {
        {"lossy.webp", webpfiles::Still(rgba, 123, 77, false, false), false, 24},
        {"lossy-alpha.webp", webpfiles::Still(rgba, 123, 77, false, true), true, 24},
        {"lossless-alpha.webp", webpfiles::Still(rgba, 123, 77, true, true), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedImage opened;
        ASSERT_TRUE(OpenImageFile(Write(c.file, c.name), opened)) << opened.reason;
        EXPECT_EQ(opened.image.GetWidth(), 123);
        EXPECT_EQ(opened.image.GetHeight(), 77);
        EXPECT_EQ(opened.image.HasAlpha(), c.alpha);
        // The type is a number beyond wx's own bitmap types, so both sides are compared as
        // unsigned 32-bit values.
        EXPECT_EQ(std::uint32_t(opened.image.GetType()), codecs::kTypeWebp);
        EXPECT_LE(MaxDifference(opened.image, rgba), c.loss);
        EXPECT_TRUE(opened.note.empty());
        EXPECT_TRUE(opened.notice.empty());
        // 1 is the EXIF orientation of a picture stored upright, and none of these files says
        // otherwise.
        EXPECT_EQ(opened.from.orientation, 1);
    }
    OpenedImage photo;
    ASSERT_TRUE(OpenImageFile(PhotoWithProfileAndExif("photo.webp"), photo)) << photo.reason;
    EXPECT_EQ(photo.colourProfile, Adobe());
    EXPECT_EQ(Make(photo.metadata), "Helper Camera");
}

TEST(WebpFiles, AnAnimationOpensAtItsFirstFrameWithANote) {
    OpenedImage opened;
    ASSERT_TRUE(OpenImageFile(Write(webpfiles::Animation(60, 40, 5), "anim.webp"), opened))
        << opened.reason;
    // The note names the frame count, and the pixels must match the pattern made with 0 exactly.
    EXPECT_EQ(opened.note, "Animated WebP: showing the first of 5 frames");
    EXPECT_TRUE(opened.notice.empty()) << "the frame is whole";
    EXPECT_EQ(MaxDifference(opened.image, webpfiles::Pattern(60, 40, 0)), 0);
}

TEST(WebpFiles, HostileOrDamagedFilesAreRefusedWithAReason) {
    const Bytes whole = webpfiles::Still(webpfiles::Pattern(200, 150), 200, 150, false, false);
    // An extended header whose canvas is 2^24 x 2^24, more than any computer may open.
    Bytes huge = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E',  'B',  'P',  'V',  'P',  '8',
                  'X', 10,  0,   0,   0,  0, 0, 0, 0,   0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // Pads the extended header with zeros to 48 bytes, so the declared canvas is what the reason
    // is expected to name.
    huge.resize(48, 0);
    // Keeps the real file's 12-byte RIFF header (RIFF, size, WEBP) and fills the rest with 0xA5,
    // so the file looks like WebP but its contents cannot be read.
    Bytes garbage(whole.begin(), whole.begin() + 12);
    garbage.resize(400, 0xA5);
    const struct {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"huge.webp", huge, "million pixels"},
        {"cut.webp", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3)), ""},
        {"garbage.webp", garbage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedImage opened;
        EXPECT_FALSE(OpenImageFile(Write(c.file, c.name), opened));
        EXPECT_EQ(opened.outcome, decoder::Outcome::Refused);
        EXPECT_TRUE(opened.reason.StartsWith("WebP: ")) << opened.reason;
        // An empty expected reason is found at position 0, so for the cut and garbage files only
        // the "WebP: " prefix is checked.
        EXPECT_NE(opened.reason.Find(c.reason), wxNOT_FOUND) << opened.reason;
    }
}

TEST(WebpFiles, TheSafeWriterEmbedsProfileAndExifAndDwebpReadsTheFile) {
    OpenedImage photo;
    ASSERT_TRUE(OpenImageFile(PhotoWithProfileAndExif("source.webp"), photo)) << photo.reason;
    // Gives the opaque photo an alpha channel with one telling value. The saved file must keep
    // alpha, and 7 must come back within 2.
    photo.image.InitAlpha();
    photo.image.GetAlpha()[0] = 7;
    const std::string target = (Dir() / "saved.webp").string();
    SaveOptions options;
    options.metadata = &photo.metadata;
    options.colourProfile = &photo.colourProfile;
    const SaveOutcome outcome =
        WriteImageSafely(photo.image, target, wxBitmapType(codecs::kTypeWebp), options);
    ASSERT_TRUE(outcome.saved) << outcome.error;
    EXPECT_TRUE(outcome.note.empty()) << outcome.note;
    const Bytes saved = Read(target);
    // The ICCP chunk must hold the very same profile bytes. For EXIF it is enough that the chunk
    // is there, and the make is checked after reading the file back.
    EXPECT_EQ(webpfiles::ChunkOf(saved, "ICCP"), Adobe());
    EXPECT_FALSE(webpfiles::ChunkOf(saved, "EXIF").empty());

    OpenedImage back;
    ASSERT_TRUE(OpenImageFile(target, back)) << back.reason;
    EXPECT_EQ(back.colourProfile, Adobe());
    EXPECT_EQ(Make(back.metadata), "Helper Camera");
    ASSERT_TRUE(back.image.HasAlpha());
    EXPECT_NEAR(back.image.GetAlpha()[0], 7, 2);
    // The dwebp check comes last, so a missing dwebp skips only that outside read and nothing
    // before it.
    if (!HaveDwebp())
        GTEST_SKIP() << "dwebp is not installed";
    EXPECT_TRUE(DwebpReads(target, 96, 64));
}

TEST(WebpFiles, APictureTallerThanWebpHoldsIsNotSaved) {
    // 16384 is one pixel more than the 16383 the writer accepts. The refusal must come before
    // anything is written, so no file appears.
    const wxImage tall(1, 16384);
    const std::string target = (Dir() / "tall.webp").string();
    const SaveOutcome outcome =
        WriteImageSafely(tall, target, wxBitmapType(codecs::kTypeWebp), SaveOptions());
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.error, "WebP cannot hold a picture wider or taller than 16383 pixels.");
    EXPECT_FALSE(fs::exists(target));
}

TEST(WebpFiles, TheBatchWritesWebpWithProfileAndExif) {
    const std::string input = PhotoWithProfileAndExif("batch-in.webp");
    const fs::path out = Dir() / "batch-out";
    fs::create_directories(out);
    // Runs the helper program as the batch command would, writing WebP into `out` and overwriting
    // any earlier result. Its output is discarded, and only its exit status matters.
    const std::string command = std::string("'") + TM_HELPER_PROGRAM +
                                "' --overwrite -x webp -o '" + out.string() + "' -- '" + input +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The result keeps the input's file name inside the output directory.
    const std::string result = (out / "batch-in.webp").string();
    const Bytes saved = Read(result);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(webpfiles::ChunkOf(saved, "ICCP"), Adobe());
    OpenedImage back;
    ASSERT_TRUE(OpenImageFile(result, back)) << back.reason;
    EXPECT_EQ(Make(back.metadata), "Helper Camera");
    if (!HaveDwebp())
        GTEST_SKIP() << "dwebp is not installed";
    EXPECT_TRUE(DwebpReads(result, 96, 64));
}

TEST(WebpFiles, SavesAtNinetyUnlessAQualityWasChosen) {
    const wxBitmapType webp = wxBitmapType(codecs::kTypeWebp);
    EXPECT_TRUE(SaveTypeHasQuality(webp));
    // A WebP save picks 90 whatever JPEG quality the opened file had. A JPEG save keeps the opened
    // quality, and 0 there gives 100.
    const struct {
        wxBitmapType type;
        int openedJpegQuality, expected;
    } cases[] = {
        {webp, 0, 90},
        {webp, 75, 90}, // a JPEG's own quality says nothing of a WebP's
        {wxBITMAP_TYPE_JPEG, 75, 75},
        {wxBITMAP_TYPE_JPEG, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnchosenSaveQuality(c.type, c.openedJpegQuality), c.expected);
    wxImage image(8, 8);
    // A chosen quality of 42 is stored in the image's quality option as it is.
    SetSaveOptions(image, webp, 42);
    EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_QUALITY), 42);
}
