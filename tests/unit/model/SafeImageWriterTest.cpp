/*
 * Tests of WriteImageSafely, which writes an image to a path and must either replace the file
 * whole or leave it byte for byte as it was. Each test works in its own temporary folder and
 * counts the entries left there afterwards, so a stray temporary file fails the test as surely as
 * a wrong image does. Full-disk cases run in a forked child, under a file size limit or on a small
 * private tmpfs, so the limit never reaches the test process. Metadata cases build CameraMetadata
 * from a JPEG edited with Exiv2 and read the Make tag back to see whether it survived. Link cases
 * cover following, replacing and refusing symbolic links.
 */
#include "model/files/SafeImageWriter.h"

#include "kernels/metadata/CameraMetadata.h"

#include "CameraFiles.h"
#include "TestPaths.h"

#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/image.h>
#include <wx/log.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, because the stream's range is then empty.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next line runs.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The same size always gives the same pixels, so a file read back can be compared with a fresh
// call. Values wrap into 0..255: with x = 40, 280 & 255 gives 24.
wxImage Gradient(int w, int h) {
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    return image;
}

// Counts every entry, links and subfolders included, without entering them; a result above the
// expected count means something was left beside the target.
size_t FilesIn(const fs::path& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Each test gets a fresh folder, so the file counts start from zero.
class SafeImageWriter : public ::testing::Test {
protected:
    fs::path dir = MakeTempDir("save");
};

} // namespace

TEST_F(SafeImageWriter, WritesAReadableFileAndLeavesNoTemporary) {
    const fs::path target = dir / "out.png";
    wxString why;
    // PNG keeps pixels exactly, so the memcmp below can compare all w * h * 3 bytes.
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
    // The call must fail, give a reason, leave the old bytes, and leave no temporary file beside
    // them.
    EXPECT_FALSE(WriteImageSafely(Gradient(300, 20), target.string(), wxBITMAP_TYPE_ICO, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadAll(target), "precious bytes");
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST_F(SafeImageWriter, ImageWithoutDataIsRefusedBeforeTouchingTheDisk) {
    const fs::path target = dir / "empty.png";
    wxString why;
    // wxImage() holds no data; the folder must stay empty, which rules out even a temporary file
    // created and then removed too late.
    EXPECT_FALSE(WriteImageSafely(wxImage(), target.string(), wxBITMAP_TYPE_PNG, &why));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(dir), 0u);
}

TEST_F(SafeImageWriter, KeepsPermissionsOfTheReplacedFile) {
    const fs::path target = dir / "mode.bmp";
    WriteAll(target, "old");
    // 0640 differs from what a new file usually gets, so the check below shows the mode was
    // carried over and not simply defaulted.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    wxString why;
    ASSERT_TRUE(WriteImageSafely(Gradient(8, 8), target.string(), wxBITMAP_TYPE_BMP, &why)) << why;
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The 07777 mask keeps only the permission bits and drops the file type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(ReadAll(target), "old");
}

TEST_F(SafeImageWriter, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "photo.png";
    WriteAll(real, "old");
    const fs::path link = dir / "link.png";
    // A relative link target, resolved from the link's own folder, so it points at real/photo.png.
    fs::create_symlink("real/photo.png", link);
    ASSERT_TRUE(WriteImageSafely(Gradient(8, 8), link.string(), wxBITMAP_TYPE_PNG, nullptr));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real/photo.png"));
    EXPECT_TRUE(wxImage(real.string()).IsOk());
    // Only photo.png is in real: the temporary file, wherever it was made, is gone.
    EXPECT_EQ(FilesIn(dir / "real"), 1u);
}

TEST_F(SafeImageWriter, MissingFolderFailsWithAReason) {
    wxString why;
    EXPECT_FALSE(WriteImageSafely(Gradient(8, 8), (dir / "gone" / "x.png").string(),
                                  wxBITMAP_TYPE_PNG, &why));
    EXPECT_FALSE(why.empty());
    // The writer must not create the missing folder.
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
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes, soft and hard; a 64 x 64 BMP needs over 12 KB for its pixels, so the write
        // cannot fit.
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok =
            WriteImageSafely(Gradient(64, 64), target.string(), wxBITMAP_TYPE_BMP, nullptr);
        // _exit skips the test framework's exit handlers in the child. The exit code is inverted:
        // 0 means the write failed, as wanted.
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
        // The relative form is resolved from d/a, so "../b/c" reaches the same d/b/c as the
        // absolute form.
        const fs::path folderLink = c.absoluteFolderLink ? d / "b" / "c" : fs::path("../b/c");
        fs::create_directory_symlink(folderLink, d / "a" / "linkdir");
        // Read from its real folder d/b/c, "../t.png" names d/b/t.png; read from the path
        // d/a/linkdir it would name d/a/t.png.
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
        // d/a holds only linkdir, d/b holds t.png and c, and d/b/c holds only link.png: no
        // temporary file anywhere.
        EXPECT_EQ(FilesIn(d / "a"), 1u);
        EXPECT_EQ(FilesIn(d / "b"), 2u);
        EXPECT_EQ(FilesIn(d / "b" / "c"), 1u);
    }
}

