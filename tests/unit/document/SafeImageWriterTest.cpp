/*
 * Checks that WriteImageSafely either puts a complete, readable image at the target path or leaves
 * whatever was there untouched. Each test gets a new fixture, so MakeTempDir runs once per test
 * and yields the folder that the test writes into. FilesIn then counts that folder's entries to
 * catch a temporary file left behind. The cases cover a good write, a handler that fails part-way,
 * an image with no data, file permissions, a symbolic link, a missing folder and a full disk; the
 * full-disk case is simulated in a forked child.
 */
#include "document/SafeImageWriter.h"

#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/image.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Deterministic pixels from the coordinates, each channel masked into 0..255; for example, at x =
// 40 red is 280 & 255 = 24. Two calls with the same size give identical data, which the byte
// comparison after reloading relies on.
wxImage Gradient(int w, int h) {
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    return image;
}

// Counts direct entries only, folders included, so one extra temporary file or folder anywhere
// beside the target changes the count.
size_t FilesIn(const fs::path& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class SafeImageWriter : public ::testing::Test {
protected:
    // The expected counts of 0 and 1 below rely on this folder starting out empty.
    fs::path dir = MakeTempDir("save");
};

} // namespace

TEST_F(SafeImageWriter, WritesAReadableFileAndLeavesNoTemporary) {
    const fs::path target = dir / "out.png";
    wxString why;
    ASSERT_TRUE(WriteImageSafely(Gradient(40, 30), target.string(), wxBITMAP_TYPE_PNG, &why))
        << why;
    wxImage back(target.string());
    ASSERT_TRUE(back.IsOk());
    // PNG is lossless, so the reloaded RGB bytes (40 × 30 × 3 = 3600) must match exactly.
    EXPECT_EQ(0, memcmp(back.GetData(), Gradient(40, 30).GetData(), 40 * 30 * 3));
    // Exactly one entry, the target itself, so no temporary file was left behind.
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST_F(SafeImageWriter, FailedWriteLeavesTheExistingFileByteForByte) {
    // An icon cannot hold more than 256 x 256 pixels, so the handler fails mid-way.
    const fs::path target = dir / "keep.ico";
    WriteAll(target, "precious bytes");
    wxString why;
    // The 300-pixel width is over the icon limit, so the encoder fails after the write has begun.
    EXPECT_FALSE(WriteImageSafely(Gradient(300, 20), target.string(), wxBITMAP_TYPE_ICO, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadAll(target), "precious bytes");
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST_F(SafeImageWriter, ImageWithoutDataIsRefusedBeforeTouchingTheDisk) {
    const fs::path target = dir / "empty.png";
    wxString why;
    // A default-constructed wxImage has no data.
    EXPECT_FALSE(WriteImageSafely(wxImage(), target.string(), wxBITMAP_TYPE_PNG, &why));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(dir), 0u);
}

TEST_F(SafeImageWriter, KeepsPermissionsOfTheReplacedFile) {
    const fs::path target = dir / "mode.bmp";
    WriteAll(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    wxString why;
    ASSERT_TRUE(WriteImageSafely(Gradient(8, 8), target.string(), wxBITMAP_TYPE_BMP, &why)) << why;
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(ReadAll(target), "old");
}

TEST_F(SafeImageWriter, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "photo.png";
    WriteAll(real, "old");
    const fs::path link = dir / "link.png";
    // The relative link target resolves against the link's own folder, dir.
    fs::create_symlink("real/photo.png", link);
    ASSERT_TRUE(WriteImageSafely(Gradient(8, 8), link.string(), wxBITMAP_TYPE_PNG, nullptr));
    EXPECT_TRUE(fs::is_symlink(link));
    // The link must still be a link with the same text, not a regular file that replaced it.
    EXPECT_EQ(fs::read_symlink(link), fs::path("real/photo.png"));
    EXPECT_TRUE(wxImage(real.string()).IsOk());
    // Only photo.png is left in the folder the link points into.
    EXPECT_EQ(FilesIn(dir / "real"), 1u);
}

TEST_F(SafeImageWriter, MissingFolderFailsWithAReason) {
    wxString why;
    EXPECT_FALSE(WriteImageSafely(Gradient(8, 8), (dir / "gone" / "x.png").string(),
                                  wxBITMAP_TYPE_PNG, &why));
    EXPECT_FALSE(why.empty());
    // The writer fails rather than creating the missing folder.
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(SafeImageWriter, FullDiskLeavesTheOldFileAndNoTemporary) {
    // A tiny file system that fills up mid-write is simulated with /dev/full's behaviour:
    // RLIMIT_FSIZE makes every write beyond a few bytes fail with EFBIG instead.
    const fs::path target = dir / "big.bmp";
    WriteAll(target, "old content");
    // Forking keeps the file-size limit and the ignored signal inside the child, away from the
    // test runner.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is far below a 64 × 64 BMP, whose pixels alone are 64 × 64 × 3 = 12288 bytes.
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok =
            WriteImageSafely(Gradient(64, 64), target.string(), wxBITMAP_TYPE_BMP, nullptr);
        // The exit code is inverted so that 0 means the write failed as expected; _exit skips the
        // test framework's teardown in the child.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail";
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(FilesIn(dir), 1u);
}
