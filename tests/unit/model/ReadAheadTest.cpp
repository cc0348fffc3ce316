// Reading the next photo of a folder ahead: the picture taken equals a fresh decode, it is given
// only for the file that was read and only while that file is unchanged, and a stopped wait
// stops the read.
#include "model/files/OpenImage.h"
#include "model/files/ReadAhead.h"

#include "TestPaths.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utime.h>
#include <wx/image.h>

namespace {

const std::vector<std::string> kExtensions = {"png", "jpg"};

wxImage Pattern(int width, int height, int seed) {
    wxImage image(width, height);
    unsigned char* rgb = image.GetData();
    for (int i = 0; i < width * height * 3; ++i)
        rgb[i] = static_cast<unsigned char>(i * 7 + seed);
    return image;
}

wxString Save(const std::string& folder, const char* name, const wxImage& image) {
    const wxString path = wxString::FromUTF8(folder + "/" + name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

// Three photos, IMG_2 sorting between IMG_1 and IMG_10 as a file manager lists them.
struct Folder {
    std::string dir = MakeTempDir("read-ahead");
    wxString first = Save(dir, "IMG_1.png", Pattern(30, 20, 1));
    wxString second = Save(dir, "IMG_2.png", Pattern(31, 21, 2));
    wxString third = Save(dir, "IMG_10.png", Pattern(32, 22, 3));
};

// Waits until the read has ended (its target is known); false after 20 s.
bool WaitForRead(const ReadAhead& ahead) {
    for (int i = 0; i < 2000 && ahead.Target().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !ahead.Target().empty();
}

wxImage Decode(decoder::Decoded& decoded) {
    OpenedImage opened;
    EXPECT_TRUE(FinishOpen(decoded, opened));
    return opened.image;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

} // namespace

TEST(ReadAheadTest, TheNeighbourEachWayIsReadAndGivenOutOnce) {
    Folder folder;
    const struct {
        wxString from;
        bool forward;
        wxString expected;
    } cases[] = {
        {folder.first, true, folder.second},
        {folder.second, true, folder.third},
        {folder.third, false, folder.second},
        {folder.second, false, folder.first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.ToStdString() + (c.forward ? " forward" : " back"));
        ReadAhead ahead;
        ahead.StartNeighbour(c.from, c.forward, kExtensions);
        decoder::Decoded decoded;
        ASSERT_TRUE(ahead.Take(c.expected, decoded));
        EXPECT_EQ(decoded.outcome, decoder::Outcome::Decoded);
        OpenedImage fresh;
        ASSERT_TRUE(OpenImageFile(c.expected, fresh));
        EXPECT_TRUE(SamePixels(Decode(decoded), fresh.image));
        decoder::Decoded again;
        EXPECT_FALSE(ahead.Take(c.expected, again));
    }
}

TEST(ReadAheadTest, NothingIsGivenForAnotherFileOrAtTheEndOfTheFolder) {
    Folder folder;
    ReadAhead ahead;
    decoder::Decoded decoded;
    EXPECT_FALSE(ahead.Take(folder.second, decoded)); // nothing started

    ahead.StartNeighbour(folder.first, true, kExtensions);
    EXPECT_FALSE(ahead.Take(folder.third, decoded));

    ahead.StartNeighbour(folder.third, true, kExtensions);
    EXPECT_FALSE(ahead.Take(folder.third, decoded));
    EXPECT_TRUE(ahead.Target().empty());
}

// A file written, replaced or removed after it was read is read again by the caller.
TEST(ReadAheadTest, AFileChangedAfterItWasReadIsNotGiven) {
    const struct {
        const char* change;
        void (*apply)(const wxString& path, const std::string& dir);
    } cases[] = {
        {"written in place, same size",
         [](const wxString& path, const std::string&) {
             // The same size, one second later: only the time tells.
             struct stat info {};
             ASSERT_EQ(::stat(path.fn_str(), &info), 0);
             Pattern(32, 22, 9).SaveFile(path, wxBITMAP_TYPE_PNG);
             struct utimbuf times {
                 info.st_atime, info.st_mtime + 1
             };
             ASSERT_EQ(::utime(path.fn_str(), &times), 0);
         }},
        {"replaced by a renamed file",
         [](const wxString& path, const std::string& dir) {
             const wxString other = Save(dir, "new.tmp", Pattern(40, 10, 5));
             ASSERT_EQ(std::rename(other.fn_str(), path.fn_str()), 0);
         }},
        {"removed", [](const wxString& path,
                       const std::string&) { ASSERT_EQ(std::remove(path.fn_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Folder folder;
        ReadAhead ahead;
        ahead.StartNeighbour(folder.second, true, kExtensions);
        ASSERT_TRUE(WaitForRead(ahead));
        ASSERT_EQ(ahead.Target(), folder.third);
        c.apply(folder.third, folder.dir);
        decoder::Decoded decoded;
        EXPECT_FALSE(ahead.Take(folder.third, decoded));
    }
}

TEST(ReadAheadTest, AStoppedWaitStopsTheReadAndDroppingNeverHangs) {
    const std::string dir = MakeTempDir("read-ahead-big");
    // Large enough that the wait is still running when it is stopped.
    Pattern(4000, 3000, 4).SaveFile(wxString::FromUTF8(dir + "/b.png"), wxBITMAP_TYPE_PNG);
    Save(dir, "a.png", Pattern(8, 8, 1));
    const wxString big = wxString::FromUTF8(dir + "/b.png");
    {
        ReadAhead ahead;
        ahead.StartFile(big);
        std::atomic<bool> cancel{true};
        decoder::Decoded decoded;
        EXPECT_FALSE(ahead.Take(big, decoded, &cancel));
        EXPECT_NE(decoded.outcome, decoder::Outcome::Decoded);
    }
    {
        ReadAhead ahead;
        ahead.StartFile(big);
        ahead.StartNeighbour(wxString::FromUTF8(dir + "/a.png"), true, kExtensions);
        decoder::Decoded decoded;
        EXPECT_TRUE(ahead.Take(big, decoded));
    } // destroyed with nothing running
    ReadAhead ahead;
    ahead.StartFile(big); // destroyed while it reads
}