// A link loop cannot be saved through: the system's reason is given and the links stay links.
TEST_F(SafeImageWriter, LinkLoopFailsWithTheSystemsReasonAndKeepsTheLinks) {
    // Each case builds links that never reach a file and saves through one of them.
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
        // The reason has to carry the system's own ELOOP text.
        EXPECT_NE(why.find(wxString(strerror(ELOOP))), wxString::npos) << why;
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(d / name)) << name;
            EXPECT_EQ(fs::read_symlink(d / name), fs::path(target)) << name;
        }
        // The links plus the sub folder, and no new file.
        EXPECT_EQ(FilesIn(d), c.links.size() + 1); // the links and "sub", nothing more
        EXPECT_EQ(FilesIn(d / "sub"), 0u);
    }
}

// Names up to the folder's limit save like any other: the temporary file beside them must fit it.
TEST_F(SafeImageWriter, NamesUpToTheFoldersLengthLimitSave) {
    // The longest name, in bytes, that this folder's file system allows.
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    std::vector<std::string> names;
    // Each name is 'n's plus ".bmp" (4 bytes); with a limit of 255 this gives lengths 248 through
    // 255.
    for (long bytes = limit - 7; bytes <= limit; ++bytes)
        names.push_back(std::string(size_t(bytes - 4), 'n') + ".bmp");
    std::string accented; // two bytes a character, ending one byte short of the limit
    // The loop adds two bytes while size + 6 stays within limit - 1; with a limit of 255 it stops
    // at 250 bytes, making a name of 254.
    while (long(accented.size()) + 2 + 4 <= limit - 1)
        accented += "\xc3\xa9";
    names.push_back(accented + ".bmp");
    std::string wide; // three bytes a character
    // Three bytes per step while size + 7 fits the limit; with 255 it stops at 249 bytes, making a
    // name of 253.
    while (long(wide.size()) + 3 + 4 <= limit)
        wide += "\xe5\x9b\xbe";
    names.push_back(wide + ".bmp");

    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const fs::path target = dir / name;
        WriteAll(target, "old");
        // 0604 is checked again after the replace, so each name proves the mode is kept too.
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        wxString why;
        // FromUTF8 passes the multibyte names on without conversion to another encoding.
        ASSERT_TRUE(WriteImageSafely(Gradient(5, 3), wxString::FromUTF8(target.string()),
                                     wxBITMAP_TYPE_BMP, &why))
            << why;
        // Every BMP file begins with the bytes "BM".
        EXPECT_EQ(ReadAll(target).substr(0, 2), "BM");
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(FilesIn(dir), 1u);
        // Removed so that the next name again finds exactly one file in the folder.
        fs::remove(target);
    }
}

