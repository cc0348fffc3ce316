// Photos as the batch meets them: EXIF orientation written oddly or twice, and names (of files and
// folders) that are not UTF-8. What comes out is turned once, says so once, and is named with
// the very bytes it was asked for.
#include "base/FileNames.h"
#include "batch/BatchCommand.h"
#include "batch/BatchFileIO.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/image/tmImage.h"

#include "ExifRecipes.h"
#include "TestPaths.h"

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/mstream.h>

using namespace exifrecipe;

namespace {

// EXIF orientation tag number, used both to build the inputs and to pick that tag out of the
// results.
constexpr uint16_t kOrientation = 0x0112;

// 32 x 16 as stored: the left half red, the right half blue.
Bytes StoredJpeg() {
    // The red half is on the left as stored, so after loading, the red half's position tells which
    // way the picture was turned.
    wxImage image(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.SetRGB(x, y, x < 16 ? 255 : 0, 0, x < 16 ? 0 : 255);
    // Quality 100 keeps the colours near pure red and blue, so Red's thresholds still hold after
    // JPEG compression.
    image.SetOption("quality", 100);
    // Encoding to memory lets WithExif splice the EXIF block into the bytes before anything is
    // written to disk.
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before anything reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Exists(const std::string& path) {
    struct stat st;
    // Only existence matters here: any stat failure counts as absent.
    return stat(path.c_str(), &st) == 0;
}

bool Red(const wxImage& image, int x, int y) {
    // The thresholds leave room for JPEG error: a red pixel reads high in red and low in blue,
    // while a blue pixel fails both tests.
    return image.GetRed(x, y) > 200 && image.GetBlue(x, y) < 60;
}

// Every orientation tag outside the maker notes: key, type and value.
std::vector<std::string> Orientations(const std::string& path) {
    // Maker-note groups are skipped, so only orientation tags in the standard EXIF directories are
    // counted.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    std::vector<std::string> found;
    for (const auto& datum : image->exifData())
        if (datum.tag() == kOrientation && !Exiv2::ExifTags::isMakerGroup(datum.groupName()))
            found.push_back(datum.key() + " " + datum.typeName() + " " + datum.toString());
    return found;
}

struct CommandRun {
    int status;
    std::string err;
};

CommandRun RunCommand(std::vector<std::string> args) {
    // The program name goes first, in the argv[0] place. Standard output is discarded; only the
    // status and standard error come back.
    args.insert(args.begin(), "tavrin-mirova-batch");
    std::ostringstream out, err;
    const int status = batch::RunBatchCommand(args, out, err, false);
    return {status, err.str()};
}

} // namespace

// The cases show the rule: a Short or a Rational 6 both turn the picture, and of two orientation
// tags the first whole one counts. An Ascii one is passed over, so "text 6 then 8" turns by 8,
// while "text 6" alone leaves the picture as stored.
TEST(BatchPhotoFilesTest, TurnedByTheFirstWholeOrientationAndWrittenWithOneThatSaysUpright) {
    const Entry make = Ascii(0x010f, "Tester");
    const struct {
        const char* what;
        std::vector<Entry> ifd0;
        int turn; // 1 stays, 6 puts the stored left half on top, 8 at the bottom
    } cases[] = {
        {"short 6", {make, Short(kOrientation, 6)}, 6},
        {"rational 6/1", {make, Rational(kOrientation, 6, 1)}, 6},
        {"6 then 8", {make, Short(kOrientation, 6), Short(kOrientation, 8)}, 6},
        {"text 6 then 8", {make, Ascii(kOrientation, "6"), Short(kOrientation, 8)}, 8},
        {"text 6", {make, Ascii(kOrientation, "6")}, 1},
    };
    const std::string dir = MakeTempDir("batch-orientation");
    const Bytes stored = StoredJpeg();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = dir + "/in.jpg", output = dir + "/out.jpg";
        WriteBytes(input, WithExif(stored, Build({c.ifd0})));
        tmImage image;
        CameraMetadata metadata;
        std::string error;
        ASSERT_TRUE(batch::LoadBatchImage(input, image, metadata, error)) << error;
        // Orientation 6 or 8 swaps the stored 32 x 16 to 16 x 32. Then (8, 8) lies in the top half
        // and (8, 24) in the bottom half of the turned picture.
        const bool sideways = c.turn != 1;
        ASSERT_EQ(image.GetSize(), sideways ? wxSize(16, 32) : wxSize(32, 16));
        if (c.turn == 1)
            EXPECT_TRUE(Red(image, 8, 8) && !Red(image, 24, 8));
        else
            EXPECT_EQ(Red(image, 8, 8), c.turn == 6) << "red on top only for 6";
        EXPECT_EQ(Red(image, 8, 24), c.turn == 8) << "red at the bottom only for 8";

        ASSERT_TRUE(batch::SaveBatchImage(image, output, 95, batch::OutputMode::ReplaceFile,
                                          metadata, error))
            << error;
        // Whatever orientation tags the input had, the output carries exactly one: a Short 1.
        EXPECT_EQ(Orientations(output), std::vector<std::string>{"Exif.Image.Orientation Short 1"});
        // Opened again, the result is not turned a second time.
        tmImage again;
        // Reloading the output must keep the already turned size, which shows that the written
        // orientation 1 causes no second turn.
        ASSERT_TRUE(batch::LoadBatchImage(output, again, metadata, error)) << error;
        EXPECT_EQ(again.GetSize(), image.GetSize());
    }
}

TEST(BatchPhotoFilesTest, NamesThatAreNotUtf8AreReadAndWrittenByTheirBytes) {
    const std::string root = MakeTempDir("batch-names");
    // The folder names hold single high bytes, so neither the input path nor the output path is
    // valid UTF-8.
    const std::string in = root + "/in\xff", out = root + "/out\xe9";
    ASSERT_EQ(mkdir(in.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const std::string photo = in + "/caf\xe9.jpg";
    WriteBytes(photo,
               WithExif(StoredJpeg(), Build({{Ascii(0x010f, "Tester"), Short(kOrientation, 6)}})));

    // "--" ends the options, so the photo's path is read as a file. With -x png and no operation
    // the file is only converted, and it keeps its base-name bytes with the new extension.
    const CommandRun run = RunCommand({"-o", out, "-x", "png", "--", photo});
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    const std::string written = out + "/caf\xe9.png";
    ASSERT_TRUE(Exists(written));
    wxImage result;
    // FileNameString turns the raw bytes into a wxString that wx can open the file by.
    ASSERT_TRUE(result.LoadFile(FileNameString(written), wxBITMAP_TYPE_PNG));
    // 16 x 32 shows the EXIF was read through the non-UTF-8 path, since orientation 6 swapped the
    // sides.
    EXPECT_EQ(result.GetSize(), wxSize(16, 32)) << "turned as the metadata read by its name says";
    EXPECT_EQ(Orientations(written), std::vector<std::string>{"Exif.Image.Orientation Short 1"});

    // Messages show the name as the bytes it is.
    const std::string missing = in + "/gon\xe9.jpg";
    // A missing input is refused with kRefused, and the message quotes the path's own bytes.
    const CommandRun refused = RunCommand({"-o", out, "--", missing});
    EXPECT_EQ(refused.status, batch::kRefused);
    EXPECT_NE(refused.err.find("'" + missing + "' does not exist"), std::string::npos)
        << refused.err;
}

TEST(BatchPhotoFilesTest, FileNamesTurnBackIntoTheirBytes) {
    // The names cover plain ASCII, valid UTF-8, a lone Latin-1 byte, invalid bytes around a slash,
    // and a cut-off UTF-8 sequence. Each must map to a non-empty wxString and back to the same
    // bytes.
    for (const std::string bytes :
         {"plain.jpg", "caf\xc3\xa9.jpg", "caf\xe9.jpg", "\xff\xfe/x\x80y", "half \xe2\x82.png"}) {
        const wxString name = FileNameString(bytes);
        EXPECT_FALSE(name.empty()) << bytes;
        EXPECT_EQ(FileNameBytes(name), bytes);
    }
    // A valid UTF-8 name becomes its real text, so ordinary names show normally.
    EXPECT_EQ(FileNameString("caf\xc3\xa9"), wxString::FromUTF8("caf\xc3\xa9"))
        << "UTF-8 names read as their text";
}
