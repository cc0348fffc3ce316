// The batch command as a whole, in this process: refusals before anything is touched, a corrupt
// file among good ones, the exit status and the summary, and the rules about replacing files.
#include "batch/BatchCommand.h"
#include "batch/BatchFileIO.h"
#include "batch/BatchSteps.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/addon/cAddOnHandler.h"
#include "model/image/tmImage.h"

#include "BatchTestSupport.h"
#include "CameraFiles.h"
#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <exiv2/exiv2.hpp>
#include <wx/log.h>

namespace fs = std::filesystem;
using batchtest::PhotoLike;
using batchtest::SamePixels;

namespace {

// What one run of the command gave: its exit status, and the text it wrote to standard output and
// to standard error.
struct CommandRun {
    int status;
    std::string out, err;
};

// Puts the program name in front as the first argument and runs the batch command in this process,
// collecting both streams into strings.
CommandRun RunCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "tavrin-mirova-batch");
    std::ostringstream out, err;
    CommandRun run;
    run.status = batch::RunBatchCommand(args, out, err, false);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Every file under a folder with its size and contents, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Paths map to contents in sorted order, so two snapshots compare equal only when the same
    // files hold the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string content;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), {});
        } else {
            // Folders get a marker in place of content, so a folder that is added or removed also
            // changes the snapshot.
            content = "<folder>";
        }
        // Keys are relative to root, so snapshots of the same tree taken at different times
        // compare directly.
        files[fs::relative(entry.path(), root).string()] = content;
    }
    return files;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void WritePicture(const fs::path& path, const wxImage& image, wxBitmapType type) {
    ASSERT_TRUE(image.SaveFile(path.string(), type)) << path;
}

wxImage Read(const fs::path& path) {
    wxImage image;
    // Silences the toolkit's log while loading, so a missing or broken file yields an invalid
    // image with no log message.
    wxLogNull quiet;
    image.LoadFile(path.string(), wxBITMAP_TYPE_ANY);
    return image;
}

// The picture the editor makes of `loaded` with the operations, through the batch's own steps
// (which the window comparison tests hold equal to the window's result).
wxImage Expected(const wxImage& loaded, const std::vector<std::string>& texts) {
    // A fresh registry with the add-ons registered, so ParseOperation finds the operation that
    // each text names.
    cAddOnHandler registry;
    RegisterAddOns(registry);
    std::vector<batch::Operation> ops;
    for (const std::string& text : texts) {
        batch::Operation op;
        std::string error;
        EXPECT_TRUE(batch::ParseOperation(registry, text, op, error)) << error;
        ops.push_back(op);
    }
    tmImage image = loaded;
    std::string error;
    // The operations run in the given order on a copy of loaded. A parse or apply failure is
    // reported as a test failure, and the image is returned either way.
    EXPECT_TRUE(batch::ApplyOperations(ops, image, error)) << error;
    return image;
}

class BatchCommandTest : public ::testing::Test {
protected:
    // Each test gets its own temporary tree. in/ holds pictures of two sizes, a copy in in/sub
    // that shares a.png's name, TIFF and PNM copies of m_A, a broken file and a text file named
    // taken.png. out/ already holds a real taken.png, so that output name is always taken.
    void SetUp() override {
        m_Root = MakeTempDir("batch");
        m_In = m_Root / "in";
        m_Out = m_Root / "out";
        fs::create_directories(m_In / "sub");
        fs::create_directories(m_Out);
        m_A = PhotoLike(31, 17, false, 1);
        m_B = PhotoLike(12, 40, true, 2);
        WritePicture(m_In / "a.png", m_A, wxBITMAP_TYPE_PNG);
        WritePicture(m_In / "b.png", m_B, wxBITMAP_TYPE_PNG);
        WritePicture(m_In / "sub" / "a.png", m_B, wxBITMAP_TYPE_PNG);
        WritePicture(m_In / "scan.tif", m_A, wxBITMAP_TYPE_TIFF);
        WritePicture(m_In / "scan.pnm", m_A, wxBITMAP_TYPE_PNM);
        WritePicture(m_Out / "taken.png", m_A, wxBITMAP_TYPE_PNG);
        // A file named .png whose content cannot be decoded, for the case of one bad file among
        // good ones.
        WriteText(m_In / "broken.png", "\x89PNG\r\n\x1a\nnot really a picture");
        // Holds no picture; only its name matters, since it clashes with out/taken.png.
        WriteText(m_In / "taken.png", "only its name matters");
    }