namespace {

// Noise hardly compresses, so the picture weighs about as much as its pixels.
wxImage Noise(int w, int h) {
    // The fixed seed makes every call give the same pixels, so a size measured on a probe holds
    // for the later write.
    wxImage image(w, h, false);
    std::mt19937 rng(5);
    for (int i = 0; i < w * h * 3; ++i)
        image.GetData()[i] = static_cast<unsigned char>(rng());
    return image;
}

// A photo's metadata that weighs some 40 KB in a saved file, read from a small camera JPEG.
CameraMetadata HeavyMetadata(const fs::path& dir) {
    // A small JPEG saved by wxWidgets gets a 20000-character EXIF description and a
    // 20000-character XMP entry from Exiv2; CameraMetadata then reads them back.
    const fs::path path = dir / "camera-source.jpg";
    EXPECT_TRUE(wxImage(8, 8).SaveFile(path.string(), wxBITMAP_TYPE_JPEG));
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.string());
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tester";
    exif["Exif.Image.ImageDescription"] = std::string(20000, 'd');
    file->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.source"] = std::string(20000, 'x');
    file->setXmpData(xmp);
    file->writeMetadata();
    const CameraMetadata metadata = CameraMetadata::ReadFromJpeg(path.string());
    // Removed so the fixture's folder counts include only what the test itself writes.
    fs::remove(path);
    return metadata;
}

// A camera JPEG whose maker note no longer fits beside its other EXIF once written again.
CameraMetadata OversizedMetadata(const fs::path& dir) {
    // The JPEG bytes are edited in memory with the test helpers and written back before
    // CameraMetadata reads them.
    const fs::path path = dir / "oversized-source.jpg";
    EXPECT_TRUE(wxImage(8, 8).SaveFile(path.string(), wxBITMAP_TYPE_JPEG));
    camerafiles::Bytes jpeg;
    {
        const std::string bytes = ReadAll(path);
        jpeg.assign(bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(camerafiles::InsertExif(jpeg, camerafiles::OversizedMakerNoteExif()));
    WriteAll(path, std::string(jpeg.begin(), jpeg.end()));
    const CameraMetadata metadata = CameraMetadata::ReadFromJpeg(path.string());
    fs::remove(path);
    return metadata;
}

// Gives the Make tag, "(none)" when the tag is absent, and "(unreadable)" when Exiv2 throws, for
// example on a file that still holds "old content".
std::string ExifMake(const fs::path& path) {
    try {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.string());
        file->readMetadata();
        const auto found = file->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"));
        return found == file->exifData().end() ? "(none)" : found->toString();
    } catch (...) {
        return "(unreadable)";
    }
}

} // namespace

// The metadata is part of the one file written: where the disk has room for the picture but not
// for the picture with its metadata, the save fails and says so rather than dropping the metadata.
TEST_F(SafeImageWriter, RoomForThePictureButNotItsMetadataFailsTheSave) {
    const CameraMetadata metadata = HeavyMetadata(dir);
    ASSERT_FALSE(metadata.Empty());
    const wxImage picture = Noise(160, 120);
    SaveOptions withMetadata;
    withMetadata.metadata = &metadata;
    const fs::path probe = dir / "probe.jpg";
    ASSERT_TRUE(WriteImageSafely(picture, probe.string(), wxBITMAP_TYPE_JPEG, nullptr));
    // Without metadata the file size is the picture alone; the second write measures the picture
    // with its metadata.
    const auto plain = fs::file_size(probe);
    ASSERT_TRUE(WriteImageSafely(picture, probe.string(), wxBITMAP_TYPE_JPEG, withMetadata).saved);
    const auto full = fs::file_size(probe);
    // At least 30000 bytes apart, so a limit of plain + 100 has no room for the metadata.
    ASSERT_GT(full, plain + 30000);
    fs::remove(probe);

    const struct {
        const char* label;
        rlim_t limit;
        bool saves;
    } rows[] = {{"room for both", full, true}, {"room for the picture only", plain + 100, false}};
    const fs::path target = dir / "photo.jpg";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        WriteAll(target, "old content");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {row.limit, row.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            const SaveOutcome outcome =
                WriteImageSafely(picture, target.string(), wxBITMAP_TYPE_JPEG, withMetadata);
            // 0 means saved, 1 means failed naming the EFBIG error, and 2 means failed for any
            // other reason.
            _exit(outcome.saved ? 0 : outcome.error.Contains(strerror(EFBIG)) ? 1 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (row.saves) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(ExifMake(target), "Tester");
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 1) << "the save should fail, naming the full disk";
            EXPECT_EQ(ReadAll(target), "old content");
        }
        // One file either way: the new photo, or the old one with no temporary beside it.
        EXPECT_EQ(FilesIn(dir), 1u);
    }
}

