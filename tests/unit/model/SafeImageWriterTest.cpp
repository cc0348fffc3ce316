#include "model/files/SafeImageWriter.h"

#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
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

wxImage Gradient(int w, int h) {
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    return image;
}

size_t FilesIn(const fs::path& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class SafeImageWriter : public ::testing::Test {
protected:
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
    EXPECT_EQ(0, memcmp(back.GetData(), Gradient(40, 30).GetData(), 40 * 30 * 3));
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST_F(SafeImageWriter, FailedWriteLeavesTheExistingFileByteForByte) {
    // An icon cannot hold more than 256 x 256 pixels, so the handler fails mid-way.
    const fs::path target = dir / "keep.ico";
    WriteAll(target, "precious bytes");
    wxString why;
    EXPECT_FALSE(WriteImageSafely(Gradient(300, 20), target.string(), wxBITMAP_TYPE_ICO, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadAll(target), "precious bytes");
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST_F(SafeImageWriter, ImageWithoutDataIsRefusedBeforeTouchingTheDisk) {
    const fs::path target = dir / "empty.png";
    wxString why;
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
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(ReadAll(target), "old");
}

TEST_F(SafeImageWriter, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "photo.png";
    WriteAll(real, "old");
    const fs::path link = dir / "link.png";
    fs::create_symlink("real/photo.png", link);
    ASSERT_TRUE(WriteImageSafely(Gradient(8, 8), link.string(), wxBITMAP_TYPE_PNG, nullptr));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real/photo.png"));
    EXPECT_TRUE(wxImage(real.string()).IsOk());
    EXPECT_EQ(FilesIn(dir / "real"), 1u);
}

TEST_F(SafeImageWriter, MissingFolderFailsWithAReason) {
    wxString why;
    EXPECT_FALSE(WriteImageSafely(Gradient(8, 8), (dir / "gone" / "x.png").string(),
                                  wxBITMAP_TYPE_PNG, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(SafeImageWriter, FullDiskLeavesTheOldFileAndNoTemporary) {
    // A tiny file system that fills up mid-write is simulated with /dev/full's behaviour:
    // RLIMIT_FSIZE makes every write beyond a few bytes fail with EFBIG instead.
    const fs::path target = dir / "big.bmp";
    WriteAll(target, "old content");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok =
            WriteImageSafely(Gradient(64, 64), target.string(), wxBITMAP_TYPE_BMP, nullptr);
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail";
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(FilesIn(dir), 1u);
}

// A link inside a folder reached through a linked folder: "../" in the link is taken from where
// the linked folder really is, as the system does, so the real file is rewritten and nothing is
// written beside the link.
TEST_F(SafeImageWriter, LinkWithParentStepInsideALinkedFolderRewritesTheRealFile) {
    const struct {
        const char* label;
        bool absoluteFolderLink;
    } cases[] = {{"folder link absolute", true}, {"folder link relative", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path d = MakeTempDir("links");
        fs::create_directories(d / "a");
        fs::create_directories(d / "b" / "c");
        WriteAll(d / "b" / "t.png", "old");
        const fs::path folderLink = c.absoluteFolderLink ? d / "b" / "c" : fs::path("../b/c");
        fs::create_directory_symlink(folderLink, d / "a" / "linkdir");
        fs::create_symlink("../t.png", d / "b" / "c" / "link.png");

        wxString why;
        ASSERT_TRUE(WriteImageSafely(Gradient(9, 7), (d / "a" / "linkdir" / "link.png").string(),
                                     wxBITMAP_TYPE_PNG, &why))
            << why;
        wxImage back((d / "b" / "t.png").string());
        ASSERT_TRUE(back.IsOk());
        EXPECT_EQ(0, memcmp(back.GetData(), Gradient(9, 7).GetData(), 9 * 7 * 3));
        EXPECT_EQ(fs::read_symlink(d / "a" / "linkdir"), folderLink);
        EXPECT_EQ(fs::read_symlink(d / "b" / "c" / "link.png"), fs::path("../t.png"));
        EXPECT_FALSE(fs::exists(d / "a" / "t.png")); // where reading the link as text leads
        EXPECT_EQ(FilesIn(d / "a"), 1u);
        EXPECT_EQ(FilesIn(d / "b"), 2u);
        EXPECT_EQ(FilesIn(d / "b" / "c"), 1u);
    }
}

// A link loop cannot be saved through: the system's reason is given and the links stay links.
TEST_F(SafeImageWriter, LinkLoopFailsWithTheSystemsReasonAndKeepsTheLinks) {
    const struct {
        const char* label;
        std::vector<std::pair<const char*, const char*>> links; // name -> target
        const char* save;
    } cases[] = {
        {"two links", {{"a.png", "b.png"}, {"b.png", "a.png"}}, "a.png"},
        {"itself", {{"self.png", "self.png"}}, "self.png"},
        {"through a folder", {{"x.png", "sub/../y.png"}, {"y.png", "./x.png"}}, "y.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path d = MakeTempDir("loop");
        fs::create_directory(d / "sub");
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, d / name);
        wxString why;
        EXPECT_FALSE(
            WriteImageSafely(Gradient(4, 4), (d / c.save).string(), wxBITMAP_TYPE_PNG, &why));
        EXPECT_NE(why.find(wxString(strerror(ELOOP))), wxString::npos) << why;
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(d / name)) << name;
            EXPECT_EQ(fs::read_symlink(d / name), fs::path(target)) << name;
        }
        EXPECT_EQ(FilesIn(d), c.links.size() + 1); // the links and "sub", nothing more
        EXPECT_EQ(FilesIn(d / "sub"), 0u);
    }
}

// Names up to the folder's limit save like any other: the temporary file beside them must fit it.
TEST_F(SafeImageWriter, NamesUpToTheFoldersLengthLimitSave) {
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    std::vector<std::string> names;
    for (long bytes = limit - 7; bytes <= limit; ++bytes)
        names.push_back(std::string(size_t(bytes - 4), 'n') + ".bmp");
    std::string accented; // two bytes a character, ending one byte short of the limit
    while (long(accented.size()) + 2 + 4 <= limit - 1)
        accented += "\xc3\xa9";
    names.push_back(accented + ".bmp");
    std::string wide; // three bytes a character
    while (long(wide.size()) + 3 + 4 <= limit)
        wide += "\xe5\x9b\xbe";
    names.push_back(wide + ".bmp");

    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const fs::path target = dir / name;
        WriteAll(target, "old");
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        wxString why;
        ASSERT_TRUE(WriteImageSafely(Gradient(5, 3), wxString::FromUTF8(target.string()),
                                     wxBITMAP_TYPE_BMP, &why))
            << why;
        EXPECT_EQ(ReadAll(target).substr(0, 2), "BM");
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(FilesIn(dir), 1u);
        fs::remove(target);
    }
}