    std::string In(const char* name) const { return (m_In / name).string(); }
    std::string Out() const { return m_Out.string(); }

    fs::path m_Root, m_In, m_Out;
    wxImage m_A, m_B;
};

} // namespace

TEST_F(BatchCommandTest, RefusalsSayWhyInOneLineAndTouchNothing) {
    // A path under the temporary root that is never created, for the row that names a missing
    // output folder.
    const std::string missing = (m_Root / "nowhere").string();
    struct Row {
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {{"-o", Out(), "emboss", "--", In("a.png")}, "unknown operation 'emboss'"},
        {{"-o", Out(), "blur=300", "--", In("a.png")}, "between 0 and 255"},
        {{"-o", Out(), "resize=10x", "--", In("a.png")}, "expected resize="},
        {{"-o", Out(), "negative"}, "no input files"},
        {{"-o", Out(), "negative", "--"}, "no input files"},
        {{"-o", Out(), "negative", "--", In("gone.png")}, "does not exist"},
        {{"-o", Out(), "negative", "--", In("sub")}, "is a folder"},
        {{"-o", Out(), "negative", "--", In("a.png"), (m_In / "sub" / ".." / "a.png").string()},
         "listed twice"},
        {{"-o", missing, "negative", "--", In("a.png")}, "does not exist or is not a folder"},
        {{"-o", In("a.png"), "negative", "--", In("b.png")}, "does not exist or is not a folder"},
        {{"-o", Out(), "negative", "--", In("a.png"), In("scan.pnm")}, "choose one with -x"},
        {{"-o", Out(), "-x", "gif", "negative", "--", In("a.png")}, "cannot write that kind"},
        {{"-o", Out(), "--quality", "0", "negative", "--", In("a.png")}, "between 1 and 100"},
        {{"-o", Out(), "--quality", "101", "--", In("a.png")}, "between 1 and 100"},
        {{"-o", Out(), "--quality", "high", "--", In("a.png")}, "--quality must be a whole"},
        {{"--in-place", "-o", Out(), "negative", "--", In("a.png")}, "exclude each other"},
        {{"--in-place", "-x", "png", "--", In("a.png")}, "-x cannot be used"},
        {{"negative", "--", In("a.png")}, "no output folder"},
        {{"-o", Out(), "negative", "--", In("a.png"), In("sub/a.png")}, "would both be written"},
        {{"-o", Out(), "-x", "png", "--", In("a.png"), In("../in/sub/../a.png")}, "listed twice"},
        {{"-o", Out(), "-x", ".png", "--", In("b.png"), In("scan.tif"), In("taken.png")},
         "already exists"},
        {{"-o", m_In.string(), "negative", "--", In("a.png")}, "would overwrite input"},
        {{"-o", m_In.string(), "--overwrite", "negative", "--", In("a.png")},
         "would overwrite input"},
        {{"-o", Out(), "--frobnicate", "--", In("a.png")}, "frobnicate"},
        {{"-o", Out(), "-j", "0", "--", In("a.png")}, "--jobs must be"},
    };
    // One snapshot taken before all rows and compared after each row shows that no refused run
    // created, changed or removed anything, output folder included.
    const auto before = Snapshot(m_Root);
    for (const Row& row : rows) {
        const CommandRun run = RunCommand(row.args);
        std::string joined;
        for (const std::string& a : row.args)
            joined += a + " ";
        // Each refusal must give the refused status and exactly one line on standard error,
        // starting with the program name and containing the row's reason, with nothing on standard
        // output.
        EXPECT_EQ(run.status, batch::kRefused) << joined;
        EXPECT_EQ(run.err.rfind("tavrin-mirova-batch: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << joined << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(Snapshot(m_Root), before) << joined;
    }
}

TEST_F(BatchCommandTest, CorruptFileFailsAloneAndTheOthersAreWritten) {
    const std::vector<std::string> ops = {"white-balance=20", "resize=50%", "mirror-h"};
    std::vector<std::string> args = {"-o", Out(), "-j", "2"};
    args.insert(args.end(), ops.begin(), ops.end());
    args.insert(args.end(), {"--", In("a.png"), In("broken.png"), In("b.png")});
    // Runs two workers on three files with the broken one in the middle, applying white balance, a
    // 50% resize and a mirror in that order.
    const CommandRun run = RunCommand(args);

    EXPECT_EQ(run.status, batch::kSomeFailed);
    // The written pictures must equal what the batch steps make directly from the loaded pixels,
    // so the failure beside them changed nothing.
    EXPECT_TRUE(SamePixels(Expected(m_A, ops), Read(m_Out / "a.png")));
    EXPECT_TRUE(SamePixels(Expected(m_B, ops), Read(m_Out / "b.png")));
    EXPECT_FALSE(fs::exists(m_Out / "broken.png"));
    // One line per file, then the summary; no leftover temporary files.
    EXPECT_NE(run.err.find("done: " + In("a.png") + " -> " + (m_Out / "a.png").string()),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("failed: " + In("broken.png") + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n2 of 3 files succeeded, 1 failed ("), std::string::npos) << run.err;
    // Four newlines: one done or failed line for each of the three inputs, and one summary line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 4) << run.err;
    // out/ held only taken.png before the run, so three entries show that a.png and b.png were
    // written and no temporary file was left behind.
    size_t entries = std::distance(fs::directory_iterator(m_Out), fs::directory_iterator());
    EXPECT_EQ(entries, 3u); // taken.png, a.png, b.png
}

TEST_F(BatchCommandTest, AllWrittenExitsZeroWithJpegQualityAndTypeByExtension) {
    const CommandRun run = RunCommand(
        {"-o", Out(), "-x", "jpg", "--quality", "60", "negative", "--", In("a.png"), In("b.png")});
    EXPECT_EQ(run.status, batch::kAllWritten) << run.err;
    EXPECT_NE(run.err.find("2 of 2 files succeeded ("), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("failed"), std::string::npos) << run.err;
    // The file is what the toolkit writes for that picture at that quality.
    wxImage expected = Expected(m_A, {"negative"});
    expected.SetOption("quality", 60);
    const std::string reference = (m_Root / "reference.jpg").string();
    ASSERT_TRUE(expected.SaveFile(reference, wxBITMAP_TYPE_JPEG));
    std::ifstream a(reference, std::ios::binary), b(m_Out / "a.jpg", std::ios::binary);
    const std::string want(std::istreambuf_iterator<char>(a), {});
    const std::string got(std::istreambuf_iterator<char>(b), {});
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(want == got) << "a.jpg differs from the toolkit's JPEG at quality 60";
    // b.jpg keeps m_B's 12 x 40 size through the negative.
    EXPECT_EQ(Read(m_Out / "b.jpg").GetSize(), wxSize(12, 40));
}

TEST_F(BatchCommandTest, OverwriteAndInPlaceReplaceOnlyWhenAsked) {
    // --overwrite replaces an existing output.
    CommandRun run = RunCommand({"-o", Out(), "--overwrite", "rotate-cw", "--", In("taken.png")});
    // The input named taken.png holds no picture: it fails, and the existing output stays.
    EXPECT_EQ(run.status, batch::kSomeFailed);
    // out/taken.png still holds m_A as written in SetUp, so the failed input never touched the
    // existing output.
    EXPECT_TRUE(SamePixels(m_A, Read(m_Out / "taken.png")));

    // A real picture named taken.png, placed outside in/; its output name is the existing
    // out/taken.png.
    fs::copy_file(m_In / "a.png", m_Root / "taken.png");
    run = RunCommand(
        {"-o", Out(), "--overwrite", "rotate-cw", "--", (m_Root / "taken.png").string()});
    EXPECT_EQ(run.status, batch::kAllWritten) << run.err;
    // The rotated result replaced the existing file, because --overwrite was given.
    EXPECT_TRUE(SamePixels(Expected(m_A, {"rotate-cw"}), Read(m_Out / "taken.png")));

    // --in-place writes each file back under its own name, keeping its permissions.
    ASSERT_EQ(chmod(In("b.png").c_str(), 0640), 0);
    run = RunCommand({"--in-place", "threshold=120", "--", In("b.png")});
    EXPECT_EQ(run.status, batch::kAllWritten) << run.err;
    EXPECT_TRUE(SamePixels(Expected(m_B, {"threshold=120"}), Read(m_In / "b.png")));
    // Masks with perms::all, so only the permission bits are compared.
    EXPECT_EQ(fs::status(m_In / "b.png").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(BatchCommandTest, ManyFilesOnSeveralWorkersEachGetTheirOwnResult) {
    std::vector<std::string> args = {"-o", Out(), "-x", "bmp", "-j", "3", "blur=2", "tint-red"};
    args.push_back("--");
    std::vector<wxImage> pictures;
    for (int i = 0; i < 9; ++i) {
        // Nine pictures of different sizes and seeds, alternating the flag, so each output can
        // match only its own input.
        pictures.push_back(PhotoLike(20 + i, 15 + 2 * i, i % 2 == 1, 100 + unsigned(i)));
        const fs::path path = m_In / ("p" + std::to_string(i) + ".png");
        WritePicture(path, pictures.back(), wxBITMAP_TYPE_PNG);
        args.push_back(path.string());
    }
    // umask can only be read by setting it, so it is set to 022 and at once put back; mask keeps
    // the process's value.
    const mode_t mask = umask(022);
    umask(mask);
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, batch::kAllWritten) << run.err;
    EXPECT_NE(run.err.find("9 of 9 files succeeded"), std::string::npos) << run.err;
    // Saving on several threads leaves the process's umask alone and applies it to every file.
    const mode_t after = umask(mask);
    EXPECT_EQ(after, mask);
    for (int i = 0; i < 9; ++i) {
        wxImage expected = Expected(pictures[size_t(i)], {"blur=2", "tint-red"});
        if (expected.HasAlpha())
            expected.ClearAlpha(); // BMP keeps no alpha plane
        wxImage written = Read(m_Out / ("p" + std::to_string(i) + ".bmp"));
        if (written.IsOk() && written.HasAlpha())
            written.ClearAlpha();
        EXPECT_TRUE(SamePixels(expected, written)) << i;
        struct stat info {};
        ASSERT_EQ(stat((m_Out / ("p" + std::to_string(i) + ".bmp")).c_str(), &info), 0);
        // A new file's mode is 0666 with the umask bits cleared; with a mask of 022, for example,
        // that gives 0644.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << i;
    }
}

TEST(BatchHelpTest, HelpAndVersionGoToStandardOutput) {
    std::ostringstream out, err;
    EXPECT_EQ(batch::RunBatchCommand({"tavrin-mirova-batch", "--help"}, out, err, false),
              batch::kAllWritten);
    EXPECT_NE(out.str().find("Usage: tavrin-mirova-batch"), std::string::npos);
    EXPECT_NE(out.str().find("white-balance=T"), std::string::npos);
    EXPECT_NE(out.str().find("Examples:"), std::string::npos);
    // Help goes only to standard output, and standard error stays empty.
    EXPECT_TRUE(err.str().empty());
    std::ostringstream out2, err2;
    EXPECT_EQ(batch::RunBatchCommand({"tavrin-mirova-batch", "--version"}, out2, err2, false),
              batch::kAllWritten);
    // The version is exactly one line ending in a newline, compared in full.
    EXPECT_EQ(out2.str(), "tavrin-mirova-batch 0.4.0\n");
}

// The help is made from the add-ons' declarations; it must read exactly as the text the manual
// page was made from, letter for letter.
TEST(BatchHelpTest, HelpIsTheKnownTextToTheByte) {
    // The expected text is read as raw bytes from the unit-test data folder, so line endings and
    // trailing spaces count.
    std::ifstream file(std::string(TM_UNIT_TEST_DATA_DIR) + "/batch/data/help.txt",
                       std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string expected((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    std::ostringstream out, err;
    EXPECT_EQ(batch::RunBatchCommand({"tavrin-mirova-batch", "--help"}, out, err, false),
              batch::kAllWritten);
    EXPECT_EQ(out.str(), expected);
}

// Workers save at the same time; none may disturb the umask the others read for their files.
TEST(BatchSaveTest, SavingOnManyThreadsKeepsTheUmaskAndEveryFilesMode) {
    const std::string dir = MakeTempDir("batch-umask");
    // Sets 027 for the whole test and keeps the old value to put back at the end.
    const mode_t mask = umask(027);
    // Eight threads each save 40 files with distinct names, 320 in all.
    constexpr int kThreads = 8, kFiles = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFiles; ++i) {
                // Each file gets its own seed, t * kFiles + i, so no two saved pictures come from
                // the same seed.
                tmImage image = PhotoLike(4, 4, false, unsigned(t * kFiles + i));
                std::string error;
                const std::string path =
                    dir + "/f" + std::to_string(t) + "-" + std::to_string(i) + ".png";
                // Saves as new files at quality 100 with empty camera metadata; failures go into
                // an atomic that all threads share, checked after the joins.
                if (!batch::SaveBatchImage(image, path, 100, batch::OutputMode::NewFile,
                                           CameraMetadata{}, error))
                    ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Putting the old mask back returns the current one, which must still be the 027 set above.
    EXPECT_EQ(umask(mask), mode_t(027));
    EXPECT_EQ(failures.load(), 0);
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat info {};
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        // 0666 with the 027 bits cleared gives 0640, and each of the 320 files must have exactly
        // that mode.
        EXPECT_EQ(info.st_mode & 0777, 0640u) << entry.path();
    }
}

namespace {

// A 40 x 20 JPEG stored sideways (EXIF orientation 6) with a camera maker in its metadata.
fs::path SidewaysCameraJpeg(const fs::path& dir) {
    const fs::path path = dir / "phone.jpg";
    wxImage stored(40, 20);
    stored.SetRGB(wxRect(0, 0, 40, 20), 255, 255, 255);
    stored.SetRGB(wxRect(0, 0, 20, 20), 255, 0, 0); // left half red as stored
    // Saves at the highest JPEG quality, so the red and white halves stay close to their colours
    // for the checks on the result.
    stored.SetOption("quality", 100);
    EXPECT_TRUE(stored.SaveFile(path.string(), wxBITMAP_TYPE_JPEG));
    // Reopens the saved file with Exiv2, writes EXIF holding only a camera maker and orientation
    // 6, and stores it back into the same file.
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.string());
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    file->setExifData(exif);
    file->writeMetadata();
    return path;
}

// Returns the EXIF value under key as text, or an empty string when the file has no such key.
std::string ExifValue(const fs::path& path, const char* key) {
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.string());
    file->readMetadata();
    const auto found = file->exifData().findKey(Exiv2::ExifKey(key));
    // Compares against end() of the same exifData, because findKey returns an iterator into that
    // container.
    return found == file->exifData().end() ? std::string() : found->toString();
}

} // namespace

// Orientation 6 means "turn clockwise to view": the stored left half ends up on top.
TEST_F(BatchCommandTest, CameraPhotosComeOutUprightWithTheirMetadata) {
    const fs::path photo = SidewaysCameraJpeg(m_In);
    const CommandRun run = RunCommand({"-o", m_Out.string(), "mirror-h", "--", photo.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path written = m_Out / "phone.jpg";
    const wxImage result = Read(written);
    // Orientation 6 swaps width and height, so the 40 x 20 picture as stored comes out 20 x 40.
    ASSERT_EQ(result.GetSize(), wxSize(20, 40));
    // (10,5) is in the top half, which comes from the stored red half: high red and low green. A
    // left-right mirror keeps it in the top half.
    EXPECT_GT(result.GetRed(10, 5), 200);
    EXPECT_LT(result.GetGreen(10, 5), 60);
    // (10,35) is in the bottom half, which comes from the stored white half.
    EXPECT_GT(result.GetGreen(10, 35), 200);
    EXPECT_EQ(ExifValue(written, "Exif.Image.Make"), "Tester");
    // The maker survives and the orientation is reset to 1, because the pixels themselves are now
    // upright.
    EXPECT_EQ(ExifValue(written, "Exif.Image.Orientation"), "1");
}

// With -o an output name taken by a link is refused before anything is written; --overwrite
// replaces the link itself and never writes to where it points, inside the output folder or not.
TEST_F(BatchCommandTest, LinksAtOutputNamesAreRefusedOrReplacedNeverWrittenThrough) {
    const fs::path elsewhere = m_Root / "elsewhere";
    fs::create_directory(elsewhere);
    WriteText(elsewhere / "kept.png", "kept");
    // The output name for a.png links to an existing file outside out/.
    fs::create_symlink(elsewhere / "kept.png", m_Out / "a.png");
    // The output name for b.png links to a file that does not exist.
    fs::create_symlink(elsewhere / "missing.png", m_Out / "b.png");
    // The output name for sub.png links to another input; a copy of that input is then placed as
    // in/sub.png so there is a file to process.
    fs::create_symlink(m_In / "sub" / "a.png", m_Out / "sub.png"); // to another input
    fs::copy_file(m_In / "sub" / "a.png", m_In / "sub.png");

    const auto before = Snapshot(m_Root);
    // Without --overwrite, both links are refused whether or not their target exists, and the tree
    // stays exactly as it was.
    for (const char* input : {"a.png", "b.png"}) {
        const CommandRun run = RunCommand({"-o", Out(), "negative", "--", In(input)});
        EXPECT_EQ(run.status, batch::kRefused) << input;
        EXPECT_NE(run.err.find("is a symbolic link"), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(m_Root), before) << input;
    }

    // With --overwrite all three inputs are written in one run.
    const CommandRun run = RunCommand(
        {"-o", Out(), "--overwrite", "negative", "--", In("a.png"), In("b.png"), In("sub.png")});
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    for (const auto& [name, source] : {std::make_pair("a.png", m_A), std::make_pair("b.png", m_B),
                                       std::make_pair("sub.png", m_B)}) {
        // Each link has been replaced by a regular file holding the negative of its own input.
        EXPECT_FALSE(fs::is_symlink(m_Out / name)) << name;
        EXPECT_TRUE(SamePixels(Expected(source, {"negative"}), Read(m_Out / name))) << name;
    }
    // elsewhere/ still holds only kept.png with its text, and in/sub/a.png still has m_B's pixels,
    // so no write went through a link.
    EXPECT_EQ(Snapshot(elsewhere), (std::map<std::string, std::string>{{"kept.png", "kept"}}));
    EXPECT_TRUE(SamePixels(m_B, Read(m_In / "sub" / "a.png")));
}

// --in-place writes to the file a link names, and the link stays.
TEST_F(BatchCommandTest, InPlaceThroughALinkRewritesItsFileAndKeepsTheLink) {
    // A relative link inside in/ that names b.png.
    fs::create_symlink("b.png", m_In / "link.png");
    const CommandRun run = RunCommand({"--in-place", "negative", "--", In("link.png")});
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    // The link still points at b.png, and b.png now holds the negative of m_B.
    EXPECT_EQ(fs::read_symlink(m_In / "link.png"), fs::path("b.png"));
    EXPECT_TRUE(SamePixels(Expected(m_B, {"negative"}), Read(m_In / "b.png")));
}

// Names up to the folder's limit go through, with their camera metadata, both to an output
// folder and back in place.
TEST_F(BatchCommandTest, LongestNamesAreWrittenWithTheirMetadata) {
    const fs::path photo = SidewaysCameraJpeg(m_In);
    // The longest file name in bytes that this folder allows.
    const long limit = pathconf(m_In.c_str(), _PC_NAME_MAX);
    std::vector<std::string> args = {"-o", Out(), "mirror-h", "--"};
    std::vector<std::string> names;
    // Fifteen names, from limit - 14 to limit bytes long, each ending in the four bytes ".jpg";
    // with a limit of 255 they run from 241 to 255 bytes.
    for (long bytes = limit - 14; bytes <= limit; ++bytes) {
        names.push_back(std::string(size_t(bytes) - 4, 'n') + ".jpg");
        fs::copy_file(photo, m_In / names.back());
        args.push_back(In(names.back().c_str()));
    }
    CommandRun run = RunCommand(args);
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    for (const std::string& name : names) {
        EXPECT_EQ(ExifValue(m_Out / name, "Exif.Image.Make"), "Tester") << name.size();
        EXPECT_EQ(Read(m_Out / name).GetSize(), wxSize(20, 40)) << name.size();
    }

    // The longest name is then rewritten in place: its maker must stay and its orientation must
    // become 1.
    run = RunCommand({"--in-place", "mirror-h", "--", In(names.back().c_str())});
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    EXPECT_EQ(ExifValue(m_In / names.back(), "Exif.Image.Make"), "Tester");
    EXPECT_EQ(ExifValue(m_In / names.back(), "Exif.Image.Orientation"), "1");
    // Fifteen outputs plus the taken.png from SetUp, so no extra or temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Out), fs::directory_iterator()),
              long(names.size()) + 1); // and taken.png
}

// A file whose metadata the format cannot hold all of is written, and its line says what is
// missing.
TEST_F(BatchCommandTest, MetadataLeftOutIsNamedInTheFilesLine) {
    const fs::path plain = m_In / "plain.jpg";
    WritePicture(plain, m_A, wxBITMAP_TYPE_JPEG);
    const std::string bytes = [&] {
        std::ifstream in(plain, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    camerafiles::Bytes jpeg(bytes.begin(), bytes.end());
    // Puts EXIF with an oversized maker note into the plain JPEG; the insert must succeed for the
    // rest of the test to mean anything.
    ASSERT_TRUE(camerafiles::InsertExif(jpeg, camerafiles::OversizedMakerNoteExif()));
    WriteText(m_In / "maker.jpg", std::string(jpeg.begin(), jpeg.end()));

    const CommandRun run = RunCommand({"-o", Out(), "negative", "--", In("maker.jpg")});
    ASSERT_EQ(run.status, batch::kAllWritten) << run.err;
    // The file still counts as written, and its done line ends with a note naming what was left
    // out and why.
    EXPECT_NE(run.err.find("done: " + In("maker.jpg") + " -> " + (m_Out / "maker.jpg").string() +
                           " (saved without the EXIF maker notes: too large for this file "
                           "format)\n"),
              std::string::npos)
        << run.err;
    // The rest of the EXIF, such as the maker, is still written.
    EXPECT_EQ(ExifValue(m_Out / "maker.jpg", "Exif.Image.Make"), "Tester");
}

// A disk with room for the picture but not for its metadata fails the file, whichever way the
// output is written, and leaves what was there.
TEST_F(BatchCommandTest, RoomForThePictureButNotItsMetadataFailsTheFile) {
    const fs::path photo = SidewaysCameraJpeg(m_In);
    tmImage image;
    CameraMetadata metadata;
    std::string error;
    // Loads the sideways photo with the batch's own loader, giving the pixels that the saves below
    // write.
    ASSERT_TRUE(batch::LoadBatchImage(photo.string(), image, metadata, error)) << error;
    // The metadata must be heavier than the slack left below: a long description does it.
    {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(photo.string());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        // A 30000-byte description makes the metadata far heavier than the 1000 bytes of slack
        // allowed below.
        exif["Exif.Image.ImageDescription"] = std::string(30000, 'd');
        file->setExifData(exif);
        file->writeMetadata();
        // Rereads the metadata from the rewritten file, so the save carries the heavy description.
        metadata = CameraMetadata::ReadFromJpeg(photo.string());
    }
    // The same image saved with no metadata; its size measures the picture alone.
    const fs::path probe = m_Root / "probe.jpg";
    ASSERT_TRUE(
        batch::SaveBatchImage(image, probe.string(), 100, batch::OutputMode::NewFile, {}, error));
    // Each child's limit is derived from this size.
    const auto plain = fs::file_size(probe);

    const struct {
        const char* label;
        batch::OutputMode mode;
        bool existing;
    } rows[] = {{"-o", batch::OutputMode::NewFile, false},
                {"--overwrite", batch::OutputMode::ReplaceFile, true},
                {"--in-place", batch::OutputMode::RewriteTarget, true}};
    // One row for each output mode; the two modes that replace a file start from an existing
    // target holding text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path dir = MakeTempDir("batch-full");
        const fs::path target = dir / "photo.jpg";
        // The old text lets the final snapshot show whether a failed replacement left the target
        // as it was.
        if (row.existing)
            WriteText(target, "old content");
        // Each save runs in a child process, so the file size limit set there never applies to
        // this test process.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
            // child.
            signal(SIGXFSZ, SIG_IGN);
            // The limit is the plain picture's size plus 1000 bytes: room enough for the pixels
            // but not for the 30000-byte metadata.
            const struct rlimit limit = {plain + 1000, plain + 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string why;
            const bool saved =
                batch::SaveBatchImage(image, target.string(), 100, row.mode, metadata, why);
            // Exits with 0 when the save succeeded, 1 when it failed with a message containing
            // EFBIG's text, and 2 for any other failure.
            _exit(saved ? 0 : why.find(strerror(EFBIG)) != std::string::npos ? 1 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Only exit code 1 passes: the file must fail and name the full disk as the cause.
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the file should fail, naming the full disk";
        // Afterwards the folder holds exactly what it held before: nothing for a new file, and the
        // old text for the other two modes.
        EXPECT_EQ(Snapshot(dir),
                  row.existing ? (std::map<std::string, std::string>{{"photo.jpg", "old content"}})
                               : (std::map<std::string, std::string>{}));
    }
}