// The same on a real file system that fills up: a small tmpfs mounted in a mount namespace of
// the test's own, so that nothing outside sees it.
TEST_F(SafeImageWriter, FullDiskFailsTheSaveOrKeepsTheMetadataNeverDropsIt) {
    const CameraMetadata metadata = HeavyMetadata(dir);
    const wxImage picture = Noise(300, 200);
    SaveOptions withMetadata;
    withMetadata.metadata = &metadata;
    const fs::path probe = dir / "probe.jpg";
    ASSERT_TRUE(WriteImageSafely(picture, probe.string(), wxBITMAP_TYPE_JPEG, nullptr));
    const auto plain = fs::file_size(probe);
    ASSERT_TRUE(WriteImageSafely(picture, probe.string(), wxBITMAP_TYPE_JPEG, withMetadata).saved);
    const auto full = fs::file_size(probe);
    fs::remove(probe);
    // Rounds up to whole 4096-byte pages: 5000 bytes gives 8192.
    auto pages = [](uintmax_t bytes) { return (bytes + 4095) / 4096 * 4096; };

    enum Result { kSavedWithMetadata, kFailedOldKept, kSkip = 77 };
    const struct {
        const char* label;
        uintmax_t size; // of the file system, which also holds the old file (one page)
        Result expected;
    } rows[] = {
        // Room for the photo with its metadata once, not for a second copy beside it.
        {"room for one whole file", 4096 + pages(full) + 8192, kSavedWithMetadata},
        {"room for the picture only", 4096 + pages(plain) + 4096, kFailedOldKept},
    };
    // Less room than the old page plus the full file plus the plain file, so a write that kept two
    // copies at once could not fit.
    ASSERT_LT(rows[0].size, 4096 + pages(full) + pages(plain));
    // The second size cannot hold the full file at all, so the only outcome that passes is a
    // refusal.
    ASSERT_LT(rows[1].size, 4096 + pages(full));
    const fs::path mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string options = "size=" + std::to_string(row.size);
            // A mount namespace of the child's own, with / made recursively private so the tmpfs
            // mount never spreads outside; any failure exits with kSkip.
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tm-test", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0)
                _exit(kSkip);
            const fs::path target = mountPoint / "photo.jpg";
            WriteAll(target, "old content");
            const SaveOutcome outcome =
                WriteImageSafely(picture, target.string(), wxBITMAP_TYPE_JPEG, withMetadata);
            // The target must be the only entry on the small file system.
            const bool alone = FilesIn(mountPoint) == 1;
            if (outcome.saved && alone && ExifMake(target) == "Tester")
                _exit(kSavedWithMetadata);
            if (!outcome.saved && alone && ReadAll(target) == "old content" &&
                outcome.error.Contains(strerror(ENOSPC)))
                _exit(kFailedOldKept);
            // 10 for a failed save without the old file or the reason, 11 for a save that lost the
            // metadata or left a file beside it.
            _exit(10 + outcome.saved);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // The skip is taken in the parent, where the test framework runs.
        if (WEXITSTATUS(status) == kSkip)
            GTEST_SKIP() << "mounting a small tmpfs needs a mount namespace of our own (root, or "
                            "CAP_SYS_ADMIN); the file size limit test covers the same ground";
        EXPECT_EQ(WEXITSTATUS(status), row.expected)
            << "10: failed without the old file kept or the reason; 11: saved without the "
               "metadata, or with a temporary file left";
    }
}

// The temporary file's name stays short, so the metadata reaches files whose names fill the
// folder's limit.
TEST_F(SafeImageWriter, LongestNamesKeepTheirMetadata) {
    const CameraMetadata metadata = HeavyMetadata(dir);
    SaveOptions withMetadata;
    withMetadata.metadata = &metadata;
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    for (const auto& [extension, type] :
         {std::make_pair(".jpg", wxBITMAP_TYPE_JPEG), std::make_pair(".png", wxBITMAP_TYPE_PNG)}) {
        SCOPED_TRACE(extension);
        // limit - 4 'p' characters plus a four-byte extension make a name exactly at the limit.
        const fs::path target = dir / (std::string(size_t(limit) - 4, 'p') + extension);
        WriteAll(target, "old");
        const SaveOutcome outcome = WriteImageSafely(
            Gradient(30, 20), wxString::FromUTF8(target.string()), type, withMetadata);
        ASSERT_TRUE(outcome.saved) << outcome.error;
        // An empty note means nothing of the metadata was left out.
        EXPECT_TRUE(outcome.note.empty()) << outcome.note;
        EXPECT_EQ(ExifMake(target), "Tester");
        EXPECT_EQ(FilesIn(dir), 1u);
        fs::remove(target);
    }
}

// What the format cannot hold is left out and named; the save itself succeeds.
TEST_F(SafeImageWriter, MetadataTheFormatCannotHoldIsNamedInTheNote) {
    const CameraMetadata metadata = OversizedMetadata(dir);
    ASSERT_FALSE(metadata.Empty());
    SaveOptions withMetadata;
    withMetadata.metadata = &metadata;
    const fs::path target = dir / "photo.jpg";
    const SaveOutcome outcome =
        WriteImageSafely(Gradient(30, 20), target.string(), wxBITMAP_TYPE_JPEG, withMetadata);
    ASSERT_TRUE(outcome.saved) << outcome.error;
    // The exact note for dropped maker notes; Make must still arrive.
    EXPECT_EQ(outcome.note, "saved without the EXIF maker notes: too large for this file format");
    EXPECT_EQ(ExifMake(target), "Tester");
    // Formats that carry no metadata have nothing to leave out.
    const SaveOutcome bmp = WriteImageSafely(Gradient(30, 20), (dir / "photo.bmp").string(),
                                             wxBITMAP_TYPE_BMP, withMetadata);
    ASSERT_TRUE(bmp.saved);
    EXPECT_TRUE(bmp.note.empty());
}

// A link at the name: rewritten through, replaced itself, or refused, as the caller asks.
TEST_F(SafeImageWriter, LinksAreFollowedReplacedOrRefusedByMode) {
    const struct {
        const char* label;
        SaveMode mode;
        bool dangling;
        bool saves;
        bool linkStays;
    } rows[] = {
        {"rewrite through a link", SaveMode::RewriteTarget, false, true, true},
        {"rewrite through a dangling link", SaveMode::RewriteTarget, true, true, true},
        {"replace a link", SaveMode::ReplaceName, false, true, false},
        {"replace a dangling link", SaveMode::ReplaceName, true, true, false},
        {"new name taken by a link", SaveMode::NewNameOnly, false, false, true},
        {"new name taken by a dangling link", SaveMode::NewNameOnly, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Link and target live in different folders, so writing beside the link and writing
        // through it can be told apart.
        const fs::path here = MakeTempDir("modes-here"), there = MakeTempDir("modes-there");
        if (!row.dangling)
            WriteAll(there / "photo.png", "old");
        // An absolute target, so the link resolves from anywhere.
        fs::create_symlink(there / "photo.png", here / "link.png");
        SaveOptions options;
        options.mode = row.mode;
        const SaveOutcome outcome = WriteImageSafely(Gradient(6, 4), (here / "link.png").string(),
                                                     wxBITMAP_TYPE_PNG, options);
        EXPECT_EQ(outcome.saved, row.saves) << outcome.error;
        EXPECT_EQ(fs::is_symlink(here / "link.png"), row.linkStays);
        // Only RewriteTarget is expected to write at the link's target.
        const bool wroteThrough = row.mode == SaveMode::RewriteTarget;
        {
            // wxLogNull silences the error that wxWidgets logs when loading a missing file or one
            // holding "old".
            wxLogNull quiet;
            EXPECT_EQ(wxImage((there / "photo.png").string()).IsOk(), wroteThrough);
        }
        if (!row.dangling && !wroteThrough) {
            EXPECT_EQ(ReadAll(there / "photo.png"), "old");
        }
        if (!row.saves) {
            // NewNameOnly refuses with EEXIST even for a dangling link, because the name itself is
            // taken.
            EXPECT_EQ(outcome.systemError, EEXIST);
            EXPECT_FALSE(outcome.error.empty());
        }
        EXPECT_EQ(FilesIn(here), 1u);
        // The target folder stays empty only when the link dangled and nothing was written through
        // it.
        EXPECT_EQ(FilesIn(there), row.dangling && !wroteThrough ? 0u : 1u);
    }
}
